// The Install command driven through the installer's seam: every question,
// box, status line and DDE command in order, on a drive table of our own.
#include "setup/install_record.h"
#include "setup/installer.h"
#include "setup/progman_service.h"
#include "setup/registration.h"
#include "setup/szdd_compress.h"
#include "setup/uninstall.h"
#include "support/files.h"
#include "support/scoped_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <set>
#include <sstream>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::ReadFile;
using test::ScopedCwd;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Text the size checks count on: this is 33 bytes and HelpData 40. A padded program of 500000
// bytes plus the help therefore needs 500040, the sum the disk space cases use. Changing
// HelpData's length moves that sum, and the worked figures beside those cases with it.
const std::string ProgramData = "#!/bin/sh\necho porchlit stand-in\n";
const std::string HelpData = "<html><body>Porchlit help</body></html>\n";

// Every box becomes one event string with the style in decimal, so a Yes/No box with a question
// mark, 0x24, ends in "| 36". Expected boxes are built by the same function, so caption, text,
// buttons and icon must all match exactly.
std::string Box(const std::string& caption, const std::string& text, unsigned style) {
    return "box " + caption + " | " + text + " | " + std::to_string(style);
}

// Answers the installer's questions from a script and writes down
// everything it shows.
class ScriptedUi : public SetupUi {
public:
    explicit ScriptedUi(std::vector<std::string>& events) : Events(events) {}
    // The box is noted before it is answered, so a declined question still shows up in the events.
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
        Events.push_back(Box(caption, text, style));
        // The low four bits of the style hold the kind of buttons: 0x24 & 0x0F is 4, MB_YESNO. A
        // box with only OK returns here without using up a scripted answer, so Answers lists
        // replies to Yes/No questions alone.
        if ((style & 0x0F) != MB_YESNO)
            return IDOK;
        // An empty script means Yes to everything, which lets most cases leave Answers out. A case
        // that wants No to a later question has to spell out the earlier ones: {IDYES, IDNO}
        // creates the folder and then declines the program group.
        if (Answers.empty())
            return IDYES;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // The destination is typed (or the prompt cancelled); the name and
    // company take the answers in order, OK on what is there when none is left.
    bool InputBox(const std::string& caption, const std::string& prompt, std::string& text, std::size_t maxLength,
                  PromptText kind) override {
        // The event holds the text as offered, before any answer replaces it. That is how the
        // cases check which name, company or folder the installer suggests, along with the length
        // limit and the code page restriction.
        Events.push_back("prompt " + caption + " | " + prompt + " | " + text + " | " + std::to_string(maxLength) +
                         (kind == PromptText::CodePage ? " | Windows-1252 only" : ""));
        // Starting from the offered text means that a prompt with no scripted answer behaves as OK
        // pressed on the suggestion.
        std::optional<std::string> answer = text;
        // The destination is recognised by its exact prompt text. If that wording changed in the
        // installer, the prompt would fall through to the Owner answers and Typed would go unused.
        if (prompt == "Setup Porchlit in Directory:") {
            answer = Typed;
        } else if (!Owner.empty()) {
            // One entry is used for each prompt, a cancelled one included. With {nullopt, "First
            // Ourtown Mortgage"} the name prompt is cancelled and the company prompt gets the
            // text.
            answer = Owner.front();
            Owner.pop_front();
        }
        // A cancelled prompt leaves the caller's text untouched and returns false. An empty string
        // is a different answer: it is OK pressed on an empty field.
        if (!answer)
            return false;
        text = *answer;
        return true;
    }
    void SetStatusLine(const std::string& text) override { Events.push_back("status " + text); }

    // A reference to the list that the recording service and the free space stubs also write to.
    // Sharing one list is what makes the order between boxes, prompts, disk queries and DDE
    // commands testable. The list must outlive this object.
    std::vector<std::string>& Events;
    // No value cancels the destination prompt, while "" leads to the "No Destination Specified!"
    // error.
    std::optional<std::string> Typed;
    std::deque<std::optional<std::string>> Owner;
    std::deque<int> Answers;
};

// Program Manager as the tests see it: it notes each command.
class RecordingProgman : public DdeService {
public:
    explicit RecordingProgman(std::vector<std::string>& events) : Events(events) {}
    // Any other topic is turned down, so an installer that asked for the wrong one would get no
    // conversation.
    bool Connect(const std::string& topic) override { return topic == "PROGMAN"; }
    // The command is noted before the service throws or refuses, so a failing run still shows what
    // was sent. Throws wins over Accepts.
    bool Execute(const std::string&, const std::string& command) override {
        Events.push_back("dde " + command);
        if (Throws)
            throw std::runtime_error("service failed");
        return Accepts;
    }
    std::vector<std::string>& Events;
    bool Accepts = true;
    bool Throws = false;
};

// How Program Manager behaves in a case. Refusing connects but returns false for the command;
// NoService has nothing registered under PROGMAN; Unavailable hands the installer a null callback,
// and then the program group question is not even asked.
enum class Dde { Recording, Refusing, NoService, Unavailable };
// Packed: compressed whole. Nothing: a whole header that says 0 bytes.
// Promises18MB: a header that says 18000000 (0x0112A880) bytes over a short body.
enum class Content { Packed, Plain, Damaged, Empty, SixBytes, BadSignature, Nothing, Promises18MB };

// One file to place on the medium. Kind defaults to Packed, so {"PORCHLIT.EX_"} is enough for an
// intact compressed file.
struct MediumFile {
    std::string Name;
    Content Kind = Content::Packed;
};

// One run of the Install command: what is there before, what the user answers, and what must be
// seen and left behind. Many cases fill the fields by position and the others by designators,
// which must follow the same order, so a new field belongs at the end with a default.
struct FlowCase {
    std::string Name;
    std::vector<MediumFile> Medium;
    std::optional<std::string> Typed;
    // The complete list of events in order, not a selection. "<root>" in a string is replaced by
    // the test's temporary folder before comparing.
    std::vector<std::string> Expected;
    // The expected return value of CmInstall. It also decides whether an existing PORCHLIT.INI
    // should have changed.
    bool Installed = false;
    // Only paths that did not exist before the run. Installing over an old copy therefore lists
    // just PORCHLIT.HLP when the program and settings were already there.
    std::vector<std::string> Files = {};            // what the install leaves, below the test's root
    std::string Registered = {};                    // the open command, empty when none
    std::deque<int> Answers = {};                   // Yes/No answers in order; Yes when none is left
    // The same figure answers both the drive query and the host folder query. Without a value the
    // installer goes on as if there were room.
    std::optional<std::uint64_t> Free = 10'000'000; // bytes on the queried drive; none: it cannot be queried
    // Puts the medium's files in home/porchlit and names the installer C:\porchlit\SETUP. Typing
    // C:\PORCHLIT must then be recognised as the source folder although the case differs.
    bool InHome = false;                            // installer in C:\porchlit instead of on A:
    Dde Service = Dde::Recording;
    std::deque<std::optional<std::string>> Owner = {};              // answers to the name and company prompts
    std::string Account = "Pat Lender";                             // the account's full name
    std::vector<std::pair<std::string, std::string>> Existing = {}; // files there before, below the root
    // Compared byte for byte, line ends included, with each PORCHLIT.INI named in Files, and after
    // a successful install with each one in Existing too.
    std::string Ini = "[Owner]\r\nName=Pat Lender\r\nCompany=\r\n"; // PORCHLIT.INI after a copy
    std::vector<std::string> Gone = {};                             // files there before that the install clears
    // Pairs of link path below the root and target text. A relative target counts from the link's
    // own folder, so "../shared/PORCHLIT.INI" in home/porchlit leads to home/shared.
    std::vector<std::pair<std::string, std::string>> Links = {};    // symbolic links there before, and their targets
    std::size_t ProgramSize = 0; // the program padded to this many bytes; 0: as it is
};

