#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "flyer/atomic_file.h"
#include "render/page_batch.h"
#include "resources/images.h"
#include "shell/app.h"
#include "shell/app_style.h"
#include "shell/font_setup.h"
#include "shell/pl_window.h"

namespace {

// PORCHLIT_QUIT_AFTER_PAINT=1 ends the program once the first document view
// has painted, reporting the time since main() began: how start-up is timed.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe() { Clock.start(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Seen && event->type() == QEvent::Paint && watched->parent() &&
            qobject_cast<porchlit::PLWindow*>(watched->parent())) {
            Seen = true;
            // Quit once this paint has been delivered.
            QTimer::singleShot(0, qApp, [this] {
                std::fprintf(stderr, "porchlit: first document painted after %lld ms\n",
                             static_cast<long long>(Clock.elapsed()));
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QElapsedTimer Clock;
    bool Seen = false;
};

const char UsageText[] =
    "Usage: porchlit [DOCUMENT.plt]\n"
    "Composes one-page open-house flyers in a window, and opens DOCUMENT.plt if given.\n"
    "Any other first argument is taken as a document's name too.\n"
    "\n"
    "Options:\n"
    "  --help       display this help and exit\n"
    "  --version    output version information and exit\n"
    "\n"
    "New flyers take their defaults from the settings file PORCHLIT.INI: installed from\n"
    "the package in $XDG_CONFIG_HOME/porchlit/ (default ~/.config/porchlit/), else\n"
    "beside the program.\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before any window system is asked for; only the first
    // argument counts, as it is the one taken as the document.
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("porchlit " PORCHLIT_VERSION "\n", stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    porchlit::FailWritesPastTheSizeLimit(); // a write past ulimit -f is a failed save, told in its box
    FirstPaintProbe probe;
    porchlit::FontSetupAhead fonts; // while Qt connects to the display
    porchlit::PngsAhead pngs;
    QApplication application(argc, argv);
    QApplication::setStyle(new porchlit::AppStyle);
    QApplication::setApplicationName(QStringLiteral("Porchlit"));
    // Desktops match the window to its desktop entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(PORCHLIT_APP_ID));
    pngs.Wait();
    QApplication::setWindowIcon(porchlit::LoadIcon(porchlit::FrameIconId));
    if (qEnvironmentVariableIntValue("PORCHLIT_QUIT_AFTER_PAINT") == 1)
        application.installEventFilter(&probe);
    fonts.Wait(); // the frame's menus and bars are text
    porchlit::App app(argc, argv);
    const int status = app.Run();
    // A drawing thread left idle by Save PDFs would otherwise end on its
    // own a minute on, perhaps while the program is being taken down.
    porchlit::EndDrawingThreads();
    return status;
}
