// Draws Porchlit's tool-bar glyphs, icons and About logo. The PNGs it writes,
// at 1x and at 2x (NAME@2x.png), are checked in under resources/images, and the desktop icon at every size
// of the icon theme, with its SVG, under resources/images/app; run the
// `porchlit_images` target after changing a drawing here. The installer
// shows the same About logo in 256 colours; `--installer-logo OUT.png`
// writes that one (the `setup_logo` target, into setup/resources).
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The sixteen colours of the classic palette; the glyphs keep to them.
const QColor Black(0, 0, 0);
const QColor Maroon(128, 0, 0);
const QColor Green(0, 128, 0);
const QColor Olive(128, 128, 0);
const QColor Navy(0, 0, 128);
const QColor Teal(0, 128, 128);
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Aqua(0, 255, 255);
const QColor White(255, 255, 255);

// Every picture is drawn in its own pixels at 1x and again at 2x: the
// canvas carries the scale, so a painter on it draws the same figure with
// twice as many pixels, and Qt picks the one a screen needs.
int Scale = 1;

QImage Canvas(int w, int h) {
    QImage image(w * Scale, h * Scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(Scale);
    image.fill(Qt::transparent);
    return image;
}

QPen Pixel(const QColor& c) {
    QPen pen(c, 1);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// A sheet of paper with its top-right corner folded.
void Page(QPainter& p, int x, int y, int w, int h, int fold) {
    QPolygon sheet;
    sheet << QPoint(x, y) << QPoint(x + w - fold, y) << QPoint(x + w, y + fold) << QPoint(x + w, y + h)
          << QPoint(x, y + h);
    p.setPen(Pixel(Black));
    p.setBrush(White);
    p.drawPolygon(sheet);
    QPolygon ear;
    ear << QPoint(x + w - fold, y) << QPoint(x + w - fold, y + fold) << QPoint(x + w, y + fold);
    p.setBrush(Silver);
    p.drawPolygon(ear);
}

void House(QPainter& p, QRectF r, const QColor& roof, const QColor& wall, const QColor& door, const QColor& window) {
    const qreal roofH = r.height() * 0.45;
    QPolygonF roofShape;
    roofShape << QPointF(r.left(), r.top() + roofH) << QPointF(r.center().x(), r.top())
              << QPointF(r.right(), r.top() + roofH);
    QRectF body(r.left() + r.width() * 0.12, r.top() + roofH, r.width() * 0.76, r.height() - roofH);
    p.setPen(Pixel(Black));
    p.setBrush(wall);
    p.drawRect(body);
    p.setBrush(roof);
    p.drawPolygon(roofShape);
    QRectF doorRect(body.left() + body.width() * 0.15, body.top() + body.height() * 0.35, body.width() * 0.28,
                    body.height() * 0.65);
    p.setBrush(door);
    p.drawRect(doorRect);
    QRectF win(body.left() + body.width() * 0.56, body.top() + body.height() * 0.25, body.width() * 0.3,
               body.height() * 0.3);
    p.setBrush(window);
    p.drawRect(win);
}

// ---- tool-bar glyphs, 20 x 20 ---------------------------------------------

QImage NewPage() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    Page(p, 4, 1, 12, 17, 4);
    // a small spark: a fresh page
    p.setPen(Pixel(Yellow));
    p.drawLine(2, 2, 2, 6);
    p.drawLine(0, 4, 4, 4);
    return img;
}

QImage OpenFolder() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setPen(Pixel(Black));
    // back of the folder with its tab
    QPolygon back;
    back << QPoint(1, 5) << QPoint(6, 5) << QPoint(7, 4) << QPoint(11, 4) << QPoint(12, 5) << QPoint(15, 5)
         << QPoint(15, 16) << QPoint(1, 16);
    p.setBrush(Olive);
    p.drawPolygon(back);
    // the open front flap
    QPolygon front;
    front << QPoint(1, 16) << QPoint(4, 9) << QPoint(18, 9) << QPoint(15, 16);
    p.setBrush(Yellow);
    p.drawPolygon(front);
    // arrow coming out
    p.setPen(Pixel(Navy));
    p.drawLine(13, 1, 17, 1);
    p.drawLine(17, 1, 17, 6);
    p.drawLine(16, 5, 18, 5);
    p.drawLine(15, 4, 19, 4);
    return img;
}