// The number of a process that has ended.
std::string DeadPid() {
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes a second copy of its buffered output. The parent waits for it, since an ended child
    // that nobody has waited for still holds its process number.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
}

// Pads with '#' after the script's last line break, so the padding is one shell comment. For
// 500000 it adds 499967 characters to the 33 of ProgramData. A size of 33 or less, 0 included,
// gives the text unchanged.
std::string Program(std::size_t size) {
    return size > ProgramData.size() ? ProgramData + std::string(size - ProgramData.size(), '#') : ProgramData;
}

// A private host for the installer: a home and a medium below one temporary folder, mapped as C:
// and A:, with the environment pointing there. Member order matters. Home is built from Root and
// Progman from Events, and members are destroyed in reverse order, so both must stay below what
// they use.
class InstallFlow : public ::testing::Test {
protected:
    TempDir Root;
    ScopedEnv Home{"HOME", (Root / "home").c_str()};
    // With this and XDG_DATA_HOME unset, settings and menu entries go to .config and .local/share
    // below the test's home. A value inherited from the developer's session would send them to the
    // real desktop folders.
    ScopedEnv Config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv Data{"XDG_DATA_HOME", nullptr};
    ScopedEnv Path{"PATH", "/nonexistent"}; // keep the desktop's updaters out of these runs
    // Changing directory in the drive table also changes the directory of the whole process.
    // Declared after Root, this object is destroyed before the temporary folder is.
    ScopedCwd Cwd;
    std::vector<std::string> Events;
    // The fixture keeps its own handle besides the one it registers, so tests can switch Accepts
    // and Throws while the service is in use.
    std::shared_ptr<RecordingProgman> Progman = std::make_shared<RecordingProgman>(Events);
    DriveTable Drives;

    void SetUp() override {
        fs::create_directories(Root / "home");
        fs::create_directories(Root / "medium");
        Drives.Map('A', Root / "medium");
        Drives.Map('C', Root / "home");
        ASSERT_TRUE(Drives.ChangeDirectory("A:\\"));
        DdeRegisterService("PROGMAN", Progman);
    }
    // The recorder writes to this fixture's Events, so it must not stay registered after the
    // fixture is gone. Tests that register the real service are covered as well, as it goes by the
    // same name.
    void TearDown() override { DdeUnregisterService("PROGMAN"); }

    // Writes one medium file in the state its Kind asks for. The compressed form is made first in
    // every case, and the damaged kinds are cut or patched from it.
    static void PutMedium(const fs::path& dir, const MediumFile& file, std::size_t programSize) {
        // ".EX" matches PORCHLIT.EX_, and the lower-case name of the uncompressed program is
        // tested separately because find is case-sensitive. Any other name gets the help text.
        const bool program = file.Name.find(".EX") != std::string::npos || file.Name == "porchlit.exe";
        const std::string data = program ? Program(programSize) : HelpData;
        // The second argument is the letter that the compressed name replaces with an underscore:
        // E for PORCHLIT.EX_, P for PORCHLIT.HL_.
        auto packed = CompressSzdd(Bytes(data), program ? 'E' : 'P');
        // An SZDD header takes 14 bytes: an 8-byte signature, a mode, the missing letter, and the
        // expanded size with its low byte first at offsets 10 to 13. So 20 bytes keep the header
        // and 6 bytes of data, 6 bytes end inside the signature, and 80 A8 12 01 at offset 10
        // reads as 0x0112A880.
        if (file.Kind == Content::Plain)
            WriteFile(dir / file.Name, data);
        else if (file.Kind == Content::Damaged)
            WriteFile(dir / file.Name, std::vector<std::uint8_t>(packed.begin(), packed.begin() + 20));
        else if (file.Kind == Content::Empty)
            WriteFile(dir / file.Name, "");
        else if (file.Kind == Content::SixBytes)
            WriteFile(dir / file.Name, std::vector<std::uint8_t>(packed.begin(), packed.begin() + 6));
        else if (file.Kind == Content::BadSignature)
            WriteFile(dir / file.Name, (packed[3] = 'X', packed));
        else if (file.Kind == Content::Nothing)
            WriteFile(dir / file.Name, CompressSzdd({}, program ? 'E' : 'P'));
        else if (file.Kind == Content::Promises18MB)
            WriteFile(dir / file.Name,
                      (packed[10] = 0x80, packed[11] = 0xA8, packed[12] = 0x12, packed[13] = 0x01, packed));
        else
            WriteFile(dir / file.Name, packed);
    }

    // Every regular file below the root that the install made.
    std::set<std::string> MadeFiles(const std::set<fs::path>& before) const {
        // Paths are kept relative to the root so they can be compared with the tables. The test on
        // "home/." skips only hidden entries directly in the home, such as .config and .local. A
        // leftover like home/flyers/.PORCHLIT.EXE.x.part is still counted, so temporary files that
        // an install fails to clear away make the comparison fail.
        std::set<std::string> made;
        for (auto& entry : fs::recursive_directory_iterator(Root.Path)) {
            const std::string rel = entry.path().lexically_relative(Root.Path).string();
            if (entry.is_regular_file() && !before.count(entry.path()) && rel.rfind("home/.", 0) != 0)
                made.insert(rel);
        }
        return made;
    }
};

