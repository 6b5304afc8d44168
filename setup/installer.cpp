#include "setup/installer.h"

#include "flyer/ansi.h"
#include "flyer/ascii.h"
#include "flyer/settings.h"
#include "setup/install_record.h"
#include "setup/lz_expand.h"
#include "setup/owner_ini.h"
#include "setup/registration.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <system_error>

namespace fs = std::filesystem;

namespace porchlit {

Installer* CurrentSetupWindow = nullptr;

namespace {

constexpr const char* SetupError = "SETUP ERROR";

// A path from a drive's root ("c:\x", or "c:" alone) or the host's, not
// from a current directory.
bool IsFullPath(const std::string& dos) {
    return IsHostPath(dos) ||
           (dos.size() >= 2 && dos[1] == ':' && (dos.size() == 2 || dos[2] == '\\' || dos[2] == '/'));
}

} // namespace

std::string SourceName(const InstallFile& file) {
    std::string name = file.Name;
    name.back() = '_';
    return name;
}

Installer::Installer(DriveTable& drives, SetupUi& ui, std::string moduleFileName, PFNCALLBACK callBackInstance)
    : CallBackInstance(callBackInstance), Drives(drives), Ui(ui), ModuleFileName(std::move(moduleFileName)) {
    FreeSpace = [this](int drive) { return Drives.FreeSpace(drive); };
    FreeHostSpace = [](const std::string& folder) { return HostFreeSpace(folder); };
    AccountName = AccountFullName;
}

Installer::~Installer() {
    if (DdeConversation)
        DdeDisconnect(DdeConversation);
    if (DdeInstance) {
        DdeFreeStringHandle(DdeInstance, ServiceHandle);
        DdeFreeStringHandle(DdeInstance, TopicHandle);
        DdeUninitialize(DdeInstance);
    }
    CallBackInstance = nullptr;
    if (CurrentSetupWindow == this)
        CurrentSetupWindow = nullptr;
}

void Installer::SetupWindow() {
    DdeInstance = 0;
    DdeConversation = 0;
    ServiceHandle = 0;
    TopicHandle = 0;
    CurrentSetupWindow = this;
    if (!CallBackInstance)
        return;
    if (DdeInitialize(&DdeInstance, CallBackInstance, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        DdeInstance = 0;
        return;
    }
    ServiceHandle = DdeCreateStringHandle(DdeInstance, "PROGMAN", CP_WINANSI);
    TopicHandle = DdeCreateStringHandle(DdeInstance, "PROGMAN", CP_WINANSI);
    if (!ServiceHandle || !TopicHandle)
        Box("DDE creation error.", "", MB_OK | MB_ICONEXCLAMATION);
}

bool Installer::CmInstall() {
    (void)TakeInstallRecordProblem(); // from an install that stopped
    const auto cut = ModuleFileName.rfind('\\');
    const std::string source = cut == std::string::npos ? ModuleFileName : ModuleFileName.substr(0, cut);

    std::string destination;
    if (Drives.FileExists(source + "\\porchlit.exe")) {
        destination = source; // already in place: nothing to copy
    } else {
        if (!Drives.FileExists(source + "\\porchlit.ex_")) {
            Box("Porchlit executable not found!", SetupError, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        destination = "c:\\porchlit";
        if (!Ui.InputBox("Porchlit Setup", "Setup Porchlit in Directory:", destination, 79, PromptText::Any))
            return false;
        if (!InstallFiles(source, destination))
            return false;
    }

    if (ServiceHandle && TopicHandle &&
        Box("Would you like Porchlit installed in the Windows Program Manager?", "Question?",
            MB_YESNO | MB_ICONQUESTION) == IDYES &&
        !CreateProgramGroup(destination))
        Box("Problem setting up PROGMAN.EXE!" + (GroupProblem.empty() ? "" : "\n" + GroupProblem), "PORCHLIT SETUP",
            MB_OK | MB_ICONEXCLAMATION);

    if (const std::string problem = RegisterFileType(destination, Drives); !problem.empty())
        Box(problem, "PORCHLIT SETUP", MB_OK | MB_ICONEXCLAMATION);
    if (const std::string problem = TakeInstallRecordProblem(); !problem.empty())
        Box("Setup could not keep its list of what it installed (" + problem +
                "). setup --uninstall will look for Porchlit by what it left instead.",
            "PORCHLIT SETUP", MB_OK | MB_ICONEXCLAMATION);
    Box("Porchlit has been installed!", "SUCESS", MB_OK);
    return true;
}

bool Installer::InstallFiles(const std::string& source, std::string& destination) {
    if (destination.empty()) {
        Box("No Destination Specified!", SetupError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (destination.size() < 3) {
        Box("Destination directory too short.", SetupError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool host = IsHostPath(destination); // used and shown as typed
    if (destination.size() == 3 && !host) {
        if (destination[1] != ':') {
            Box("Destination must include Drive Letter.", SetupError, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (Box(destination, "Are Your Sure?", MB_YESNO | MB_ICONQUESTION) == IDNO)
            return false;
    }

    if (destination.back() == (host ? '/' : '\\'))
        destination.pop_back();

    const auto sameFolder = [&] {
        std::error_code ec;
        const auto from = Drives.HostPath(source), to = Drives.HostPath(destination);
        return from && to && fs::weakly_canonical(*from, ec) == fs::weakly_canonical(*to, ec);
    };
    if (host ? sameFolder() : EqualsIgnoringCase(destination, source)) {
        Box("Source and Destination are identical!", SetupError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // A drive alone ("c:", from "c:\") stands for that drive's root.
    if (!Drives.ChangeDirectory(destination)) {
        if (Box("Destination does not exist. Create it?", destination, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        if (!Drives.MakeDirectory(destination)) {
            Box("Trouble Creating Directory!", destination, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        Drives.ChangeDirectory(destination);
    }
    // A destination typed without a drive is where the checks found it; the
    // copy, the registration and the group need its full form.
    const std::string full = Drives.CurrentDirectory();

    // The drive is the destination's first character, as typed; a host
    // folder has no letter and is queried where it lies. When neither can
    // be queried the check is left out: a full disk still shows as a failed
    // copy below.
    const char letter = AsciiUpper(destination[0]);
    std::optional<std::uint64_t> freeBytes;
    if (host)
        freeBytes = FreeHostSpace(destination);
    else if (letter >= 'A' && letter <= 'Z')
        freeBytes = FreeSpace(letter - 'A' + 1);

    const std::uint64_t needed = std::max(LeastInstallBytes(), ExpandedBytes(source));

    if (freeBytes.value_or(UINT64_MAX) < needed) {
        const std::string where = host ? "in " + destination : std::string("on disk ") + letter;
        Box(std::to_string(needed / 1024) + " kilobytes needed, " + std::to_string(freeBytes.value_or(0) / 1024) +
                " kilobytes available " + where + ".",
            "Insuffient disk space!", MB_OK | MB_ICONHAND);
        return false;
    }

    if (!IsFullPath(destination))
        destination = full;

    AskOwner(destination);
    if (!CopyFiles(source, destination))
        return false;
    StoreOwner(destination);
    return true;
}

std::uint64_t Installer::ExpandedBytes(const std::string& source) const {
    std::uint64_t bytes = 0;
    for (const auto& file : InstallFileTable) {
        LZStart();
        const auto from = Drives.HostPath(source + "\\" + SourceName(file));
        if (const int in = from ? LZOpenFile(*from, OF_READ) : LZERROR_BADINHANDLE; in >= 0) {
            bytes += ExpandedLength(in).value_or(0); // a damaged file is refused at the copy
            LZClose(in);
        }
        LZDone();
    }
    return bytes;
}

void Installer::AskOwner(const std::string& destination) {
    // Installing over the program again starts from what that install was
    // told, as the program reads it: a name that is there but empty stays empty.
    OwnerKeys earlier;
    if (Drives.FileExists(JoinPath(destination, "PORCHLIT.EXE")))
        if (const auto ini = Drives.HostPath(JoinPath(destination, "PORCHLIT.INI")))
            earlier = FindOwner(*ini);
    // The account's name is offered only when the code page holds all of it:
    // the prompts take nothing else.
    std::string guess = earlier.Name ? AnsiToUtf8(*earlier.Name) : AccountName ? AccountName() : "";
    if (!FitsCodePage(guess))
        guess.clear();
    OwnerName = FirstCharacters(guess, OwnerNameMax);
    OwnerCompany = AnsiToUtf8(earlier.Company.value_or(""));
    if (!Ui.InputBox("Porchlit Setup", "Your name:", OwnerName, OwnerNameMax, PromptText::CodePage))
        OwnerName.clear();
    if (!Ui.InputBox("Porchlit Setup", "Your company:", OwnerCompany, OwnerCompanyMax, PromptText::CodePage))
        OwnerCompany.clear();
}

bool Installer::CopyFiles(const std::string& source, const std::string& destination) {
    for (const auto& file : InstallFileTable) {
        LZStart();
        const auto from = Drives.HostPath(source + "\\" + SourceName(file));
        const int in = from ? LZOpenFile(*from, OF_READ) : LZERROR_BADINHANDLE;
        if (in < 0) {
            LZDone();
            continue; // nothing to install for this row
        }
        Ui.SetStatusLine(std::string("Creating ") + file.Name + " on " + destination + " ...");
        const auto to = Drives.HostPath(JoinPath(destination, file.Name));
        if (to)
            (void)NoteInstalled(Installed::File, to->string());
        const int out = to ? LZOpenFile(*to, OF_CREATE) : LZERROR_BADOUTHANDLE;
        // The medium's names end in '_' because its files are compressed: one
        // without the whole header is damaged, not a plain copy. Neither
        // file is ever empty: one that expands to nothing is damaged too.
        const std::optional<std::uint32_t> length = ExpandedLength(in);
        const long copied = out < 0                   ? out
                            : !length || *length == 0 ? static_cast<long>(LZERROR_READ)
                                                      : CopyLZFile(in, out);
        LZClose(in);
        if (out >= 0)
            LZClose(out);
        LZDone();
        if (copied < 0) {
            Box(std::string("Trouble copying ") + file.Name + " to " + destination +
                    "!\nThe installation is not complete.",
                SetupError, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

void Installer::StoreOwner(const std::string& destination) {
    const std::string dosIni = JoinPath(destination, "PORCHLIT.INI");
    const auto ini = Drives.HostPath(dosIni);
    if (!ini || !WriteOwnerUtf8(OwnerName, OwnerCompany, *ini))
        Box("Your name and company could not be stored in " + dosIni + ".", SetupError, MB_OK | MB_ICONEXCLAMATION);
}

bool Installer::CreateProgramGroup(const std::string& destination) {
    GroupProblem.clear();
    DdeConversation = DdeConnect(DdeInstance, ServiceHandle, TopicHandle, nullptr);
    if (!DdeConversation) {
        Box("Cannot start DDE conversation.\nMake sure PROGMAN is running.", "", MB_OK | MB_ICONHAND);
        return false;
    }
    // A directory name must not be able to close the command and start
    // another: with the command's own punctuation in it, the path goes in
    // quotes, and a quotation mark of its own is doubled.
    std::string program = JoinPath(destination, "porchlit.exe");
    if (program.find_first_of(",()[]\"") != std::string::npos) {
        std::string quoted = "\"";
        for (char c : program)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        program = quoted + "\"";
    }
    const std::string command = "[CreateGroup(Vorlane)][AddItem(" + program + ",Porchlit)]";
    const HDDEDATA result = DdeClientTransaction(reinterpret_cast<const unsigned char*>(command.c_str()),
                                                 static_cast<std::uint32_t>(command.size() + 1), DdeConversation, 0,
                                                 CF_TEXT, XTYP_EXECUTE, 1000, nullptr);
    if (result == 0)
        GroupProblem = "The desktop menu did not take the Vorlane group.";
    return result != 0;
}

HDDEDATA Installer::CallBack(unsigned type, unsigned, HCONV, HSZ, HSZ, HDDEDATA, std::uint32_t, std::uint32_t) {
    if (!CurrentSetupWindow)
        return 0;
    if (type == XTYP_ERROR) {
        CurrentSetupWindow->Box("A critical DDE error has occured.", "", MB_OK | MB_ICONASTERISK);
    } else if (type == XTYP_DISCONNECT) {
        CurrentSetupWindow->Box("Disconnected.", "", MB_OK | MB_ICONASTERISK);
        CurrentSetupWindow->DdeConversation = 0;
    }
    return 0;
}

} // namespace porchlit