QImage Disk() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setPen(Pixel(Black));
    QPolygon body;
    body << QPoint(2, 2) << QPoint(17, 2) << QPoint(17, 17) << QPoint(4, 17) << QPoint(2, 15);
    p.setBrush(Navy);
    p.drawPolygon(body);
    // label
    p.setBrush(White);
    p.drawRect(5, 2, 9, 6);
    p.setPen(Pixel(Grey));
    p.drawLine(6, 4, 12, 4);
    p.drawLine(6, 6, 12, 6);
    // metal shutter
    p.setPen(Pixel(Black));
    p.setBrush(Silver);
    p.drawRect(6, 11, 8, 6);
    p.setBrush(Navy);
    p.drawRect(8, 12, 2, 4);
    return img;
}

QImage Printer() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setPen(Pixel(Black));
    // paper going in
    p.setBrush(White);
    p.drawRect(5, 1, 9, 7);
    // body
    p.setBrush(Silver);
    QPolygon body;
    body << QPoint(1, 8) << QPoint(18, 8) << QPoint(18, 15) << QPoint(1, 15);
    p.drawPolygon(body);
    p.setPen(Pixel(Grey));
    p.drawLine(2, 14, 17, 14);
    // paper coming out
    p.setPen(Pixel(Black));
    p.setBrush(White);
    p.drawRect(4, 12, 11, 6);
    p.setPen(Pixel(Grey));
    p.drawLine(6, 14, 12, 14);
    p.drawLine(6, 16, 11, 16);
    // power light
    p.setPen(Pixel(Green));
    p.drawPoint(16, 10);
    return img;
}

QImage HouseGlyph() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    House(p, QRectF(1, 1, 17, 17), Red, White, Maroon, Aqua);
    return img;
}

QImage Percent() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Navy, 2);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(2, 2, 5, 5));
    p.drawEllipse(QRect(12, 12, 5, 5));
    p.drawLine(16, 2, 4, 18);
    return img;
}

QPolygonF StarBurst(QPointF centre, qreal outer, qreal inner, int points) {
    QPolygonF star;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = M_PI * i / points - M_PI / 2;
        star << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    }
    return star;
}

QImage Star() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Red, 1));
    p.setBrush(Yellow);
    p.drawPolygon(StarBurst(QPointF(10, 10), 9.5, 4.5, 10));
    p.setBrush(Red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(10, 10), 2, 2);
    return img;
}

void Arrow(QPainter& p, int x0, int x1, int y) {
    p.drawLine(x0, y, x1, y);
    p.drawLine(x0 + 1, y - 1, x0 + 1, y + 1);
    p.drawLine(x0 + 2, y - 2, x0 + 2, y + 2);
    p.drawLine(x1 - 1, y - 1, x1 - 1, y + 1);
    p.drawLine(x1 - 2, y - 2, x1 - 2, y + 2);
}

QImage PageWidth() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    // a page cut off at the bottom: it is wider than what fits
    p.setPen(Pixel(Black));
    p.setBrush(White);
    p.drawRect(1, 6, 17, 13);
    p.setPen(Pixel(Grey));
    for (int y = 12; y < 19; y += 2)
        p.drawLine(3, y, 16, y);
    p.setPen(Pixel(Blue));
    Arrow(p, 1, 18, 2);
    return img;
}

