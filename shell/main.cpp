#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

#include "flyer/atomic_file.h"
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

} // namespace

int main(int argc, char** argv) {
    porchlit::FailWritesPastTheSizeLimit(); // a write past ulimit -f is a failed save, told in its box
    FirstPaintProbe probe;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Porchlit"));
    QApplication::setWindowIcon(porchlit::LoadIcon(porchlit::FrameIconId));
    if (qEnvironmentVariableIntValue("PORCHLIT_QUIT_AFTER_PAINT") == 1)
        application.installEventFilter(&probe);
    porchlit::App app(argc, argv);
    return app.Run();
}
