#include <QApplication>

#include "resources/images.h"
#include "shell/app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Porchlit"));
    QApplication::setWindowIcon(porchlit::LoadIcon(porchlit::FrameIconId));
    porchlit::App app(argc, argv);
    return app.Run();
}
