#pragma once

#include <string>

class QString;
class QWidget;

namespace porchlit {

class Prompts;

// The one state every Open and Save As dialog shares. The file name keeps
// the last name used by any dialog or opened file; Open starts with none,
// Save As with the name it proposes. The initial folder is the one last used.
struct OpenSaveData {
    static constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
    static constexpr unsigned OFN_HIDEREADONLY = 0x0004;
    static constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

    unsigned Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    std::string Filter = "Porch Files (*.PLT)|*.PLT|";
    std::string InitialDir; // empty: the current directory
    std::string DefaultExt = "PLT";
    int FilterIndex = 0;
    std::string FileName; // a local path, in the file system's own bytes
};

enum class FileDialogKind { Open, SaveAs };

// Runs the Open or Save As dialog on the data through the prompts; true on
// OK, with the chosen path in data.FileName. Open takes existing files
// only; Save As asks before replacing a file. Both add the default
// extension to a bare name.
bool RunFileDialog(Prompts& prompts, FileDialogKind kind, QWidget* parent, OpenSaveData& data);

// "Porch Files (*.PLT)|*.PLT|" as Qt writes filters: "Porch Files (*.PLT)".
QString QtNameFilters(const std::string& filter);

} // namespace porchlit
