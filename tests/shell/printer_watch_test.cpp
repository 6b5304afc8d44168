// The default-printer check and the watch that runs it.
#include <QDir>
#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>


#include "printer_test_support.h"
#include "shell/print_out.h"
#include "shell/printer_check.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

// An entry reads "device,driver,port" and is compared part by part with the names of the current
// printer object. Keep leaves that object in place; Replace asks for a new one.
TEST(PrinterCheck, DecidesByTheDefaultPrinterEntry) {
    const PrinterSetupNames laser{false, "Laser", "PCL5", "LPT1:"};
    // The same names as laser, but with the error flag set: a matching entry does not save a
    // printer in error.
    const PrinterSetupNames broken{true, "Laser", "PCL5", "LPT1:"};
    const PrinterSetupNames blank{false, "", "", ""};
    const std::string longPort(300, 'p');
    const PrinterSetupNames longOne{false, "Laser", "PCL5", longPort};
    using enum PrinterCheck;
    // Two rows need working out. In "Laser,PCL5,COM1:,LPT1:" the port is what follows the third
    // comma, so it still matches LPT1:. In the last row "Laser,PCL5," takes 11 of the 255
    // characters read, which leaves 244 of the port's 300 letters, so the names differ.
    struct Case {
        const char* What;
        std::string_view Section;
        const PrinterSetupNames* Printer;
        std::string Entry;
        PrinterCheck Expected;
    } cases[] = {
        {"another section", "intl", &laser, "Inkjet,ESC,LPT2:", Keep},
        {"section name differs in case", "Windows", &laser, "Inkjet,ESC,LPT2:", Keep},
        {"no printer object yet", "windows", nullptr, "Inkjet,ESC,LPT2:", Keep},
        {"unchanged entry", "windows", &laser, "Laser,PCL5,LPT1:", Keep},
        {"no default printer", "windows", &laser, "", Replace},
        {"device changed", "windows", &laser, "Inkjet,PCL5,LPT1:", Replace},
        {"driver changed", "windows", &laser, "Laser,PS,LPT1:", Replace},
        {"port changed", "windows", &laser, "Laser,PCL5,LPT2:", Replace},
        {"names compare with case", "windows", &laser, "laser,PCL5,LPT1:", Replace},
        {"printer object in error", "windows", &broken, "Laser,PCL5,LPT1:", Replace},
        {"no port", "windows", &laser, "Laser,PCL5", Replace},
        {"no driver and no port", "windows", &laser, "Laser", Replace},
        {"empty parts are still parts", "windows", &blank, ",,", Keep},
        {"a third comma moves the port on", "windows", &laser, "Laser,PCL5,COM1:,LPT1:", Keep},
        {"only 255 characters are read", "windows", &longOne, "Laser,PCL5," + longPort, Replace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDefaultPrinter(c.Section, c.Printer, c.Entry), c.Expected) << c.What;
}

TEST(PrinterCheck, UnchangedEntryKeepsThePrinterAndItsSettings) {
    std::unique_ptr<QPrinter> none;
    // With no printer object there is nothing to replace, and none is made.
    EXPECT_FALSE(ApplyPrinterCheck("windows", none, ""));
    EXPECT_EQ(none, nullptr);

    std::unique_ptr<QPrinter> printer = NewPrinter();
    // Landscape serves as a mark on the object: it lasts as long as the object is kept, and a new
    // one starts in portrait.
    printer->setPageOrientation(QPageLayout::Landscape);
    EXPECT_FALSE(ApplyPrinterCheck("windows", printer, SameEntry(*printer)));
    // The entry differs, but the change was in another section, so it is ignored.
    EXPECT_FALSE(ApplyPrinterCheck("devices", printer, "Elsewhere,Other,lpd://elsewhere"));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);

    EXPECT_TRUE(ApplyPrinterCheck("windows", printer, "Elsewhere,Other,lpd://elsewhere"));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(PrinterWatch, ChecksWhenTheDefaultPrinterChanges) {
    std::unique_ptr<QPrinter> printer = NewPrinter();
    printer->setPageOrientation(QPageLayout::Landscape);
    std::string entry = SameEntry(*printer);
    // The watch works on the caller's own pointer, so after a replacement printer refers to the
    // new object.
    PrinterWatch watch(printer);
    watch.SetEntrySource([&] { return entry; });
    int replaced = 0;
    QObject::connect(&watch, &PrinterWatch::PrinterReplaced, [&] { ++replaced; });

    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(replaced, 0);

    entry = "Office,Laser,lpd://office";
    // The entry has already changed, but losing the focus does not make the watch look; coming
    // back does.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(replaced, 0);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);

    // Coming back to a program whose default printer stayed the same keeps
    // what Print Setup chose, even for a printer other than the default.
    printer->setPageOrientation(QPageLayout::Landscape);
    // The entry is still the Office one that was acted on before, so this activation finds no
    // change and the orientation survives.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(PrinterWatch, LooksWhenTheUsersPrinterOptionsChangeOrAppear) {
    // lpoptions -d makes ~/.cups when it is missing.
    for (const bool folderAtStart : {true, false}) {
        SCOPED_TRACE(folderAtStart ? "~/.cups there" : "no ~/.cups yet");
        QDir home = QDir::home();
        // Each round begins without the folder, whatever the round before left behind.
        QDir(home.filePath(".cups")).removeRecursively();
        if (folderAtStart) {
            ASSERT_TRUE(home.mkpath(".cups"));
        }
        QString options = home.filePath(".cups/lpoptions");

        std::unique_ptr<QPrinter> printer = NewPrinter();
        std::string entry = SameEntry(*printer);
        PrinterWatch watch(printer);
        watch.SetEntrySource([&] { return entry; });
        int replaced = 0;
        QObject::connect(&watch, &PrinterWatch::PrinterReplaced, [&] { ++replaced; });
        // A folder that does not exist cannot be watched, so the watch has to sit on the home
        // folder to see .cups appear.
        const QString watchedFolder = folderAtStart ? home.filePath(".cups") : home.absolutePath();
        EXPECT_TRUE(watch.Watched().contains(watchedFolder)) << watch.Watched().join(' ').toStdString();

        // Changed before the file is written, so the new value is in place whenever the
        // notification arrives.
        entry = "Office,Laser,lpd://office";
        ASSERT_TRUE(home.mkpath(".cups"));
        QFile file(options);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Default Office\n");
        file.close();
        EXPECT_TRUE(WaitFor([&] { return replaced == 1; }));
        // Once the file exists it is watched itself, so that later changes to its contents are
        // noticed too.
        EXPECT_TRUE(WaitFor([&] { return watch.Watched().contains(options); }));
        QFile::remove(options);
    }
}

} // namespace
} // namespace porchlit::test
