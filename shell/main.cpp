#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "resources/images.h"
#include "shell/app.h"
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
    "Composes one-page open-house flyers: several flyers at once in one window,\n"
    "each printed on one US Letter page.\n"
    "\n"
    "  DOCUMENT.plt   the flyer document to open at start (any other first\n"
    "                 argument is taken as a document's name too)\n"
    "  --help         display this help and exit\n"
    "  --version      output version information and exit\n"
    "\n"
    "New flyers take their defaults from the settings file PORCHLIT.INI. The\n"
    "installed package keeps it in $XDG_CONFIG_HOME/porchlit/ (~/.config/porchlit/);\n"
    "a copy run from anywhere else keeps it beside the program.\n";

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
    FirstPaintProbe probe;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Porchlit"));
    QApplication::setWindowIcon(porchlit::LoadIcon(porchlit::FrameIconId));
    if (qEnvironmentVariableIntValue("PORCHLIT_QUIT_AFTER_PAINT") == 1)
        application.installEventFilter(&probe);
    porchlit::App app(argc, argv);
    return app.Run();
}