QImage WholePage() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    // the whole sheet, with its text lines
    Page(p, 4, 1, 11, 17, 3);
    p.setPen(Pixel(Grey));
    p.drawLine(6, 6, 12, 6);
    p.drawLine(6, 8, 12, 8);
    p.setPen(Pixel(Red));
    p.drawLine(6, 11, 12, 11);
    p.setPen(Pixel(Grey));
    p.drawLine(6, 13, 12, 13);
    p.drawLine(6, 15, 10, 15);
    // corner marks: all of it in view
    p.setPen(Pixel(Blue));
    p.drawLine(0, 0, 2, 0);
    p.drawLine(0, 0, 0, 2);
    p.drawLine(17, 19, 19, 19);
    p.drawLine(19, 17, 19, 19);
    return img;
}

QPainterPath QuestionMark(QRectF box) {
    // hook: an arc opening to the lower left, then the stem
    QPainterPath path;
    const qreal w = box.width(), h = box.height();
    QRectF arc(box.left() + w * 0.15, box.top(), w * 0.7, h * 0.5);
    path.arcMoveTo(arc, 160);
    path.arcTo(arc, 160, -250);
    path.lineTo(box.left() + w * 0.5, box.top() + h * 0.68);
    return path;
}

QImage Help() {
    QImage img = Canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Navy, 2.6);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(QuestionMark(QRectF(3, 1.5, 14, 18)));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(10, 17.2), 1.7, 1.7);
    return img;
}

// ---- icons -------------------------------------------------------------------

