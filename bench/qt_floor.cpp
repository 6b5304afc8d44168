// The floor under the program's start: a QMainWindow that paints one line
// of Arial and quits after its first paint. Timed beside
// PORCHLIT_QUIT_AFTER_PAINT=1 porchlit DOC.plt (bench/start_ratio.py).
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Line final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(QFont(QStringLiteral("Arial"), 12));
        painter.drawText(20, 40, QStringLiteral("Comparative Financial Analysis"));
        if (!Painted) {
            Painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool Painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new Line);
    window.resize(900, 700);
    window.show();
    return application.exec();
}
