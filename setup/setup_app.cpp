#include "setup/setup_app.h"

#include "setup/my_window.h"
#include "setup/progman_service.h"

#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <system_error>

namespace porchlit {

namespace {

std::filesystem::path OwnPath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

} // namespace

SetupApp::SetupApp(int& argc, char** argv) : QApplication(argc, argv) {
    Drives = DriveTable::FromEnvironment(OwnPath().parent_path());
    Progman = std::make_shared<ProgmanService>(Drives);
    DdeRegisterService("PROGMAN", Progman);
}

SetupApp::~SetupApp() {
    MainFrame.reset(); // the window's DDE clean-up runs while the service is there
    DdeUnregisterService("PROGMAN");
}

void SetupApp::InitMainWindow() {
    const std::string module = Drives.DosPath(OwnPath()).value_or("A:\\SETUP");
    // No title bar either: the frame loses its caption and border with the
    // boxes, so the black screen is all the user sees. The caption stays the
    // window's name for the task list.
    MainFrame = std::make_unique<QMainWindow>(nullptr, Qt::Window | Qt::CustomizeWindowHint);
    MainFrame->setWindowTitle(QStringLiteral("Install Porchlit"));
    auto* client = new MyWindow(Drives, module, &Installer::CallBack, MainFrame.get());
    MainFrame->setCentralWidget(client);
    client->Cancel->setFocus();
}

MyWindow* SetupApp::Client() const {
    return MainFrame ? qobject_cast<MyWindow*>(MainFrame->centralWidget()) : nullptr;
}

int SetupApp::Run() {
    InitMainWindow();
    if (QScreen* screen = primaryScreen())
        MainFrame->setGeometry(screen->availableGeometry()); // with no window manager to maximise it
    MainFrame->showMaximized();
    return exec();
}

} // namespace porchlit