// Builds the table afresh on each call, without access to the fixture. That is why host paths are
// written with "<root>" here and filled in by the test.
std::vector<FlowCase> Cases() {
    // The offered folder and the limit of 79 characters are part of the expected event.
    const std::string prompt = "prompt Porchlit Setup | Setup Porchlit in Directory: | c:\\porchlit | 79";
    // The banker's name and company, asked once the destination is checked.
    auto name = [](const std::string& start) {
        return "prompt Porchlit Setup | Your name: | " + start + " | 63 | Windows-1252 only";
    };
    auto company = [](const std::string& start) {
        return "prompt Porchlit Setup | Your company: | " + start + " | 127 | Windows-1252 only";
    };
    // The usual pair of prompts on a first install: the account's name is suggested and the
    // company is empty. Over an existing install the suggestions come from its PORCHLIT.INI
    // instead, and those cases build their own prompts.
    const std::string owner = name("Pat Lender"), noCompany = company("");
    const std::string question = Box("Question?", "Would you like Porchlit installed in the Windows Program Manager?",
                                     MB_YESNO | MB_ICONQUESTION);
    const std::string success = Box("SUCESS", "Porchlit has been installed!", MB_OK);
    const std::string problem = Box("PORCHLIT SETUP", "Problem setting up PROGMAN.EXE!", MB_OK | MB_ICONEXCLAMATION);
    // The second line appears only when the service was reached and refused the command. When no
    // conversation could be started, the connection error comes first and then the shorter box
    // above.
    const std::string refused =
        Box("PORCHLIT SETUP", "Problem setting up PROGMAN.EXE!\nThe desktop menu did not take the Vorlane group.",
            MB_OK | MB_ICONEXCLAMATION);
    // The destination is the caption of this box, already trimmed: typing "c:\porchlit\" must show
    // "c:\porchlit".
    auto create = [](const std::string& dest) {
        return Box(dest, "Destination does not exist. Create it?", MB_YESNO | MB_ICONQUESTION);
    };
    auto error = [](const std::string& text) { return Box("SETUP ERROR", text, MB_OK | MB_ICONEXCLAMATION); };
    // Differs from the other errors in its icon, MB_ICONHAND. The kilobyte figures are rounded
    // down, so 300000 free bytes read as 292 and the need of 434000 as 423. Both numbers can be
    // equal while the space is still one byte short.
    auto noSpace = [](const std::string& text) { return Box("Insuffient disk space!", text, MB_OK | MB_ICONHAND); };
    auto creating = [](const std::string& name, const std::string& dest) {
        return "status Creating " + name + " on " + dest + " ...";
    };
    // For plain folder names, where the path goes into the command unquoted. Names with quotation
    // marks, brackets, parentheses or commas need quoting, and those cases write the command out
    // in full.
    auto dde = [](const std::string& dest) {
        return "dde [CreateGroup(Vorlane)][AddItem(" + dest + "\\porchlit.exe,Porchlit)]";
    };
    const std::vector<MediumFile> both = {{"PORCHLIT.EX_"}, {"PORCHLIT.HL_"}};
    const std::string cp = "c:\\porchlit";
    // PORCHLIT.INI is not on the medium. The installer makes it from the name and company, after
    // both copies.
    const std::vector<std::string> copied = {"home/porchlit/PORCHLIT.EXE", "home/porchlit/PORCHLIT.HLP",
                                             "home/porchlit/PORCHLIT.INI"};
    // The command says porchlit.exe although the file is written as PORCHLIT.EXE. The two meet
    // because the drive table finds existing names in any case.
    const std::string registered = "c:\\porchlit\\porchlit.exe %1";
    const std::string dead = DeadPid(); // the writer of a killed copy
    // The order is part of the test: the folder is agreed on and the room checked before the name
    // and company are asked for, and nothing is copied until both prompts are done. A full disk is
    // thus reported before the user has typed anything more.
    const std::vector<std::string> copying = {
        prompt, create(cp), "free C", owner, noCompany, creating("PORCHLIT.EXE", cp), creating("PORCHLIT.HLP", cp)};
    // A program that fails to expand ends the run at once: the help is not tried, no group is
    // offered and nothing is registered. The cases using this list leave Files empty, so not even
    // a partial PORCHLIT.EXE may remain.
    const std::vector<std::string> damaged = {
        prompt,
        create(cp),
        "free C",
        owner,
        noCompany,
        creating("PORCHLIT.EXE", cp),
        error("Trouble copying PORCHLIT.EXE to c:\\porchlit!\nThe installation is not complete.")};
    // Takes the first list by value and returns the longer copy, so the shared sequences such as
    // copying stay as they are for the next case.
    auto then = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    // Cases that stop early expect no registration, as an empty Registered means no open command
    // and no .PLT entry. A failure of the program group is different: the files are in place and
    // registered, so Installed stays true and the success box still closes the run. When the help
    // fails after the program was copied, the program stays but the install counts as failed and
    // no PORCHLIT.INI is written.
    return {
        {"already in place: no prompt, no copy",
         {{"porchlit.exe", Content::Plain}},
         {},
         {question, dde("A:"), success},
         true,
         {},
         "A:\\porchlit.exe %1"},
        {"trailing backslash trimmed", both, "c:\\porchlit\\", then(copying, {question, dde(cp), success}), true,
         copied, registered},
        {"source and destination identical in other case",
         {{"PORCHLIT.EX_"}},
         "C:\\PORCHLIT",
         {prompt, error("Source and Destination are identical!")},
         false,
         {},
         "",
         {},
         10'000'000,
         true},
        {"c:\\ asks first, No stops",
         both,
         "c:\\",
         {prompt, Box("Are Your Sure?", "c:\\", 0x24)},
         false,
         {},
         "",
         {IDNO}},
        {"c:\\ then Yes installs at the drive's root",
         both,
         "c:\\",
         {prompt, Box("Are Your Sure?", "c:\\", 0x24), "free C", owner, noCompany, creating("PORCHLIT.EXE", "c:"),
          creating("PORCHLIT.HLP", "c:"), question, dde("c:"), success},
         true,
         {"home/PORCHLIT.EXE", "home/PORCHLIT.HLP", "home/PORCHLIT.INI"},
         "c:\\porchlit.exe %1"},
        {"abcd has no drive: drive A is queried",
         both,
         "abcd",
         {prompt, create("abcd"), "free A", owner, noCompany, creating("PORCHLIT.EXE", "A:\\abcd"),
          creating("PORCHLIT.HLP", "A:\\abcd"), question, dde("A:\\abcd"), success},
         true,
         {"medium/abcd/PORCHLIT.EXE", "medium/abcd/PORCHLIT.HLP", "medium/abcd/PORCHLIT.INI"},
         "A:\\abcd\\porchlit.exe %1"},
        {"c:\\new\\sub with no c:\\new",
         both,
         "c:\\new\\sub",
         {prompt, create("c:\\new\\sub"), Box("c:\\new\\sub", "Trouble Creating Directory!", 0x30)},
         false},
        {"creation declined", both, cp, {prompt, create(cp)}, false, {}, "", {IDNO}},
        // Never less room than 434000 bytes, the program and help of old,
        // whatever the medium's stand-ins expand to.
        {"only the program, free space equal to 434000 bytes",
         {{"PORCHLIT.EX_"}},
         cp,
         {prompt, create(cp), "free C", owner, noCompany, creating("PORCHLIT.EXE", cp), question, dde(cp), success},
         true,
         {"home/porchlit/PORCHLIT.EXE", "home/porchlit/PORCHLIT.INI"},
         registered,
         {},
         434000},
        {"only the program, one byte short of 434000",
         {{"PORCHLIT.EX_"}},
         cp,
         // 434000 / 1024 = 423.8 and 433999 / 1024 = 423.8, rounded down
         {prompt, create(cp), "free C", noSpace("423 kilobytes needed, 423 kilobytes available on disk C.")},
         false,
         {},
         "",
         {},
         433999},
        {.Name = "a program of 500000 bytes and the help: their sum, and equal is enough",
         .Medium = both,
         .Typed = cp,
         .Expected = then(copying, {question, dde(cp), success}),
         .Installed = true,
         .Files = copied,
         .Registered = registered,
         .Free = 500000 + HelpData.size(),
         .ProgramSize = 500000},
        {.Name = "a program of 500000 bytes and the help, one byte short of their sum",
         .Medium = both,
         .Typed = cp,
         // (500000 + 40) / 1024 = 488.3 and 500039 / 1024 = 488.3
         .Expected = {prompt, create(cp), "free C",
                      noSpace("488 kilobytes needed, 488 kilobytes available on disk C.")},
         .Installed = false,
         .Free = 500000 + HelpData.size() - 1,
         .ProgramSize = 500000},
        // Told before the name and company are asked for.
        {"a program of 18000000 bytes on a disk with 2000000 free",
         {{"PORCHLIT.EX_", Content::Promises18MB}, {"PORCHLIT.HL_"}},
         cp,
         // (18000000 + 40) / 1024 = 17578.2 and 2000000 / 1024 = 1953.1
         {prompt, create(cp), "free C", noSpace("17578 kilobytes needed, 1953 kilobytes available on disk C.")},
         false,
         {},
         "",
         {},
         2000000},
        {"300000 bytes free",
         both,
         cp,
         {prompt, create(cp), "free C", noSpace("423 kilobytes needed, 292 kilobytes available on disk C.")},
         false,
         {},
         "",
         {},
         300000},
        {"more than 4 GiB free is plenty",
         both,
         cp,
         then(copying, {question, dde(cp), success}),
         true,
         copied,
         registered,
         {},
         (std::uint64_t{1} << 32) + 1000},
        {"drive that cannot be queried: the check is left out",
         both,
         cp,
         then(copying, {question, dde(cp), success}),
         true,
         copied,
         registered,
         {},
         std::nullopt},
        {"no program on the medium", {{"PORCHLIT.HL_"}}, cp, {error("Porchlit executable not found!")}, false},
        {"prompt cancelled", both, std::nullopt, {prompt}, false},
        {"empty destination", both, "", {prompt, error("No Destination Specified!")}, false},
        {"two characters", both, "c:", {prompt, error("Destination directory too short.")}, false},
        {"three characters without a colon",
         both,
         "abc",
         {prompt, error("Destination must include Drive Letter.")},
         false},
        {"damaged program file", {{"PORCHLIT.EX_", Content::Damaged}, {"PORCHLIT.HL_"}}, cp, damaged, false},
        // Its name says compressed: without the whole header it is damaged,
        // never copied as it is.
        {"empty program file", {{"PORCHLIT.EX_", Content::Empty}, {"PORCHLIT.HL_"}}, cp, damaged, false},
        {"6-byte program file", {{"PORCHLIT.EX_", Content::SixBytes}, {"PORCHLIT.HL_"}}, cp, damaged, false},
        {"program file whose header says 0 bytes",
         {{"PORCHLIT.EX_", Content::Nothing}, {"PORCHLIT.HL_"}},
         cp,
         damaged,
         false},
        {.Name = "help file whose header says 0 bytes: the program stays, the help is refused",
         .Medium = {{"PORCHLIT.EX_"}, {"PORCHLIT.HL_", Content::Nothing}},
         .Typed = cp,
         .Expected = {prompt, create(cp), "free C", owner, noCompany, creating("PORCHLIT.EXE", cp),
                      creating("PORCHLIT.HLP", cp),
                      error("Trouble copying PORCHLIT.HLP to c:\\porchlit!\nThe installation is not complete.")},
         .Installed = false,
         .Files = {"home/porchlit/PORCHLIT.EXE"}},
        {"program file with a damaged signature",
         {{"PORCHLIT.EX_", Content::BadSignature}, {"PORCHLIT.HL_"}},
         cp,
         damaged,
         false},
        {.Name = "plain help file under its compressed name: the program stays, the help is refused",
         .Medium = {{"PORCHLIT.EX_"}, {"PORCHLIT.HL_", Content::Plain}},
         .Typed = cp,
         .Expected = {prompt, create(cp), "free C", owner, noCompany, creating("PORCHLIT.EXE", cp),
                      creating("PORCHLIT.HLP", cp),
                      error("Trouble copying PORCHLIT.HLP to c:\\porchlit!\nThe installation is not complete.")},
         .Installed = false,
         .Files = {"home/porchlit/PORCHLIT.EXE"}},
        {.Name = "name cancelled, company typed; the account name is cut to 63 characters",
         .Medium = both,
         .Typed = cp,
         .Expected = then({prompt, create(cp), "free C", name(std::string(63, 'n')), noCompany,
                           creating("PORCHLIT.EXE", cp), creating("PORCHLIT.HLP", cp)},
                          {question, dde(cp), success}),
         .Installed = true,
         .Files = copied,
         .Registered = registered,
         .Owner = {std::nullopt, "First Ourtown Mortgage"},
         .Account = std::string(70, 'n'),
         .Ini = "[Owner]\r\nName=\r\nCompany=First Ourtown Mortgage\r\n"},
        {.Name = "what killed copies left beside the files is cleared: older .part ones and .tmp ones",
         .Medium = both,
         .Typed = "c:\\flyers",
         .Expected = then({prompt, "free C", owner, noCompany, creating("PORCHLIT.EXE", "c:\\flyers"),
                           creating("PORCHLIT.HLP", "c:\\flyers")},
                          {question, dde("c:\\flyers"), success}),
         .Installed = true,
         .Files = {"home/flyers/PORCHLIT.EXE", "home/flyers/PORCHLIT.HLP", "home/flyers/PORCHLIT.INI"},
         .Registered = "c:\\flyers\\porchlit.exe %1",
         .Existing = {{"home/flyers/.PORCHLIT.EXE.k3j5h2g7f8d9s0a1.part", "half a program"},
                      {"home/flyers/.PORCHLIT.HLP." + dead + "-0-1.tmp", "half the help"},
                      {"home/flyers/.PORCHLIT.INI.0123456789abcdef.part", "[Owner]"}},
         .Gone = {"home/flyers/.PORCHLIT.EXE.k3j5h2g7f8d9s0a1.part", "home/flyers/.PORCHLIT.HLP." + dead + "-0-1.tmp",
                  "home/flyers/.PORCHLIT.INI.0123456789abcdef.part"}},
        {.Name = "PORCHLIT.INI a symbolic link: it stays, and its target takes the values",
         .Medium = both,
         .Typed = cp,
         .Expected = then(
             {prompt, "free C", name("Old"), noCompany, creating("PORCHLIT.EXE", cp), creating("PORCHLIT.HLP", cp)},
             {question, dde(cp), success}),
         .Installed = true,
         .Files = {"home/porchlit/PORCHLIT.HLP"},
         .Registered = registered,
         .Existing = {{"home/porchlit/PORCHLIT.EXE", ProgramData},
                      {"home/shared/PORCHLIT.INI", "[Loan]\r\nA=1\r\n[Owner]\r\nName=Old\r\n"}},
         .Ini = "[Loan]\r\nA=1\r\n[Owner]\r\nName=Old\r\nCompany=\r\n",
         .Links = {{"home/porchlit/PORCHLIT.INI", "../shared/PORCHLIT.INI"}}},
        {.Name = "an account name the code page cannot hold is not offered",
         .Medium = both,
         .Typed = cp,
         .Expected = then({prompt, create(cp), "free C", name(""), noCompany, creating("PORCHLIT.EXE", cp),
                           creating("PORCHLIT.HLP", cp)},
                          {question, dde(cp), success}),
         .Installed = true,
         .Files = copied,
         .Registered = registered,
         .Account = "Zhang Wei \xE5\xBC\xA0\xE4\xBC\x9F",
         .Ini = "[Owner]\r\nName=\r\nCompany=\r\n"},
        {.Name = "over an install: its values first, every other byte of its settings kept",
         .Medium = both,
         .Typed = cp,
         .Expected = then({prompt, "free C", name("Old Name"), company("Old Co"), creating("PORCHLIT.EXE", cp),
                           creating("PORCHLIT.HLP", cp)},
                          {question, dde(cp), success}),
         .Installed = true,
         .Files = {"home/porchlit/PORCHLIT.HLP"},
         .Registered = registered,
         .Owner = {"  Pat Lender", "\"Q\""}, // each would lose its blanks or quotes unless quoted
         .Existing = {{"home/porchlit/PORCHLIT.EXE", ProgramData},
                      {"home/porchlit/PORCHLIT.INI",
                       "; mine\n[Fonts]\nTitle=Arial,24\n[owner]\ncompany = Old Co\nname=Old Name\n[Loan]\nA=1"}},
         // The changed lines as the program writes them: key=value.
         .Ini = "; mine\n[Fonts]\nTitle=Arial,24\n[owner]\ncompany=\"\"Q\"\"\nname=\"  Pat Lender\"\n[Loan]\nA=1"},
        {.Name = "over an install without [Owner]: the account name, the section added",
         .Medium = both,
         .Typed = cp,
         .Expected =
             then({prompt, "free C", owner, noCompany, creating("PORCHLIT.EXE", cp), creating("PORCHLIT.HLP", cp)},
                  {question, dde(cp), success}),
         .Installed = true,
         .Files = {"home/porchlit/PORCHLIT.HLP"},
         .Registered = registered,
         .Existing = {{"home/porchlit/PORCHLIT.EXE", ProgramData}, {"home/porchlit/PORCHLIT.INI", "[Loan]\r\nA=1"}},
         .Ini = "[Loan]\r\nA=1\r\n\r\n[Owner]\r\nName=Pat Lender\r\nCompany=\r\n"},
        // The path is quoted in the group command, its own quotation marks doubled.
        {.Name = "a quotation mark in the folder",
         .Medium = both,
         .Typed = "c:\\say \"hi\"",
         .Expected = {prompt, create("c:\\say \"hi\""), "free C", owner, noCompany,
                      creating("PORCHLIT.EXE", "c:\\say \"hi\""), creating("PORCHLIT.HLP", "c:\\say \"hi\""), question,
                      "dde [CreateGroup(Vorlane)][AddItem(\"c:\\say \"\"hi\"\"\\porchlit.exe\",Porchlit)]", success},
         .Installed = true,
         .Files = {"home/say \"hi\"/PORCHLIT.EXE", "home/say \"hi\"/PORCHLIT.HLP", "home/say \"hi\"/PORCHLIT.INI"},
         .Registered = "c:\\say \"hi\"\\porchlit.exe %1"},
        {.Name = "a folder that would end the argument and the command",
         .Medium = both,
         .Typed = "c:\\x\")][",
         .Expected = {prompt, create("c:\\x\")]["), "free C", owner, noCompany, creating("PORCHLIT.EXE", "c:\\x\")]["),
                      creating("PORCHLIT.HLP", "c:\\x\")]["), question,
                      "dde [CreateGroup(Vorlane)][AddItem(\"c:\\x\"\")][\\porchlit.exe\",Porchlit)]", success},
         .Installed = true,
         .Files = {"home/x\")][/PORCHLIT.EXE", "home/x\")][/PORCHLIT.HLP", "home/x\")][/PORCHLIT.INI"},
         .Registered = "c:\\x\")][\\porchlit.exe %1"},
        // A destination that starts with '/' is a host folder wherever the
        // installer runs (here from A:); <root> is the test's own folder.
        {.Name = "a host folder, used and shown as typed",
         .Medium = both,
         .Typed = "<root>/host/opt-porchlit",
         .Expected = {prompt, create("<root>/host/opt-porchlit"), "free <root>/host/opt-porchlit", owner, noCompany,
                      creating("PORCHLIT.EXE", "<root>/host/opt-porchlit"),
                      creating("PORCHLIT.HLP", "<root>/host/opt-porchlit"), question,
                      "dde [CreateGroup(Vorlane)][AddItem(<root>/host/opt-porchlit/porchlit.exe,Porchlit)]", success},
         .Installed = true,
         .Files = {"host/opt-porchlit/PORCHLIT.EXE", "host/opt-porchlit/PORCHLIT.HLP",
                   "host/opt-porchlit/PORCHLIT.INI"},
         .Registered = "<root>/host/opt-porchlit/porchlit.exe %1",
         .Existing = {{"host/README", "the folder is there"}}},
        {"a host folder with a trailing slash, its parent missing",
         both,
         "<root>/nowhere/opt/",
         {prompt, create("<root>/nowhere/opt"), Box("<root>/nowhere/opt", "Trouble Creating Directory!", 0x30)},
         false},
        {"the installer's own folder typed as a host folder",
         both,
         "<root>/medium",
         {prompt, error("Source and Destination are identical!")},
         false},
        {.Name = "a host folder with too little room",
         .Medium = both,
         .Typed = "<root>/host/full",
         .Expected = {prompt, create("<root>/host/full"), "free <root>/host/full",
                      noSpace("423 kilobytes needed, 292 kilobytes available in <root>/host/full.")},
         .Installed = false,
         .Free = 300000,
         .Existing = {{"host/README", "the folder is there"}}},
        {"No to the program group sends nothing",
         both,
         cp,
         then(copying, {question, success}),
         true,
         copied,
         registered,
         {IDYES, IDNO}},
        {"DDE unavailable: never asked",
         both,
         cp,
         then(copying, {success}),
         true,
         copied,
         registered,
         {},
         10'000'000,
         false,
         Dde::Unavailable},
        {"Program Manager not running",
         both,
         cp,
         then(copying, {question, Box("", "Cannot start DDE conversation.\nMake sure PROGMAN is running.", 0x10),
                        problem, success}),
         true,
         copied,
         registered,
         {},
         10'000'000,
         false,
         Dde::NoService},
        {"group command refused",
         both,
         cp,
         then(copying, {question, dde(cp), refused, success}),
         true,
         copied,
         registered,
         {},
         10'000'000,
         false,
         Dde::Refusing},
    };
}

