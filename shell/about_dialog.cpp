#include "shell/about_dialog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include "resources/about_template.h"
#include "resources/images.h"

namespace porchlit {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), Logo(LoadBitmap(LogoBitmapId)) {
    const AboutTemplate& t = AboutDialogTemplate;
    setWindowTitle(Text(t.Caption));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Black box, yellow statics; the button keeps its own look.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, QColor(255, 255, 0));
    setPalette(black);
    setAutoFillBackground(true);

    setFixedSize(DialogUnits(t.Width, t.Height));
    if (parent) {
        const QSize at = DialogUnits(t.X, t.Y);
        move(parent->mapToGlobal(QPoint(at.width(), at.height())));
    }
    const QSize pos = DialogUnits(t.Ok.X, t.Ok.Y);
    const QSize size = DialogUnits(t.Ok.Width, t.Ok.Height);
    auto* ok = new QPushButton(Text(t.Ok.Text), this);
    ok->setGeometry(pos.width(), pos.height(), size.width(), size.height());
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QSize AboutDialog::DialogUnits(int x, int y) {
    // The box paints its lines at fixed pixel places made for the system
    // font of 8 by 16 pixels, so its dialog units are that font's: a quarter
    // of its average width across, an eighth of its height down.
    constexpr int BaseWidth = 8, BaseHeight = 16;
    return {x * BaseWidth / 4, y * BaseHeight / 8};
}

QString AboutDialog::Line(int i) {
    return i >= 0 && i < static_cast<int>(AboutLines.size()) ? Text(AboutLines[static_cast<std::size_t>(i)])
                                                             : QString();
}

void AboutDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The 2x drawing on a dense screen; either way 128 by 96 of the box.
    if (Logo.devicePixelRatio() != (devicePixelRatioF() > 1 ? 2 : 1))
        Logo = LoadBitmap(LogoBitmapId, devicePixelRatioF());
    painter.drawImage(10, 10, Logo);
    painter.setPen(QColor(255, 255, 0));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    for (int i = 0; i < static_cast<int>(AboutLines.size()); ++i) {
        const AboutLinePos at = AboutLinePosition(i);
        // (x, y) is the top of the line.
        painter.drawText(at.X, at.Y + metrics.ascent(), Line(i));
    }
}

} // namespace porchlit
