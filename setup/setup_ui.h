#pragma once

#include <cstddef>
#include <string>

namespace porchlit {

// Message-box styles and answers, with their traditional values.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONHAND = 0x10, // the stop sign
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40, // information
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Everything the installer asks or tells the user goes through here, so the
// flow runs the same behind the window and behind a test.
class SetupUi {
public:
    virtual ~SetupUi() = default;
    // A modal box owned by the installer window; an empty caption is the
    // platform's default one. Returns IDOK, IDYES or IDNO.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    // The one-line input prompt, taking at most maxLength characters;
    // false when cancelled.
    virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& text,
                          std::size_t maxLength) = 0;
    virtual void SetStatusLine(const std::string& text) = 0;
};

} // namespace porchlit
