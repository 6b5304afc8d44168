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

    EXPECT_EQ(window->StatusLine->geometry(), QRect(256, 100, 384, 24));
    EXPECT_EQ(window->Install->geometry(), QRect(256, 136, 80, 24));
    EXPECT_EQ(window->Cancel->geometry(), QRect(356, 136, 80, 24));
    EXPECT_EQ(window->Install->text(), "Install");
    EXPECT_EQ(window->Cancel->text(), "Cancel");
    EXPECT_TRUE(window->Cancel->isDefault());
    EXPECT_EQ(MyWindow::Line(0), "Porchlit - Version 3.10");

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

// Enter is Cancel's, even with the focus on Install: the installer ends.
TEST(SetupWindow, EnterActsAsCancel) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path.c_str());
    SetupApp& app = App();
    app.InitMainWindow();
    QMainWindow* frame = app.Frame();
    frame->show();
    MyWindow* window = app.Client();
    window->Install->setFocus();

    // Should Install run after all, its first box must not hold the test up.
    bool boxShown = false;
    QTimer::singleShot(2000, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            boxShown = true;
            modal->close();
        }
    });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->Install, &enter);
    EXPECT_FALSE(boxShown);
    EXPECT_FALSE(frame->isVisible());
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

    window->SetStatusLine(std::string(100, 'x'));
    EXPECT_EQ(window->StatusLine->text(), QString(64, 'x'));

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
    EXPECT_FALSE(window->InputBox("Porchlit Setup", "Your name:", text, 63));
    EXPECT_EQ(maxLength, 63);
    EXPECT_EQ(shown, QString(63, 'n'));
    frame->close();
}

} // namespace
} // namespace porchlit
