#pragma once

#include "setup/dde.h"
#include "setup/drive_table.h"
#include "setup/setup_ui.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace porchlit {

// The files the installer puts in place, with the least room each is
// taken to need. The free-space check asks for what the medium's files
// expand to, as their headers say, and never for less than these together.
struct InstallFile {
    const char* Name;
    std::uint32_t Bytes;
};
inline constexpr InstallFile InstallFileTable[] = {{"PORCHLIT.EXE", 392000}, {"PORCHLIT.HLP", 42000}};

constexpr std::uint64_t LeastInstallBytes() {
    std::uint64_t bytes = 0;
    for (const auto& file : InstallFileTable)
        bytes += file.Bytes;
    return bytes;
}

// The name a file has on the medium: its last character made an underscore.
std::string SourceName(const InstallFile& file);

// What the installer window does, behind its seam: the Install command with
// its checks and copying, the program group over DDE and the registration.
class Installer {
public:
    // moduleFileName: the installer's own path in DOS form (A:\SETUP).
    // callBackInstance: the DDE callback; none means DDE is not available.
    Installer(DriveTable& drives, SetupUi& ui, std::string moduleFileName,
              PFNCALLBACK callBackInstance = &Installer::CallBack);
    ~Installer();
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    // The DDE set-up, once, when the window has been made.
    void SetupWindow();
    // The Install button. True when Porchlit is installed and the window is
    // to close; false when the install stopped and the window stays.
    bool CmInstall();
    // Checks the destination and copies the files; false means stop. The
    // destination comes back in the form the later steps use.
    bool InstallFiles(const std::string& source, std::string& destination);
    bool CreateProgramGroup(const std::string& destination);

    static HDDEDATA CallBack(unsigned type, unsigned format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                             std::uint32_t data1, std::uint32_t data2);

    // Free bytes of drive 1 (A:), 2 (B:), ...; the drive table's own query
    // unless a test puts in its figure.
    std::function<std::optional<std::uint64_t>(int drive)> FreeSpace;
    // Free bytes where a host folder lies, likewise.
    std::function<std::optional<std::uint64_t>(const std::string& folder)> FreeHostSpace;

    // The account's full name, the first guess at the banker's name; the
    // password database's unless a test puts in its own.
    std::function<std::string()> AccountName;
    // The banker's name and company as asked at the last install (UTF-8).
    std::string OwnerName;
    std::string OwnerCompany;
    // Why the last CreateProgramGroup failed, in a line for the user; empty
    // when there is nothing to add.
    std::string GroupProblem;

    std::uint32_t DdeInstance = 0;
    HCONV DdeConversation = 0;
    HSZ ServiceHandle = 0;
    HSZ TopicHandle = 0;
    PFNCALLBACK CallBackInstance = nullptr;

private:
    // What the medium's files expand to, by their headers.
    std::uint64_t ExpandedBytes(const std::string& source) const;
    void AskOwner(const std::string& destination);
    bool CopyFiles(const std::string& source, const std::string& destination);
    void StoreOwner(const std::string& destination);
    int Box(const std::string& text, const std::string& caption, unsigned style) {
        return Ui.MessageBox(text, caption, style);
    }

    DriveTable& Drives;
    SetupUi& Ui;
    std::string ModuleFileName;
};

// The live installer, for the DDE callback.
extern Installer* CurrentSetupWindow;

} // namespace porchlit
