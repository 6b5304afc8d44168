#pragma once

#include <functional>

#include "flyer/flyer_record.h"

class QWidget;

namespace porchlit {

class Prompts;

// What an editing command needs from the window that runs it.
struct EditContext {
    Prompts& Ui;                                           // where its dialogs and boxes are shown
    QWidget* Owner = nullptr;                              // the Client: parent of dialogs and boxes
    std::function<bool(unsigned, unsigned long)> ShowHelp; // the App's ShowHelp(command, data)
    std::function<void()> Invalidate;                      // repaint the document's view
};

// The Edit and Fonts commands on one document. Each copies its block, runs
// its dialog on the record, and marks Dirty / invalidates only on a change.
void CmEditProperty(FlyerRecord& record, DocumentState& state, const EditContext& ctx);
void CmEditLoanPrograms(FlyerRecord& record, DocumentState& state, const EditContext& ctx);
void CmEditSpecialAd(FlyerRecord& record, DocumentState& state, const EditContext& ctx);
// A chooser's answer applied to a section's font: every choice but white,
// which the section keeps its old colour for.
struct FontChoice;
struct FontChange {
    FontSpec Spec;
    bool WhiteRefused = false;
};
FontChange SpecFromChoice(const FontChoice& choice, const FontSpec& spec);

void CmFont(int slot, FlyerRecord& record, DocumentState& state, const EditContext& ctx);

} // namespace porchlit