// A house at night with its porch light on.
void LitHouse(QPainter& p, QRectF r) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = r.width() / 32.0;
    // glow of the lamp
    QPointF lamp(r.left() + 23 * s, r.top() + 17 * s);
    QRadialGradient glow(lamp, 11 * s);
    glow.setColorAt(0, QColor(255, 255, 160, 230));
    glow.setColorAt(1, QColor(255, 255, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(lamp, 11 * s, 11 * s);
    // house
    QPolygonF roof;
    roof << QPointF(r.left() + 1 * s, r.top() + 14 * s) << QPointF(r.left() + 14 * s, r.top() + 3 * s)
         << QPointF(r.left() + 27 * s, r.top() + 14 * s);
    p.setPen(QPen(Black, std::max<qreal>(1.0, s)));
    p.setBrush(Silver);
    p.drawRect(QRectF(r.left() + 4 * s, r.top() + 13 * s, 20 * s, 17 * s));
    p.setBrush(Red);
    p.drawPolygon(roof);
    // chimney
    p.setBrush(Maroon);
    p.drawRect(QRectF(r.left() + 19 * s, r.top() + 4 * s, 3 * s, 6 * s));
    // lit window and door
    p.setBrush(Yellow);
    p.drawRect(QRectF(r.left() + 7 * s, r.top() + 17 * s, 6 * s, 5 * s));
    p.setBrush(Maroon);
    p.drawRect(QRectF(r.left() + 16 * s, r.top() + 19 * s, 5 * s, 11 * s));
    // the lamp itself
    p.setBrush(Yellow);
    p.drawEllipse(lamp, 1.6 * s, 1.6 * s);
}

QImage FrameIcon(int size) {
    QImage img = Canvas(size, size);
    QPainter p(&img);
    LitHouse(p, QRectF(0, 0, size, size));
    return img;
}

// A flyer: a page with a small house and lines of text.
QImage DocumentIcon() {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Page(p, 5, 1, 21, 29, 6);
    House(p, QRectF(9, 5, 10, 9), Red, White, Maroon, Aqua);
    p.setPen(Pixel(Navy));
    p.drawLine(8, 17, 22, 17);
    p.setPen(Pixel(Grey));
    for (int y = 20; y <= 26; y += 2)
        p.drawLine(8, y, 22, y);
    p.setPen(Pixel(Green));
    p.drawLine(8, 28, 16, 28);
    return img;
}

// The About logo, 128 x 96, on the About box's black.
QImage Logo() {
    QImage img(128 * Scale, 96 * Scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(Scale);
    img.fill(Black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, 96);
    sky.setColorAt(0, QColor(0, 0, 64));
    sky.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(QRect(0, 0, 128, 96), sky);
    // stars
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    const QPointF stars[] = {{8, 8}, {30, 14}, {52, 6}, {100, 10}, {118, 22}, {80, 4}};
    for (QPointF s : stars)
        p.drawEllipse(s, 0.8, 0.8);
    LitHouse(p, QRectF(24, 4, 72, 72));
    // ground
    p.setBrush(QColor(0, 64, 0));
    p.drawRect(QRectF(0, 71, 128, 4));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Yellow);
    p.drawText(QRect(0, 74, 128, 22), Qt::AlignCenter, QStringLiteral("Porchlit"));
    return img;
}

// The About logo at 1x in 256 colours, for the installer: the picture's most
// used colours, every pixel to its nearest (a fixed palette with dithering
// would speckle the sky).
QImage InstallerLogo() {
    const QImage image = Logo();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QList<QRgb> colours = counts.keys();
    std::sort(colours.begin(), colours.end(), [&](QRgb a, QRgb b) { return counts[a] > counts[b]; });
    colours.resize(std::min<qsizetype>(colours.size(), 256));
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
}

bool Save(const QImage& image, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The desktop icon for the icon theme: one drawing, as PNGs at the theme's
// fixed sizes and as a scalable SVG.
bool SaveAppIcons(const QDir& dir) {
    if (!dir.mkpath(QStringLiteral("app"))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir.filePath(QStringLiteral("app"))));
        return false;
    }
    const QDir app(dir.filePath(QStringLiteral("app")));
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = Save(FrameIcon(size), app, QStringLiteral("porchlit-%1.png").arg(size)) && ok;
    // Drawn at 256 units: from 32 up the drawing scales its lines with it.
    const int units = 256;
    QSvgGenerator svg;
    svg.setFileName(app.filePath(QStringLiteral("porchlit.svg")));
    svg.setSize(QSize(units, units));
    svg.setViewBox(QRect(0, 0, units, units));
    svg.setTitle(QStringLiteral("Porchlit"));
    svg.setDescription(QStringLiteral("A house at night with its porch light on"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    LitHouse(p, QRectF(0, 0, units, units));
    return p.end() && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--installer-logo") == 0) {
        const QFileInfo out(QString::fromLocal8Bit(argv[2]));
        return Save(InstallerLogo(), out.dir(), out.fileName()) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY | --installer-logo OUT.png\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    struct Item {
        const char* Name;
        std::function<QImage()> Draw;
    };
    const Item items[] = {
        {"101.png", NewPage},
        {"102.png", OpenFolder},
        {"104.png", Disk},
        {"108.png", Printer},
        {"120.png", HouseGlyph},
        {"121.png", Percent},
        {"122.png", Star},
        {"160.png", PageWidth},
        {"161.png", WholePage},
        {"170.png", Help},
        {"icon50.png", [] { return FrameIcon(32); }},
        {"icon60.png", DocumentIcon},
        {"logo30.png", Logo},
        {"porchlit.png", [] { return FrameIcon(128); }},
    };
    bool ok = true;
    for (const Item& item : items)
        ok = Save(item.Draw(), dir, QString::fromLatin1(item.Name)) && ok;
    // The same pictures for screens of twice the density, NAME@2x.png;
    // the launcher icon has its own sizes.
    Scale = 2;
    for (const Item& item : items) {
        const QString name = QString::fromLatin1(item.Name);
        if (name != QLatin1String("porchlit.png"))
            ok = Save(item.Draw(), dir, QString(name).replace(QLatin1String(".png"), QLatin1String("@2x.png"))) && ok;
    }
    Scale = 1;
    ok = SaveAppIcons(dir) && ok;
    return ok ? 0 : 1;
}