// Runs the whole table on one fixture, so anything a case changes must be put back at the top of
// the loop. The trace carries the case's name into every failure message.
TEST_F(InstallFlow, EveryCase) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a clean home, medium and store.
        fs::remove_all(Root / "home");
        // Clearing the home also clears the registration store, which lies below its .config. The
        // root's host folder is not cleared: a case that typed a host folder used by an earlier
        // one would find it there and get no question about creating it.
        fs::remove_all(Root / "medium");
        fs::create_directories(Root / "home");
        fs::create_directories(Root / "medium");
        // The folder that was current may just have been deleted and made again, so it has to be
        // entered anew before relative paths can work.
        ASSERT_TRUE(Drives.ChangeDirectory("A:\\"));
        const fs::path mediumDir = c.InHome ? Root / "home/porchlit" : Root / "medium";
        for (const auto& file : c.Medium)
            PutMedium(mediumDir, file, c.ProgramSize);
        for (const auto& [file, content] : c.Existing)
            WriteFile(Root / file, content);
        // Comes after the existing files because create_symlink makes no folders: home/porchlit is
        // there only once a file has been written into it.
        for (const auto& [link, target] : c.Links)
            fs::create_symlink(target, Root / link);
        // Taken after everything the case prepares and before the installer runs. It covers the
        // whole root, so what earlier cases left in the host folder is not mistaken for new files.
        std::set<fs::path> before;
        for (auto& entry : fs::recursive_directory_iterator(Root.Path))
            before.insert(entry.path());

        Events.clear();
        // Set in both directions on each round, since the case before may have removed the service
        // or, through Accepts below, made it refuse.
        if (c.Service == Dde::NoService)
            DdeUnregisterService("PROGMAN");
        else
            DdeRegisterService("PROGMAN", Progman);
        Progman->Accepts = c.Service != Dde::Refusing;

        // Replaces each "<root>", six characters long, in a copy of the text. It serves both the
        // typed destination and the expected events, so the two agree on the temporary folder's
        // path.
        const auto rooted = [&](std::string text) {
            for (std::size_t at; (at = text.find("<root>")) != std::string::npos;)
                text.replace(at, 6, Root.Path.string());
            return text;
        };
        ScriptedUi ui(Events);
        // Keeps a cancelled prompt apart from an empty answer: only a real value goes through the
        // replacement.
        ui.Typed = c.Typed ? std::optional<std::string>(rooted(*c.Typed)) : std::nullopt;
        ui.Answers = c.Answers;
        ui.Owner = c.Owner;
        bool installed = false;
        {
            // The installer lives in its own block and is destroyed before the checks, so an event
            // caused by its end would be compared too. The null callback is how a case says that
            // DDE is unavailable.
            Installer installer(Drives, ui, c.InHome ? "C:\\porchlit\\SETUP" : "A:\\SETUP",
                                c.Service == Dde::Unavailable ? nullptr : &Installer::CallBack);
            installer.SetupWindow();
            // Stands in for the machine's account, so the suggested name does not depend on who
            // runs the tests. The cases use it for a name of 70 characters, which is cut to 63,
            // and for one that Windows-1252 cannot hold, where the prompt starts empty.
            installer.AccountName = [&] { return c.Account; };
            // Drives are numbered from 1, so 3 gives 'A' + 3 - 1, which is C. Noting the query
            // shows which drive was asked about and that it came before the name prompt.
            installer.FreeSpace = [&](int drive) -> std::optional<std::uint64_t> {
                Events.push_back(std::string("free ") + static_cast<char>('A' + drive - 1));
                return c.Free;
            };
            // Used for destinations that start with '/', which belong to no drive letter. The
            // event holds the folder itself, even when that folder has not been created yet.
            installer.FreeHostSpace = [&](const std::string& folder) -> std::optional<std::uint64_t> {
                Events.push_back("free " + folder);
                return c.Free;
            };
            installed = installer.CmInstall();
        }

        std::vector<std::string> expected;
        for (const auto& e : c.Expected)
            expected.push_back(rooted(e));
        // Compares the full sequences, so a missing, extra or misplaced question fails the case,
        // not only a wrong text.
        EXPECT_EQ(Events, expected);
        EXPECT_EQ(installed, c.Installed);
        // An exact match in both directions: a stray file is as wrong as a missing one.
        EXPECT_EQ(MadeFiles(before), std::set<std::string>(c.Files.begin(), c.Files.end()));
        // The expected content follows from the upper-case extension of the listed name. For a
        // compressed medium this also proves that the expanded bytes equal the original, since the
        // tables hold the plain text.
        for (const auto& file : c.Files) {
            const bool program = file.find(".EXE") != std::string::npos;
            const bool settings = file.find(".INI") != std::string::npos;
            EXPECT_EQ(ReadFile(Root / file), program ? Program(c.ProgramSize) : settings ? c.Ini : HelpData) << file;
        }
        for (const auto& [file, content] : c.Existing) {
            // The ending keeps out leftovers such as .PORCHLIT.INI.0123456789abcdef.part. After a
            // failed install the old settings must be untouched. For the linked file this checks
            // the link's target, home/shared/PORCHLIT.INI.
            if (file.ends_with("PORCHLIT.INI")) {
                EXPECT_EQ(ReadFile(Root / file), c.Installed ? c.Ini : content) << file;
            }
        }
        for (const auto& file : c.Gone)
            EXPECT_FALSE(fs::exists(fs::symlink_status(Root / file))) << file << " is still there";
        for (const auto& [link, target] : c.Links) {
            // symlink_status looks at the link itself. Renaming a new file onto the name would
            // pass the content check but replace the link with a regular file, and it would fail
            // here.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Root / link))) << link << " is no longer a link";
            EXPECT_EQ(fs::read_symlink(Root / link), target);
        }
        // A missing value and an empty one are treated alike, so cases that register nothing can
        // leave Registered empty. The .PLT entry must be there exactly when the command is.
        const auto command = RegQueryValue(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open\\command");
        EXPECT_EQ(command.value_or(""), rooted(c.Registered));
        EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".PLT").value_or(""), c.Registered.empty() ? "" : "Porchlit");
    }
}

