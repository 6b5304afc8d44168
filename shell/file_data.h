#pragma once

#include <functional>
#include <string>

class QString;
class QWidget;

namespace porchlit {

// The one state every Open and Save As dialog shares. The file name keeps
// the last name used by any dialog or opened file; it is never reset
// between dialogs.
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

// Runs the Open or Save As dialog on the data; true on OK, with the chosen
// path in data.FileName. Open takes existing files only; Save As asks
// before replacing a file. Both add the default extension to a bare name.
bool RunFileDialog(FileDialogKind kind, QWidget* parent, OpenSaveData& data);

// Tests answer the dialogs: the hook gets the data and returns OK or Cancel.
using FileDialogHook = std::function<bool(FileDialogKind, QWidget*, OpenSaveData&)>;
void SetFileDialogHook(FileDialogHook hook); // empty: real dialogs again

// "Porch Files (*.PLT)|*.PLT|" as Qt writes filters: "Porch Files (*.PLT)".
QString QtNameFilters(const std::string& filter);

} // namespace porchlit
