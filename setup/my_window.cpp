#include "setup/my_window.h"

#include "flyer/ansi.h"
#include "setup/owner_ini.h"

#include <QApplication>

#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QValidator>

// The images live in this static library; they must be brought in by hand.
static void InitSetupResources() {
    Q_INIT_RESOURCE(setup);
}

namespace porchlit {

namespace {

// Bitmap resources are named without regard to case; they are stored under
// the upper-case name.
QPixmap LoadBitmap(const QString& name) {
    return QPixmap(QStringLiteral(":/setup/") + name.toUpper() + ".png");
}

QFont DialogFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(13);
    return font;
}

const QColor Yellow(255, 255, 0);

// A push button that shows the focus as a dotted frame inside its face,
// whatever the style draws (some draw nothing on this black window).
class FocusButton : public QPushButton {
public:
    FocusButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(4, 4, -5, -5));
    }
};

// Refuses a character the flyers' code page lacks, as the program's own
// fields do: the keystroke or the paste is not taken.
class CodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return FitsCodePage(input.toStdString()) ? Acceptable : Invalid;
    }
};

} // namespace

MyWindow::MyWindow(DriveTable& drives, std::string moduleFileName, PFNCALLBACK callBackInstance, QWidget* parent)
    : QDialog(parent) {
    InitSetupResources();
    if (parent)
        setWindowFlags(Qt::Widget); // the frame's client, not a window of its own
    Logic = std::make_unique<Installer>(drives, *this, std::move(moduleFileName), callBackInstance);
    setFont(DialogFont());

    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setGeometry(256, 100, StatusWidth, 24);
    QPalette yellowText = StatusLine->palette();
    yellowText.setColor(QPalette::WindowText, Yellow);
    StatusLine->setPalette(yellowText);

    Cancel = new FocusButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(356, 136, 80, 24);
    // Enter cancels, wherever the focus is (keyPressEvent). An auto-default
    // button in a dialog that is a frame's client drops its default mark
    // when it loses the focus; Cancel is none, so it keeps the mark.
    Cancel->setDefault(true);
    Cancel->setAutoDefault(false);

    Install = new FocusButton(QStringLiteral("Install"), this);
    Install->setObjectName(QStringLiteral("Install"));
    Install->setGeometry(256, 136, 80, 24);
    Install->setAutoDefault(false);

    connect(Cancel, &QPushButton::clicked, this, &MyWindow::CmCancel);
    connect(Install, &QPushButton::clicked, this, &MyWindow::CmInstall);
    Cancel->setFocus();

    Logic->SetupWindow();
}

MyWindow::~MyWindow() = default;

QString MyWindow::Line(int i) {
    static const char* const lines[10] = {
        "Porchlit - Version " PORCHLIT_VERSION,
        "Open-house flyers with a comparison of loan programs",
        "for real-estate agents and mortgage bankers.",
        "",
        "Install copies Porchlit into a directory of your choice,",
        "makes its flyer files (.PLT) open with it and offers a",
        "Vorlane program group on your desktop menu.",
        "",
        "Cancel leaves without changing anything.",
        "Vorlane",
    };
    return i >= 0 && i < 10 ? QString::fromLatin1(lines[i]) : QString();
}

void MyWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(64, 64, LoadBitmap(QStringLiteral("VorlaneLogo")));
    painter.setPen(Yellow);
    painter.setBackground(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics metrics(font());
    for (int i = 0; i < 10; ++i)
        painter.drawText(64, 176 + 16 * i + metrics.ascent(), Line(i));
}

void MyWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CmCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MyWindow::reject() {
    CmCancel();
}

void MyWindow::CmCancel() {
    // The frame goes with its client, and the installer with the frame.
    if (QWidget* frame = window(); frame != this)
        frame->close();
    else
        close();
}

void MyWindow::CmInstall() {
    if (Logic->CmInstall())
        CmCancel();
}

int MyWindow::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    QMessageBox box(this);
    box.setWindowTitle(caption.empty() ? QStringLiteral("Error") : QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (style & 0xF0) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    if ((style & 0x0F) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

bool MyWindow::InputBox(const std::string& caption, const std::string& prompt, std::string& text, std::size_t maxLength,
                        PromptText kind) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString());
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        if (maxLength > 0)
            edit->setMaxLength(static_cast<int>(maxLength));
        if (kind == PromptText::CodePage) {
            edit->setValidator(new CodePageValidator(edit));
            connect(edit, &QLineEdit::inputRejected, edit, [] { QApplication::beep(); });
        }
    }
    dialog.setTextValue(QString::fromStdString(text));
    dialog.setOkButtonText(QStringLiteral("&OK"));
    dialog.setCancelButtonText(QStringLiteral("&Cancel"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue().toStdString();
    return true;
}

void MyWindow::SetStatusLine(const std::string& text) {
    const QString shown = QString::fromStdString(FirstCharacters(text, StatusLimit));
    // The whole text, never clipped: the dialog's font where it fits,
    // else the largest smaller one that does.
    QFont font = this->font();
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(shown) > StatusLine->contentsRect().width())
        font.setPixelSize(font.pixelSize() - 1);
    StatusLine->setFont(font);
    StatusLine->setText(shown);
    StatusLine->repaint(); // the copy runs before the event loop gets back
}

} // namespace porchlit