// Program Manager ends the conversation later: the installer is told and
// forgets it. A failing service is a critical DDE error.
TEST_F(InstallFlow, DdeCallbackMessages) {
    PutMedium(Root / "medium", {"PORCHLIT.EX_"}, 0);
    // No answers are scripted, so creating the folder and the program group are both accepted.
    ScriptedUi ui(Events);
    ui.Typed = "c:\\porchlit";
    Installer installer(Drives, ui, "A:\\SETUP");
    installer.SetupWindow();
    ASSERT_TRUE(installer.CmInstall());
    // The conversation stays open after the install. Without this check the disconnect below could
    // pass on a handle that was never set.
    ASSERT_NE(installer.DdeConversation, 0u);
    Events.clear();
    // Ends the conversation from the service's side, which reaches the installer through its
    // callback. The handle must go back to 0, so that a later group command does not use a
    // conversation that has ended.
    DdeServiceDisconnect(installer.DdeConversation);
    EXPECT_EQ(Events, std::vector<std::string>{Box("", "Disconnected.", MB_OK | MB_ICONASTERISK)});
    EXPECT_EQ(installer.DdeConversation, 0u);

    Events.clear();
    Progman->Throws = true;
    // Called directly, without CmInstall, so no question appears in the events. The service's
    // exception must not get out: the command was sent, the error box shown, and the caller simply
    // gets false.
    EXPECT_FALSE(installer.CreateProgramGroup("c:\\porchlit"));
    EXPECT_EQ(Events,
              (std::vector<std::string>{"dde [CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]",
                                        Box("", "A critical DDE error has occured.", MB_OK | MB_ICONASTERISK)}));
}

