#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/message_box.h"
#include "flyer/document.h"
#include "flyer/flyer_record.h"
#include "flyer/record_image.h"
#include "support/files.h"
#include "support/scripted_prompts.h"
#include "shell/app.h"
#include "shell/child.h"
#include "shell/client.h"
#include "shell/file_data.h"
#include "shell/frame.h"
#include "shell/pl_window.h"

namespace porchlit::test {

namespace fs = std::filesystem;

// The name box of an Open or Save As dialog.
inline QLineEdit* NameBox(QFileDialog& dialog) {
    QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(edit, nullptr);
    return edit;
}

// The file the dialog proposes: its folder and the name in its name box.
inline std::string ProposedFile(QFileDialog& dialog) {
    QLineEdit* edit = NameBox(dialog);
    if (!edit || edit->text().isEmpty())
        return {};
    return QFile::encodeName(dialog.directory().filePath(edit->text())).toStdString();
}

// A running program: frame shown, no document, every message box and
// dialog answered by the test.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        Ui.On<QFileDialog>([this](QFileDialog& dialog) {
            Dialogs.push_back(
                {dialog.acceptMode() == QFileDialog::AcceptOpen ? FileDialogKind::Open : FileDialogKind::SaveAs,
                 ProposedFile(dialog)});
            if (FileAnswer && FileAnswer(dialog))
                static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }

    void SetUp() override { Start({}); }

    // startSize: the frame keeps the size it chose from the screen; else it
    // gets one size on every machine.
    void Start(std::vector<std::string> arguments, bool startSize = false) {
        ASSERT_TRUE(Dir.isValid());
        Program.reset();
        Arguments = {"porchlit"};
        for (auto& a : arguments)
            Arguments.push_back(a);
        Argv.clear();
        for (auto& a : Arguments)
            Argv.push_back(a.data());
        Argv.push_back(nullptr);
        AppOptions options;
        options.SettingsFile = Settings();
        options.HelpFile = QStringLiteral(PORCHLIT_BIN_DIR "/porchlit.hlp");
        options.Ui = &Ui;
        Program = std::make_unique<App>(static_cast<int>(Arguments.size()), Argv.data(), options);
        Program->InitMainWindow();
        if (!startSize)
            Program->MainWindow()->resize(1000, 760);
        Program->InitInstance();
        Settle();
    }

    void TearDown() override { Program.reset(); }

    // Deferred deletes and posted events run, as the message loop would.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    App& Application() { return *Program; }
    Client& MdiClient() { return *Program->MdiClient; }
    Frame& MainFrame() { return *Program->MainWindow(); }

    // A command as the menu sends it.
    void Do(int command) {
        MainFrame().Dispatch(command);
        Settle();
    }
    Child* Active() { return MdiClient().ActiveChild(); }
    QStringList Captions() {
        QStringList captions;
        for (Child* child : MdiClient().Children())
            captions << child->windowTitle();
        return captions;
    }

    fs::path Settings() const { return fs::path(Dir.path().toStdString()) / SettingsName; }
    std::string SettingsName = "PORCHLIT.INI"; // set before Start()
    fs::path File(const std::string& name) const { return fs::path(Dir.path().toStdString()) / name; }

    // A document file of the given length: a real image when 1424.
    fs::path WriteFile(const std::string& name, std::size_t size, const FlyerRecord& record = BuiltinDefaults()) {
        const fs::path path = File(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const RecordImage image = ToImage(record);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i < image.size() ? image[i] : 0));
        return path;
    }
    static std::string ReadBytes(const fs::path& path) { return test::ReadFile(path); }

    struct DialogCall {
        FileDialogKind Kind;
        std::string FileName; // what the dialog proposed
    };

    QTemporaryDir Dir;
    ScriptedPrompts Ui; // outlives the program
    std::unique_ptr<App> Program;
    std::vector<std::string> Arguments;
    std::vector<char*> Argv;
    std::vector<MessageBoxCall>& Boxes = Ui.Boxes;
    std::deque<int>& Answers = Ui.Answers;
    std::vector<DialogCall> Dialogs;
    // Answers an Open or Save As dialog: true for OK, with its file chosen.
    std::function<bool(QFileDialog&)> FileAnswer;
};

// The user types this path into the dialog's name box and presses OK.
inline std::function<bool(QFileDialog&)> Choose(const fs::path& path) {
    return [path](QFileDialog& dialog) {
        QLineEdit* edit = NameBox(dialog);
        if (edit)
            edit->setText(QFile::decodeName(path.c_str()));
        return edit != nullptr;
    };
}

} // namespace porchlit::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
