#pragma once

#include "setup/drive_table.h"

#include <QApplication>
#include <QMainWindow>
#include <memory>

namespace porchlit {

class MyWindow;
class ProgmanService;

// The installer application: one frame "Install Porchlit" without title
// bar, system menu, minimise or maximise box, filling the screen, with
// MyWindow in it.
class SetupApp : public QApplication {
public:
    SetupApp(int& argc, char** argv);
    ~SetupApp() override;

    void InitMainWindow();
    int Run();

    QMainWindow* Frame() const { return MainFrame.get(); }
    MyWindow* Client() const;

private:
    DriveTable Drives;
    std::shared_ptr<ProgmanService> Progman;
    std::unique_ptr<QMainWindow> MainFrame;
};

} // namespace porchlit