// A directory name cannot close the group command and start another: the
// real service makes the one item, for the program in that directory.
TEST_F(InstallFlow, GroupCommandKeepsADirectoryNameWhole) {
    ScriptedUi ui(Events);
    Installer installer(Drives, ui, "A:\\SETUP");
    installer.SetupWindow();
    // Unquoted, the comma and the ")][" in this name would close AddItem and begin a second one.
    // The expected command holds the whole path within one pair of quotation marks.
    EXPECT_TRUE(installer.CreateProgramGroup("c:\\a,b)][AddItem(c:\\evil.exe,Evil"));
    EXPECT_EQ(Events, std::vector<std::string>{
                          "dde [CreateGroup(Vorlane)][AddItem(\"c:\\a,b)][AddItem(c:\\evil.exe,Evil\\porchlit.exe\","
                          "Porchlit)]"});

    // Takes the recorder's place under the same name, so the rest of the test checks how the
    // command is read, not just how it is written.
    DdeRegisterService("PROGMAN", std::make_shared<ProgmanService>(Drives));
    const fs::path link = Root / "home/.local/share/porchlit/bin/porchlit";
    const fs::path applications = Root / "home/.local/share/applications";
    // Quotation marks at the edges are the hard part for doubling. A folder named with a single
    // one gives "c:\""\porchlit.exe" in the command, which must read back as one mark inside the
    // path.
    for (const std::string name : {"say \"hi\"", "x\")][", "a,b)][AddItem(evil,Evil", "\"", "\"\"", "(\",\")"}) {
        SCOPED_TRACE(name);
        // Removes the link and menu entries of the round before, so that what is found below was
        // made for this name.
        fs::remove_all(Root / "home/.local");
        EXPECT_TRUE(installer.CreateProgramGroup("c:\\" + name));
        // No such folder or program is created; the link leads to nothing, and read_symlink only
        // reads its text. The name must therefore come through the command unchanged, character by
        // character.
        EXPECT_EQ(fs::read_symlink(link), Root / "home" / name / "porchlit.exe");
        std::vector<std::string> items;
        for (const auto& entry : fs::directory_iterator(applications))
            items.push_back(entry.path().filename().string());
        // A name that had broken out of its argument would show up as a second entry or a
        // different one.
        EXPECT_EQ(items, std::vector<std::string>{"vorlane-porchlit.desktop"});
    }
}

