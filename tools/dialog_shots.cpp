// Opens each editing dialog on the built-in flyer and saves a picture of it:
//   dialog_shots <folder>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProgressDialog>

#include <cstdio>

#include "dialogs/ad_dialog.h"
#include "dialogs/font_chooser.h"
#include "dialogs/message_box.h"
#include "dialogs/prog_dialog.h"
#include "dialogs/prompts.h"
#include "dialogs/prop_dialog.h"
#include "flyer/flyer_record.h"

using namespace porchlit;

// Drives the dialogs through a Prompts object that takes a picture where a user would answer, so
// the run needs no input. The local name is the link between the two: it is set before each dialog
// starts, and Exec reads it when saving. Setting it late would write over the previous picture.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has by now removed the Qt options it knows from argv, so this counts only what
    // is left.
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_shots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QString name;
    // Every dialog is pictured instead of run.
    class Pictures final : public Prompts {
    public:
        Pictures(const QDir& out, const QString& name) : Out(out), Name(name) {}
        int MessageBox(const MessageBoxCall&, QMessageBox&) override { return IDOK; }
        int Exec(QDialog& dialog) override {
            dialog.show();
            // Handles the pending show, layout and paint events and then returns, so the grab sees
            // a laid-out dialog and nothing blocks.
            QApplication::processEvents();
            dialog.grab().save(Out.filePath(Name));
            std::printf("%s %dx%d\n", qPrintable(Name), dialog.width(), dialog.height());
            // Callers are told the dialog was cancelled, since nobody accepted it.
            return QDialog::Rejected;
        }
        void ProgressShown(QProgressDialog&) override {}

    private:
        const QDir& Out;
        // A reference, not a copy: a copy would stay at the empty string name held when ui was
        // built.
        const QString& Name;
    } ui(out, name);

    FlyerRecord record = BuiltinDefaults();
    name = "dialog300.png";
    TPropDialog(nullptr, record, {}).Execute(ui);
    name = "dialog320.png";
    TSpecialDialog(nullptr, record, {}).Execute(ui);
    name = "dialog400.png";
    TProgDialog(nullptr, record, {}).Execute(ui);
    // Fixed with the third level only, FHA off: the other fields hide.
    name = "dialog400-fixed-conv3.png";
    {
        // Changes a copy, so record keeps the built-in values.
        FlyerRecord some = record;
        some.IncludeARM = some.IncludeFHA = 0;
        some.Conventional1 = some.Conventional2 = 0;
        TProgDialog(nullptr, some, {}).Execute(ui);
    }
    name = "font-chooser.png";
    FontChoice choice;
    choice.FaceName = "Arial";
    choice.PointSize = 24;
    choice.Italic = true;
    ChooseFont(ui, nullptr, choice);
    return 0;
}
