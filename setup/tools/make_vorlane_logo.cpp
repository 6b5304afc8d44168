// Draws the installer's logo "VorlaneLogo" (128 x 96, 256 colours): the
// picture of the main program's About box, a house at night with its porch
// light on above the name, drawn here again because the installer carries
// its own resources. Run it to refresh setup/resources/VORLANELOGO.png:
//   QT_QPA_PLATFORM=offscreen vorlane_logo setup/resources/VORLANELOGO.png
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlane_logo OUT.png\n");
        return 1;
    }
    const QColor black(0, 0, 0), maroon(128, 0, 0), silver(192, 192, 192), red(255, 0, 0), yellow(255, 255, 0),
        white(255, 255, 255);

    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Night sky with a few stars.
    QLinearGradient sky(0, 0, 0, 96);
    sky.setColorAt(0, QColor(0, 0, 64));
    sky.setColorAt(1, black);
    p.fillRect(QRect(0, 0, 128, 96), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    for (QPointF star :
         {QPointF(8, 8), QPointF(30, 14), QPointF(52, 6), QPointF(100, 10), QPointF(118, 22), QPointF(80, 4)})
        p.drawEllipse(star, 0.8, 0.8);

    // The house on a 32-unit grid, 72 pixels wide, its porch lamp glowing.
    const QRectF r(24, 4, 72, 72);
    const qreal s = r.width() / 32.0;
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    auto box = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * s, h * s)); };
    const QPointF lamp = at(23, 17);
    QRadialGradient glow(lamp, 11 * s);
    glow.setColorAt(0, QColor(255, 255, 160, 230));
    glow.setColorAt(1, QColor(255, 255, 0, 0));
    p.setBrush(glow);
    p.drawEllipse(lamp, 11 * s, 11 * s);

    p.setPen(QPen(black, std::max<qreal>(1.0, s)));
    p.setBrush(silver);
    p.drawRect(box(4, 13, 20, 17));
    p.setBrush(red);
    p.drawPolygon(QPolygonF{at(1, 14), at(14, 3), at(27, 14)});
    p.setBrush(maroon);
    p.drawRect(box(19, 4, 3, 6)); // chimney
    p.setBrush(yellow);
    p.drawRect(box(7, 17, 6, 5)); // the lit window
    p.setBrush(maroon);
    p.drawRect(box(16, 19, 5, 11)); // door
    p.setBrush(yellow);
    p.drawEllipse(lamp, 1.6 * s, 1.6 * s);

    // Ground and name.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 0));
    p.drawRect(QRectF(0, 71, 128, 4));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(yellow);
    p.drawText(QRect(0, 74, 128, 22), Qt::AlignCenter, QStringLiteral("Porchlit"));
    p.end();

    // 256 colours: the picture's most used ones, every pixel to its nearest
    // (a fixed palette with dithering would speckle the sky).
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QList<QRgb> colours = counts.keys();
    std::sort(colours.begin(), colours.end(), [&](QRgb a, QRgb b) { return counts[a] > counts[b]; });
    colours.resize(std::min<qsizetype>(colours.size(), 256));
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, QList<QRgb>(colours.begin(), colours.end()),
                                                 Qt::ThresholdDither);
    if (!indexed.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "vorlane_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