// setup --uninstall after real installs (the real group service too):
// what went, what stayed, what was said, and a second run.
enum class Before { Nothing, NoList, NoListForeignFiles, IconMadeAFolder, OthersRegistered };

// A set of installs, a change made behind the uninstaller's back, and what it must then say and
// leave.
struct UninstallCase {
    std::string Name;
    // Installed in this order, each over the same desktop entries. The program link ends up
    // leading to the last one, so earlier folders can be found only through the install list.
    std::vector<std::string> Folders; // one install into each, after c:\ (DOS form)
    Before Tweak;
    // Each entry must match one "removed" line on the output. A "key " entry is turned into a line
    // that names the registry key and the store's path.
    std::vector<std::string> Removed; // below the root; keys as "key NAME"
    // What the uninstaller must say it kept, which is not all that stays: files it does not
    // recognise as its own remain without a word and appear in Left only.
    std::vector<std::string> Kept;
    std::vector<std::string> Left; // every file and link under home afterwards
    std::string Problems = {};
    int Exit = 0;
};

TEST_F(InstallFlow, UninstallRemovesWhatInstallsWrote) {
    // Gives the desktop a menu prefix, so an install writes its menu file to
    // lxde-applications-merged as well as to applications-merged. Both must be removed.
    ScopedEnv prefix("XDG_MENU_PREFIX", "lxde-");
    ScopedEnv configDirs("XDG_CONFIG_DIRS", (Root / "etc").c_str()); // no desktop's own menus
    const std::string data = "home/.local/share/", config = "home/.config/";
    const std::string icon = data + "icons/hicolor/128x128/apps/porchlit.png";
    // Everything one install writes besides the program, its help and its settings.
    const std::vector<std::string> desktop = {data + "porchlit/bin/porchlit",
                                              data + "applications/porchlit.desktop",
                                              data + "applications/vorlane-porchlit.desktop",
                                              data + "desktop-directories/vorlane.directory",
                                              config + "menus/applications-merged/vorlane.menu",
                                              config + "menus/lxde-applications-merged/vorlane.menu",
                                              icon,
                                              data + "mime/packages/porchlit.xml",
                                              "key .PLT",
                                              "key Porchlit",
                                              data + "porchlit/bin", // the link's folders, once empty
                                              data + "porchlit",
                                              config + "porchlit/classes.reg"}; // no entry left in it
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> program = {"home/porchlit/PORCHLIT.EXE", "home/porchlit/PORCHLIT.HLP"};
    // The user's own data: a document saved beside the program and the settings. They stay, and
    // the uninstaller says so.
    const std::vector<std::string> kept = {"home/porchlit/HOUSE.PLT", "home/porchlit/PORCHLIT.INI"};
    // Some cases pick from the desktop list by index, so a new entry there belongs at the end. The
    // folder case leaves out desktop[6], the icon; the case with other registrations leaves out
    // desktop[8], the .PLT key, and desktop[12], the store, which still holds someone else's
    // entries.
    const std::vector<UninstallCase> cases = {
        {"one install", {"porchlit"}, Before::Nothing, with(program, desktop), kept, kept},
        // The link leads to the second: the first is found through the list alone.
        {"two installs, the first into a folder with a line break",
         {"two\nlines", "porchlit"},
         Before::Nothing,
         with(with(program, {"home/two\nlines/PORCHLIT.EXE", "home/two\nlines/PORCHLIT.HLP"}), desktop),
         with(kept, {"home/two\nlines/HOUSE.PLT", "home/two\nlines/PORCHLIT.INI"}),
         with(kept, {"home/two\nlines/HOUSE.PLT", "home/two\nlines/PORCHLIT.INI"})},
        {"an install from before the list", {"porchlit"}, Before::NoList, with(program, desktop), kept, kept},
        // The link now leads elsewhere; three files at our names are someone else's.
        {"before the list, with other files at Porchlit's names",
         {"porchlit"},
         Before::NoListForeignFiles,
         {data + "porchlit/bin/porchlit", data + "applications/vorlane-porchlit.desktop",
          data + "desktop-directories/vorlane.directory", config + "menus/lxde-applications-merged/vorlane.menu",
          data + "mime/packages/porchlit.xml", "key .PLT", "key Porchlit", data + "porchlit/bin", data + "porchlit",
          config + "porchlit/classes.reg"},
         {},
         with(with(program, kept),
              {data + "applications/porchlit.desktop", config + "menus/applications-merged/vorlane.menu", icon})},
        {"a listed file that became a folder",
         {"porchlit"},
         Before::IconMadeAFolder,
         with(program, {desktop[0], desktop[1], desktop[2], desktop[3], desktop[4], desktop[5], desktop[7], desktop[8],
                        desktop[9], desktop[10], desktop[11], desktop[12]}),
         kept,
         kept,
         "setup: " + (Root / icon).string() + ": not a regular file, left as it is\n",
         1},
        // Another program registered a type, and took .PLT over since.
        {"other entries in the registration file",
         {"porchlit"},
         Before::OthersRegistered,
         with(program, {desktop[0], desktop[1], desktop[2], desktop[3], desktop[4], desktop[5], desktop[6], desktop[7],
                        desktop[9], desktop[10], desktop[11]}),
         with(kept, {"key .PLT (it names OtherApp now)"}),
         with(kept, {config + "porchlit/classes.reg"})},
    };

    const auto progman = std::make_shared<ProgmanService>(Drives);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Root / "home");
        fs::remove_all(Root / "medium");
        fs::create_directories(Root / "home");
        PutMedium(Root / "medium", {"PORCHLIT.EX_"}, 0);
        PutMedium(Root / "medium", {"PORCHLIT.HL_"}, 0);
        // SetUp registered the recorder, which writes nothing to the disk. The real service is
        // needed here, as its menu files are among the things to remove.
        DdeRegisterService("PROGMAN", progman);
        for (const auto& folder : c.Folders) {
            // Each installer must start on the medium. In the first round this also enters the
            // folder that has just been made again.
            ASSERT_TRUE(Drives.ChangeDirectory("A:\\"));
            ScriptedUi ui(Events);
            ui.Typed = "c:\\" + folder;
            Installer installer(Drives, ui, "A:\\SETUP");
            installer.SetupWindow();
            ASSERT_TRUE(installer.CmInstall());
            // Written after the install and so on no list: a document in the program's folder that
            // must survive.
            WriteFile(Root / "home" / folder / "HOUSE.PLT", std::string(1424, '\0'));
        }
        // Without the list the uninstaller has to find the install by other means: the link to the
        // program and the known names of the desktop files.
        if (c.Tweak == Before::NoList || c.Tweak == Before::NoListForeignFiles)
            fs::remove(InstallRecordPath());
        // With the link leading elsewhere, nothing points to home/porchlit, so the program itself
        // stays too. The three files below keep their known names but hold other content and must
        // be left alone, while the redirected link is still removed.
        if (c.Tweak == Before::NoListForeignFiles) {
            fs::remove(Root / data / "porchlit/bin/porchlit");
            fs::create_symlink("/usr/bin/true", Root / data / "porchlit/bin/porchlit");
            WriteFile(Root / data / "applications/porchlit.desktop",
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other %f\n");
            WriteFile(Root / config / "menus/applications-merged/vorlane.menu", "<Menu><Name>Mine</Name></Menu>\n");
            WriteFile(Root / icon, "not our icon");
        }
        // A folder now stands where the list names a file. It must not be deleted, and the run has
        // to report it and end with 1 although everything else went.
        if (c.Tweak == Before::IconMadeAFolder) {
            fs::remove(Root / icon);
            fs::create_directories(Root / icon);
        }
        if (c.Tweak == Before::OthersRegistered) {
            // The last argument is the text's length without its final null character: 7 for
            // txtfile and 8 for OtherApp.
            ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "txtfile", 7), ERROR_SUCCESS);
            ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".PLT", REG_SZ, "OtherApp", 8), ERROR_SUCCESS);
        }

        std::ostringstream out, err;
        EXPECT_EQ(Uninstall(out, err), c.Exit);
        std::vector<std::string> expected;
        // substr(4) drops the leading "key ", so "key .PLT" becomes "removed
        // HKEY_CLASSES_ROOT\.PLT in" and the path of the store.
        for (const auto& r : c.Removed)
            expected.push_back(r.rfind("key ", 0) == 0 ? "removed HKEY_CLASSES_ROOT\\" + r.substr(4) + " in " +
                                                             RegistrationStorePath().string()
                                                       : "removed " + (Root / r).string());
        for (const auto& k : c.Kept) {
            // The first blank from position 4 ends the key's name. In "key .PLT (it names OtherApp
            // now)" it is at 8, so the name is the 4 characters .PLT, and the rest, blank
            // included, follows the store's path. For entries that are files the position is not
            // used.
            const auto name = k.find(' ', 4);
            expected.push_back(k.rfind("key ", 0) == 0 ? "kept HKEY_CLASSES_ROOT\\" + k.substr(4, name - 4) + " in " +
                                                             RegistrationStorePath().string() + k.substr(name)
                                                       : "kept " + (Root / k).string());
        }
        std::vector<std::string> said;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            said.push_back(line);
        // A line break in a folder's name makes two lines of one.
        std::vector<std::string> expectedLines;
        // The expected texts are split in the same way as the output, so a path in the folder
        // "two\nlines" gives the same two pieces on both sides.
        for (const auto& e : expected) {
            std::istringstream split(e);
            for (std::string line; std::getline(split, line);)
                expectedLines.push_back(line);
        }
        // The order of the report is left free. Sorted lists rather than sets are compared, so a
        // line printed twice still fails.
        std::sort(said.begin(), said.end());
        std::sort(expectedLines.begin(), expectedLines.end());
        EXPECT_EQ(said, expectedLines);
        EXPECT_EQ(err.str(), c.Problems);

        std::set<std::string> left;
        // Folders are skipped but links are kept, even links to folders or to nothing, so a
        // forgotten link shows up. Emptied folders do not, and the ones that must go are checked
        // through the "removed" lines.
        for (auto it = fs::recursive_directory_iterator(Root / "home"); it != fs::recursive_directory_iterator(); ++it)
            if (!it->is_directory() || it->is_symlink())
                left.insert(it->path().lexically_relative(Root.Path).string());
        // The list stays on disk after a run with a problem, so that a later run can finish. It is
        // taken out here to let Left name only the other files.
        if (c.Exit != 0)
            left.erase(config + "porchlit/installed.list"); // it keeps what is left to do
        EXPECT_EQ(left, std::set<std::string>(c.Left.begin(), c.Left.end()));

        // Removing Porchlit's entries must not disturb those of others in the same store. The .PLT
        // entry stays because its value no longer names Porchlit, while Porchlit's own open
        // command is gone.
        if (c.Tweak == Before::OthersRegistered) {
            EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".txt"), "txtfile");
            EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".PLT"), "OtherApp");
            EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open\\command"), std::nullopt);
        }

        // A finished uninstall leaves nothing for the second run, which does not mention the kept
        // files again. After a problem the second run prints nothing on the normal output and
        // gives the same message and exit code, since the folder is still in the way.
        std::ostringstream again, againErr;
        EXPECT_EQ(Uninstall(again, againErr), c.Exit);
        EXPECT_EQ(again.str(), c.Exit == 0 ? "Nothing to remove.\n" : "");
        EXPECT_EQ(againErr.str(), c.Problems);
    }
}

} // namespace
} // namespace porchlit
