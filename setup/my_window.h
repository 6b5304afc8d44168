#pragma once

#include "setup/installer.h"
#include "setup/setup_ui.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace porchlit {

enum SetupControlId : int { IDC_STATUSLINE = 102, IDC_INSTALL = 103, IDC_CANCEL = 104 };

// The installer's window: black, the logo, ten yellow lines, the status
// line and the two buttons. It is the seam's screen side: boxes and the
// destination prompt are its own, owned by it.
class MyWindow : public QDialog, public SetupUi {
    Q_OBJECT
public:
    MyWindow(DriveTable& drives, std::string moduleFileName, PFNCALLBACK callBackInstance = &Installer::CallBack,
             QWidget* parent = nullptr);
    ~MyWindow() override;

    Installer& Setup() { return *Logic; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    bool InputBox(const std::string& caption, const std::string& prompt, std::string& text, std::size_t maxLength,
                  PromptText kind) override;
    void SetStatusLine(const std::string& text) override;

    void CmInstall();
    void CmCancel();

    static QString Line(int i); // the ten text lines
    static constexpr int StatusLimit = 64;
    // Wide enough for most 64-character lines at the dialog's font, and
    // inside an 800-pixel screen from x = 256.
    static constexpr int StatusWidth = 512;

    QLabel* StatusLine = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Install = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override; // Escape, like Cancel

private:
    std::unique_ptr<Installer> Logic;
};

} // namespace porchlit
