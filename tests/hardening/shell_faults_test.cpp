// Bad input and real faults in the running program: saves onto a full or
// read-only disk, "Save Ini File" onto a read-only settings file, odd and
// long file names, and hostile documents on screen, in a PDF and printed.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "render/flyer_page.h"
#include "resources/commands.h"
#include "shell/print_out.h"
#include "shell_fixture.h"
#include "support/faults.h"
#include "support/records.h"

namespace porchlit::test {
namespace {

// Adds to ShellTest the one step the save tests share: a document open on screen whose record no
// longer matches its file, so a save has something to write and a failed save something to lose.
class Hardening : public ShellTest {
protected:
    // Opens a document and changes it, as a user's edit would.
    Child* OpenChanged(const fs::path& path) {
        const std::string name = path.string();
        MdiClient().OpenDocument(&name);
        Settle();
        Child* child = Active();
        if (child) {
            SetText(child->Record.Location, "Changed after opening");
            // SetText writes straight into the record, so the flag is raised by hand; the tests
            // then read 0 as saved and 1 as still unsaved.
            child->State.Dirty = 1;
        }
        return child;
    }
};

TEST_F(Hardening, SaveOntoAFullOrReadOnlyDiskFailsAndKeepsEverything) {
    TempDir mount;
    ScratchDisk disk(mount / "disk", 64 * 1024);
    if (!disk.Available())
        GTEST_SKIP() << "no mount namespace here";
    const fs::path path = disk.Path() / "house.PLT";
    FlyerRecord original = BuiltinDefaults();
    SetText(original.Location, "Original");
    DocumentState state;
    ASSERT_TRUE(WriteDocument(path, original, state));
    Child* child = OpenChanged(path);
    ASSERT_NE(child, nullptr);

    // Make brings a fault on and Undo takes it away, so both faults meet the same open document.
    // An ASSERT in a lambda leaves that lambda only.
    struct Fault {
        const char* What;
        std::function<void()> Make, Undo;
    } faults[] = {
        {"disk full", [&] { disk.Fill(); }, [&] { disk.Unfill(); }},
        {"disk turned read-only", [&] { ASSERT_TRUE(disk.SetReadOnly(true)); },
         [&] { ASSERT_TRUE(disk.SetReadOnly(false)); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.What);
        fault.Make();
        Boxes.clear();
        Do(CM_FILESAVE);
        FileAnswer = Choose(disk.Path() / "other.PLT");
        Do(CM_FILESAVEAS);
        // The fault is lifted before the first check, because a failing ASSERT_EQ would leave the
        // test with the disk still full or read-only.
        fault.Undo();

        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[0].Text, "Save Failed!");
        EXPECT_EQ(Boxes[0].Caption.toStdString(), path.string());
        EXPECT_EQ(Boxes[1].Text, "Save Failed!");
        EXPECT_EQ(Boxes[1].Caption, "ERROR");
        // The record in memory says "Changed after opening" by now, so the old bytes show that the
        // failed save did not reach the file, not even in part.
        EXPECT_EQ(ReadFile(path), ImageBytes(original));
        EXPECT_FALSE(fs::exists(disk.Path() / "other.PLT"));
        EXPECT_EQ(EntriesIn(disk.Path()), 1u) << "a temporary was left behind";
        EXPECT_EQ(child->State.Dirty, 1);
        EXPECT_EQ(child->windowTitle().toStdString(), path.string());
    }
    Boxes.clear();
    Do(CM_FILESAVE);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(child->State.Dirty, 0);
    EXPECT_EQ(ReadFile(path), ImageBytes(child->Record));
}

TEST_F(Hardening, SaveIniFileOntoAReadOnlySettingsFileChangesNothingAndSaysSo) {
    // The settings file as the user left it: hand-edited, with a section of
    // their own, then made read-only.
    const std::string before = "; mine\r\n[Property]\r\nPrice=150000\r\n[Owner]\r\nName=Pat\r\n";
    // Permission bits do not stop root, so under root the command would simply write the file; it
    // therefore runs between Enter and Leave.
    PlainUser user;
    const fs::path dir = Settings().parent_path();
    ::chmod(dir.c_str(), 0755);
    // The user owns the directory and may create and rename files in it, so putting a new file in
    // place of the old one would succeed. The refusal has to come from the file's own mode.
    user.Own(dir);
    test::WriteFile(Settings(), before);
    user.Own(Settings());
    ::chmod(Settings().c_str(), 0444);

    Do(CM_FILENEW);
    Child* child = Active();
    ASSERT_NE(child, nullptr);
    SetText(child->Record.Price, "99");
    child->State.Dirty = 1;
    user.Enter();
    Do(CM_FILESAVEINI);
    user.Leave();
    const QString caption = QString::fromStdString(Settings().string());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Cannot write the settings file!");
    EXPECT_EQ(Boxes[0].Caption, caption);
    EXPECT_EQ(Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(ReadFile(Settings()), before);
    EXPECT_EQ(child->State.Dirty, 1);

    // The same on a disk that turned read-only under the settings file.
    TempDir mount;
    ScratchDisk disk(mount / "disk", 64 * 1024);
    // A return, not a skip: the first half has already been checked and its result stands.
    if (!disk.Available())
        return;
    const fs::path onDisk = disk.Path() / "PORCHLIT.INI";
    test::WriteFile(onDisk, before);
    // The old file must go first, since create_symlink fails on a name that exists. The message is
    // still expected to name the link, not the file it leads to.
    fs::remove(Settings());
    fs::create_symlink(onDisk, Settings());
    ASSERT_TRUE(disk.SetReadOnly(true));
    Do(CM_FILESAVEINI);
    ASSERT_TRUE(disk.SetReadOnly(false));
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "Cannot write the settings file!");
    EXPECT_EQ(Boxes[1].Caption, caption);
    EXPECT_EQ(ReadFile(onDisk), before);
    EXPECT_EQ(EntriesIn(disk.Path()), 1u);
}

TEST_F(Hardening, OddFileNamesOpenAndSaveUnderTheirOwnNames) {
    TempDir dir;
    std::string deep;
    // Each turn adds 201 characters, so six turns give 1206, in parts short enough to be single
    // directory names.
    while (deep.size() < 1100)
        deep += std::string(200, 'd') + "/";
    struct Case {
        const char* What;
        std::string Name; // below the temporary directory
    };
    // 251 letters and ".PLT" make 255 bytes, the longest name the usual Linux file systems take,
    // so a temporary called after the document with anything added could not be created.
    const Case cases[] = {
        {"spaces", "open house 12 Elm St.PLT"},
        {"quotes", "the \"Dream\" 'Home' `x` $HOME.PLT"},
        {"non-ASCII letters", "Ma\xC3\xAFs\xC3\xB6n H\xC3\xA4uschen \xE2\x80\x94 \xE6\x88\xBF.PLT"},
        {"bytes that are not UTF-8", "caf\xE9 \xFF\xFE\x80.PLT"},
        {"path over 1000 characters", deep + "long.PLT"},
        {"name of 255 bytes", std::string(251, 'n') + ".PLT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path path = dir.Path / c.Name;
        fs::create_directories(path.parent_path());
        DocumentState state;
        ASSERT_TRUE(WriteDocument(path, BuiltinDefaults(), state));
        Boxes.clear();
        Child* child = OpenChanged(path);
        ASSERT_NE(child, nullptr);
        // The path keeps its raw bytes and only the title is decoded, which matters for the name
        // that is not UTF-8.
        EXPECT_EQ(child->Path(), path.string());
        EXPECT_EQ(child->windowTitle(), QFile::decodeName(path.c_str()));
        Do(CM_FILESAVE);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(child->State.Dirty, 0);
        EXPECT_EQ(ReadFile(path), ImageBytes(child->Record));
        // Earlier cases leave their files in this directory, so entries cannot be counted as
        // elsewhere; the check looks for a leading dot instead.
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left behind";
        Do(CM_FILECLOSE);
    }
}

TEST_F(Hardening, ALinkedDocumentKeepsItsLinkAndItsTargetIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "house.PLT", link = dir / "house.PLT";
    DocumentState state;
    ASSERT_TRUE(WriteDocument(target, BuiltinDefaults(), state));
    // The link is relative to its own directory. A save that renamed a new file onto the link
    // would turn it into a plain file and leave the target old.
    fs::create_symlink("real/house.PLT", link);
    Child* child = OpenChanged(link);
    ASSERT_NE(child, nullptr);
    Do(CM_FILESAVE);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/house.PLT");
    EXPECT_EQ(ReadFile(target), ImageBytes(child->Record));
    EXPECT_EQ(EntriesIn(dir / "real"), 1u);
}

// Opening a pipe for reading blocks while it has no writer, a link to itself never resolves, and
// /dev/zero never ends; each must give one message and no window.
TEST_F(Hardening, WhatIsNoDocumentFileIsRefusedWithoutHanging) {
    TempDir dir;
    const fs::path fifo = dir / "pipe.PLT", loop = dir / "loop.PLT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("loop.PLT", loop);
    for (const fs::path& path : {fifo, loop, fs::path("/dev/zero")}) {
        Boxes.clear();
        const std::string name = path.string();
        MdiClient().OpenDocument(&name);
        Settle();
        ASSERT_EQ(Boxes.size(), 1u) << name;
        EXPECT_EQ(Boxes[0].Text, "Cannot open file!") << name;
        EXPECT_TRUE(MdiClient().Children().isEmpty()) << name;
    }
}

// Records no machine is ready for: all 255 text bytes, faces that do not
// exist, and point sizes from the whole 16-bit range.
std::vector<std::pair<std::string, FlyerRecord>> HostileRecords() {
    std::vector<std::pair<std::string, FlyerRecord>> records;
    std::string every;
    // Starts at 1 because a zero byte ends the text. every[0] is thus byte 1, and substr(128)
    // below holds bytes 129 to 255.
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    FlyerRecord bytes = BuiltinDefaults();
    SetText(bytes.Realtor, every);
    SetText(bytes.SpecialAd, every);
    SetText(bytes.Location, every.substr(128));
    // 81, 8D, 8F, 90 and 9D are the values Windows-1252 leaves unassigned.
    SetText(bytes.Price, "\xFF\x80\x81\x8D\x8F\x90\x9D\x01\t\r\n9");
    records.emplace_back("every byte", bytes);

    FlyerRecord faces = BuiltinDefaults();
    const char* names[] = {"No Such Face Anywhere", "", "\xFF\xFE\xFD", "Symbol", "\t ", "Arial Bold Italic Black"};
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        SetText(faces.Fonts[slot].FaceName, names[slot % std::size(names)]);
        // The cast keeps the low eight bits: slot 9 gives 261, stored as 5.
        faces.Fonts[slot].CharSet = static_cast<std::uint8_t>(slot * 29);
        faces.Fonts[slot].Style = static_cast<std::uint16_t>(0xFFFF >> slot);
        faces.Fonts[slot].Color = 0xFFFFFFFFu >> slot;
    }
    // Fills the name up to the last byte but one, which leaves room for the ending zero.
    std::memset(faces.Fonts[9].FaceName, 'F', sizeof faces.Fonts[9].FaceName - 1);
    records.emplace_back("unknown faces", faces);

    // -32768 stands beside -32767 because its negation does not fit 16 bits.
    for (int size : {-32768, -32767, -1000, -1, 0, 1, 7, 33, 250, 1000, 32767}) {
        FlyerRecord r = bytes;
        for (FontSpec& font : r.Fonts)
            font.PointSize = static_cast<std::int16_t>(size);
        records.emplace_back("point size " + std::to_string(size), r);
    }
    return records;
}

TEST_F(Hardening, HostileDocumentsDrawOnScreenInAPdfAndOnThePrinter) {
    const QString pdf = Dir.filePath("hostile.pdf"); // proposed beside the document
    Ui.On<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
    for (const auto& [what, record] : HostileRecords()) {
        SCOPED_TRACE(what);
        const fs::path path = File("hostile.PLT");
        DocumentState state;
        ASSERT_TRUE(WriteDocument(path, record, state));
        const std::string name = path.string();
        MdiClient().OpenDocument(&name);
        Settle();
        Child* child = Active();
        ASSERT_NE(child, nullptr);
        for (int mode : {CM_VIEWPAGEWIDTH, CM_VIEWWHOLEPAGE}) {
            Do(mode);
            EXPECT_FALSE(child->View()->grab().isNull());
        }

        const QString exported = Dir.filePath("exported.pdf");
        EXPECT_TRUE(ExportPdf(exported, child->Record, {Text(child->Record.Realtor), "Co"}));
        EXPECT_GT(QFile(exported).size(), 0);

        // The printer is created and set to PDF before the command, so the print goes to a file
        // and not to a device.
        QPrinter& printer = EnsurePrinter(Application().Printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        Do(CM_FILEPRINT);
        EXPECT_GT(QFile(pdf).size(), 0);
        // Removed so that the next record cannot pass on this one's file.
        QFile::remove(pdf);
        EXPECT_TRUE(Boxes.empty());
        Do(CM_FILECLOSE);
    }
}

} // namespace
} // namespace porchlit::test
