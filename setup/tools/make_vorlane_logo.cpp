// Draws the Vorlane logo (128 x 96, 256 colours) the installer shows:
// a house in yellow lines on black with its porch light on, and the name.
// Run it to refresh setup/resources/VORLANELOGO.png:
//   QT_QPA_PLATFORM=offscreen vorlane_logo setup/resources/VORLANELOGO.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlane_logo OUT.png\n");
        return 1;
    }
    const QColor yellow(255, 255, 0);
    const QColor amber(255, 176, 0);

    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The porch light's glow, under everything else.
    QRadialGradient glow(QPointF(99, 47), 24);
    glow.setColorAt(0.0, QColor(255, 240, 120, 200));
    glow.setColorAt(0.4, QColor(255, 200, 0, 90));
    glow.setColorAt(1.0, QColor(255, 200, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(99, 47), 24, 24);

    // House: roof, walls, chimney.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(yellow, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath roof;
    roof.moveTo(14, 40);
    roof.lineTo(50, 12);
    roof.lineTo(86, 40);
    p.drawPath(roof);
    p.drawRect(QRectF(22, 38, 56, 36));
    p.drawLine(QPointF(66, 25), QPointF(66, 18));
    p.drawLine(QPointF(66, 18), QPointF(73, 18));
    p.drawLine(QPointF(73, 18), QPointF(73, 30));

    // Lit windows and the door.
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawRect(QRectF(28, 45, 12, 10));
    p.drawRect(QRectF(60, 45, 12, 10));
    p.setBrush(yellow);
    p.drawRect(QRectF(45, 52, 11, 22));

    // Porch roof and post, with the lamp.
    p.setPen(QPen(yellow, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(78, 42), QPointF(110, 42));
    p.drawLine(QPointF(108, 42), QPointF(108, 74));
    p.drawLine(QPointF(16, 74), QPointF(114, 74));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 200));
    p.drawEllipse(QPointF(99, 47), 3, 3);

    // The name.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(font);
    p.setPen(yellow);
    p.drawText(QRectF(0, 78, 128, 17), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("VORLANE"));
    p.end();

    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (!indexed.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "vorlane_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
