// The installer window as a user meets it (offscreen).
#include "setup/my_window.h"
#include "setup/setup_app.h"
#include "support/files.h"
#include "support/scoped_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;
using test::TempDir;

SetupApp& App() {
    static int argc = 1;
    static char name[] = "setup";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the window's clean-up must not run
    // after the DDE layer's own tables are gone.
    static SetupApp* app = new SetupApp(argc, argv);
    return *app;
}

TEST(SetupWindow, FrameControlsAndPaint) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path.c_str());
    SetupApp& app = App();
    app.InitMainWindow();
    QMainWindow* frame = app.Frame();
    frame->showMaximized();
    MyWindow* window = app.Client();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(frame->windowTitle(), "Install Porchlit");
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowTitleHint); // caption and border go with the boxes
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);

    EXPECT_EQ(window->StatusLine->geometry(), QRect(256, 100, 512, 24));
    EXPECT_EQ(window->Install->geometry(), QRect(256, 136, 80, 24));
    EXPECT_EQ(window->Cancel->geometry(), QRect(356, 136, 80, 24));
    EXPECT_EQ(window->Install->text(), "Install");
    EXPECT_EQ(window->Cancel->text(), "Cancel");
    EXPECT_TRUE(window->Cancel->isDefault());
    EXPECT_EQ(MyWindow::Line(0), "Porchlit - Version " PORCHLIT_VERSION);

    window->resize(800, 400);
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::black));
    int logo = 0, text = 0;
    for (int y = 64; y < 64 + 96; ++y)
        for (int x = 64; x < 64 + 128; ++x)
            logo += shot.pixelColor(x, y) != QColor(Qt::black);
    for (int y = 176; y < 192; ++y)
        for (int x = 64; x < 256; ++x)
            text += shot.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_GT(logo, 500); // the logo is there
    EXPECT_GT(text, 20);  // and line 0 in yellow
}

// Enter and keypad Enter are Cancel's wherever the focus is, also once the
// focus has moved between the buttons and after an install that stopped
// (the box hands the focus back to Install): the installer ends.
TEST(SetupWindow, EnterActsAsCancel) {
    struct Row {
        const char* Name;
        bool Stopped; // Install pressed first, and its box closed
        bool OnInstall;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    const Row rows[] = {
        {"Return on Install", false, true, Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter on Install", false, true, Qt::Key_Enter, Qt::KeypadModifier},
        {"Return on Cancel after a visit to Install", false, false, Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter on Cancel after a visit to Install", false, false, Qt::Key_Enter, Qt::KeypadModifier},
        {"Return after a stopped install", true, true, Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter after a stopped install", true, true, Qt::Key_Enter, Qt::KeypadModifier},
    };
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path.c_str());
    SetupApp& app = App();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        app.InitMainWindow();
        QMainWindow* frame = app.Frame();
        frame->show();
        QApplication::setActiveWindow(frame);
        QApplication::processEvents();
        MyWindow* window = app.Client();
        ASSERT_TRUE(window->Cancel->hasFocus());
        // Every box is closed as soon as it shows, and counted; the timer
        // goes with the row.
        int boxes = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++boxes;
                modal->close();
            }
        });
        closer.start(10);
        window->Install->setFocus();
        QApplication::processEvents();
        if (row.Stopped) {
            window->Install->click(); // no medium beside the test: "Porchlit executable not found!"
            ASSERT_EQ(boxes, 1);
            ASSERT_TRUE(frame->isVisible());
            QApplication::setActiveWindow(frame); // as the window manager gives it back
        }
        if (!row.OnInstall)
            window->Cancel->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, row.OnInstall ? window->Install : window->Cancel);

        const int before = boxes;
        QKeyEvent press(QEvent::KeyPress, row.Key, row.Modifiers);
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, row.Key, row.Modifiers);
        if (frame->isVisible())
            QApplication::sendEvent(focus, &release);
        QApplication::processEvents();
        EXPECT_EQ(boxes, before); // Install did not run
        EXPECT_FALSE(frame->isVisible());
        frame->close();
    }
}

