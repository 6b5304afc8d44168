// Opens each editing dialog on the built-in flyer and saves a picture of it:
//   dialog_shots <folder>
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

#include "dialogs/font_chooser.h"
#include "dialogs/prog_dialog.h"
#include "dialogs/prop_dialog.h"
#include "dialogs/ad_dialog.h"
#include "flyer/flyer_record.h"

using namespace porchlit;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_shots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QString name;
    SetModalHook([&](QDialog& dialog) {
        dialog.grab().save(out.filePath(name));
        std::printf("%s %dx%d\n", qPrintable(name), dialog.width(), dialog.height());
    });

    FlyerRecord record = BuiltinDefaults();
    name = "dialog300.png";
    TPropDialog(nullptr, record, {}).Execute();
    name = "dialog320.png";
    TSpecialDialog(nullptr, record, {}).Execute();
    name = "dialog400.png";
    TProgDialog(nullptr, record, {}).Execute();
    // Fixed with the third level only, FHA off: the other fields hide.
    name = "dialog400-fixed-conv3.png";
    {
        FlyerRecord some = record;
        some.IncludeARM = some.IncludeFHA = 0;
        some.Conventional1 = some.Conventional2 = 0;
        TProgDialog(nullptr, some, {}).Execute();
    }
    name = "font-chooser.png";
    FontChoice choice;
    choice.FaceName = "Arial";
    choice.PointSize = 24;
    choice.Italic = true;
    ChooseFont(nullptr, choice);
    return 0;
}
