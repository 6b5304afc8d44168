#pragma once

namespace porchlit {

// Message-box style bits and answers, with their traditional values: the
// program's boxes and the installer's are asked for with the same ones.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONHAND = 0x10, // the stop sign
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40, // information
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

} // namespace porchlit