// Tab shows where the focus is: a dotted frame inside the focused button.
// The status line holds at most 64 characters; the prompts take at most
// what the installer asks for.
TEST(SetupWindow, FocusFrameStatusLimitAndPromptLimit) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path.c_str());
    SetupApp& app = App();
    app.InitMainWindow();
    QMainWindow* frame = app.Frame();
    frame->show();
    frame->activateWindow();
    MyWindow* window = app.Client();

    for (QPushButton* button : {window->Install, window->Cancel}) {
        SCOPED_TRACE(button->text().toStdString());
        window->setFocus();
        QApplication::processEvents();
        const QImage without = button->grab().toImage();
        button->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus());
        const QImage with = button->grab().toImage();
        // The frame's top edge, 4 pixels in: dots where the face was plain.
        int dots = 0;
        for (int x = 8; x < button->width() - 8; ++x)
            dots += with.pixelColor(x, 4) != without.pixelColor(x, 4) && with.pixelColor(x, 4) == QColor(Qt::black);
        EXPECT_GT(dots, (button->width() - 16) / 4);
    }

    // 64 characters, however many bytes or UTF-16 units each takes: never a
    // letter cut in two.
    const std::string creating = "Creating PORCHLIT.EXE on c:\\";
    std::string accented = creating;
    for (int i = 0; i < 60; ++i)
        accented += "\xC3\xA9"; // é, two bytes
    const struct {
        std::string Text;
        QString Shown;
    } statuses[] = {
        {std::string(100, 'x'), QString(64, 'x')},
        {accented, QString::fromStdString(creating) + QString(64 - int(creating.size()), QChar(0xE9))},
        // 63 letters, then characters of two UTF-16 units each.
        {std::string(63, 'x') + "\xF0\x9F\x8F\xA0\xF0\x9F\x8F\xA0",
         QString(63, 'x') + QString::fromUcs4(U"\U0001F3E0")},
    };
    for (const auto& status : statuses) {
        window->SetStatusLine(status.Text);
        EXPECT_EQ(window->StatusLine->text(), status.Shown) << status.Text;
    }

    // Every status is shown whole, at the window's font where it fits.
    // 64 characters of a usual status, cut in the folder's name.
    const std::string copying = "Creating PORCHLIT.EXE on c:\\my porch $lit 50%off\\open houses of spring ...";
    const struct {
        std::string Text;
        bool SmallerFont;
    } fits[] = {
        {copying, false},
        {"Creating PORCHLIT.EXE on c:\\" + std::string(60, 'm') + " ...", true}, // cut at 64
        {std::string(64, 'W'), true},
        {std::string(64, 'i'), false},
    };
    for (const auto& status : fits) {
        SCOPED_TRACE(status.Text);
        window->SetStatusLine(status.Text);
        const QString shown = window->StatusLine->text();
        EXPECT_EQ(shown, QString::fromStdString(status.Text).left(64));
        EXPECT_LE(QFontMetrics(window->StatusLine->font()).horizontalAdvance(shown),
                  window->StatusLine->contentsRect().width());
        EXPECT_EQ(window->StatusLine->font().pixelSize() < window->font().pixelSize(), status.SmallerFont);
    }

    int maxLength = -1;
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* edit = modal->findChild<QLineEdit*>()) {
                maxLength = edit->maxLength();
                shown = edit->text();
            }
            modal->close();
        }
    });
    std::string text(70, 'n');
    EXPECT_FALSE(window->InputBox("Porchlit Setup", "Your name:", text, 63, PromptText::CodePage));
    EXPECT_EQ(maxLength, 63);
    EXPECT_EQ(shown, QString(63, 'n'));
    frame->close();
}

// The name and company prompts refuse, as they are typed, the characters
// the flyers' code page lacks; the folder prompt takes any.
TEST(SetupWindow, CodePagePromptsRefuseWhatTheFlyersCannotHold) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path.c_str());
    SetupApp& app = App();
    app.InitMainWindow();
    MyWindow* window = app.Client();
    for (PromptText kind : {PromptText::CodePage, PromptText::Any}) {
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* edit = modal ? modal->findChild<QLineEdit*>() : nullptr;
            if (!edit)
                return;
            // é and € are in the code page, 中 is not.
            for (const char32_t c : {U'Z', U'o', U'\u00E9', U'\u4E2D', U' ', U'\u20AC'}) {
                const QString key = QString::fromUcs4(&c, 1);
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
                QApplication::sendEvent(edit, &press);
            }
            static_cast<QDialog*>(modal)->accept();
        });
        std::string text;
        ASSERT_TRUE(window->InputBox("Porchlit Setup", "Your name:", text, 63, kind));
        EXPECT_EQ(text,
                  kind == PromptText::CodePage ? "Zo\xC3\xA9 \xE2\x82\xAC" : "Zo\xC3\xA9\xE4\xB8\xAD \xE2\x82\xAC");
    }
    app.Frame()->close();
}

} // namespace
} // namespace porchlit
