#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "dialogs/ad_dialog.h"
#include "dialogs/dialog_commands.h"
#include "dialogs/font_chooser.h"
#include "dialogs/message_box.h"
#include "dialogs/prog_dialog.h"
#include "dialogs/prop_dialog.h"
#include "dialogs/template_dialog.h"
#include "flyer/flyer_record.h"
#include "support/scripted_prompts.h"

namespace porchlit::test {

struct HelpCall {
    unsigned Command;
    unsigned long Data;
};

// What a command sees of its window: its prompts, an owner, help and the
// view's repaint.
struct Window {
    ScriptedPrompts Ui;
    QWidget Owner;
    int Invalidations = 0;
    std::vector<HelpCall> Helps;
    // The script for the command's template dialog.
    void Script(std::function<void(TemplateDialog&)> script) { Ui.On<TemplateDialog>(std::move(script)); }
    int DialogRuns() const { return static_cast<int>(Ui.Dialogs.size()); }
    EditContext Context() {
        return EditContext{Ui, &Owner,
                           [this](unsigned command, unsigned long data) {
                               Helps.push_back({command, data});
                               return true;
                           },
                           [this] { ++Invalidations; }};
    }
};

template <class W> W* Ctl(TemplateDialog& dialog, int id) {
    W* w = dialog.ControlAs<W>(id);
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Types text key by key; characters beyond ASCII come as the text of an
// otherwise unknown key, as an input method would send them.
inline void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString one = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        const char16_t c = one[0].unicode();
        if (one.size() == 1 && c >= 0x20 && c < 0x7F)
            QTest::keyClicks(widget, one);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

// Replaces an edit's text as a user would: select everything, then type.
inline void Retype(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        TypeText(edit, text);
}

inline void ClickOk(TemplateDialog& d) {
    QTest::mouseClick(d.Control(1), Qt::LeftButton);
}

// Every check box on, so that no edit of the loan dialog is hidden.
inline FlyerRecord AllShown() {
    FlyerRecord r = BuiltinDefaults();
    r.IncludeFixed = r.IncludeARM = r.IncludeFHA = 1;
    r.Conventional1 = r.Conventional2 = r.Conventional3 = 1;
    return r;
}

// Runs dialog 300, 320 or 400 on the record with a script; true when it
// closed with OK.
inline bool RunDialog(int dialogId, FlyerRecord& record, const std::function<void(TemplateDialog&)>& script,
                      HelpFunction help = {}) {
    ScriptedPrompts ui;
    ui.On<TemplateDialog>(script);
    int result = 0;
    switch (dialogId) {
    case DialogProperty:
        result = TPropDialog(nullptr, record, help).Execute(ui);
        break;
    case DialogSpecialAd:
        result = TSpecialDialog(nullptr, record, help).Execute(ui);
        break;
    default:
        result = TProgDialog(nullptr, record, help).Execute(ui);
        break;
    }
    EXPECT_EQ(ui.Dialogs.size(), 1u);
    return result == IDOK;
}

} // namespace porchlit::test
