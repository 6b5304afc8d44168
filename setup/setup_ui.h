#pragma once

#include <cstddef>
#include <string>

#include "flyer/message_box_style.h"

namespace porchlit {

// What a prompt takes: any text (a folder), or what the flyers' code page
// holds (the banker's name and company).
enum class PromptText { Any, CodePage };

// Everything the installer asks or tells the user goes through here, so the
// flow runs the same behind the window and behind a test.
class SetupUi {
public:
    virtual ~SetupUi() = default;
    // A modal box owned by the installer window; an empty caption is the
    // platform's default one. Returns IDOK, IDYES or IDNO.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    // The one-line input prompt, taking at most maxLength characters, and
    // with PromptText::CodePage only those Windows-1252 holds (the others
    // are refused as they are typed, as the program's fields refuse them);
    // false when cancelled.
    virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& text,
                          std::size_t maxLength, PromptText kind) = 0;
    virtual void SetStatusLine(const std::string& text) = 0;
};

} // namespace porchlit
