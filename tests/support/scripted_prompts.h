#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

#include "dialogs/message_box.h"
#include "dialogs/prompts.h"

namespace porchlit::test {

// Answers every prompt in the user's place and keeps what was asked.
// Message boxes are recorded and answered from Answers (Yes once it is
// empty). Any other dialog is shown, handed to the latest script for its
// class, and cancelled if the script leaves it open; without a script it
// is cancelled. A box that a dialog pops up on its own (Qt's "replace
// it?" and the like) is recorded in ForeignBoxes and answered with
// ForeignAnswer, so a test never hangs on it.
class ScriptedPrompts final : public Prompts {
public:
    struct DialogRun {
        QString Class; // the dialog's class name
        QWidget* Owner;
        QString Title;
    };

    std::vector<MessageBoxCall> Boxes;
    std::deque<int> Answers;
    std::function<void(const MessageBoxCall&)> OnBox;
    std::function<void(QMessageBox&)> OnBoxShown; // sees the real box, built
    std::vector<DialogRun> Dialogs;
    QStringList ForeignBoxes;
    QMessageBox::StandardButton ForeignAnswer = QMessageBox::No;
    std::function<void(QProgressDialog&)> OnProgress;

    // The script for every dialog of class D from now on.
    template <class D> void On(std::function<void(D&)> script) {
        Scripts.push_back([script = std::move(script)](QDialog& dialog) {
            D* typed = dynamic_cast<D*>(&dialog);
            if (typed)
                script(*typed);
            return typed != nullptr;
        });
    }
    // How many dialogs of that class ran.
    int Runs(const char* className) const {
        int n = 0;
        for (const DialogRun& run : Dialogs)
            n += run.Class == QLatin1String(className);
        return n;
    }

    int MessageBox(const MessageBoxCall& call, QMessageBox& box) override {
        Boxes.push_back(call);
        if (OnBox)
            OnBox(call);
        if (OnBoxShown)
            OnBoxShown(box);
        if (Answers.empty())
            return IDYES;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    int Exec(QDialog& dialog) override {
        Dialogs.push_back(
            {QString::fromLatin1(dialog.metaObject()->className()), dialog.parentWidget(), dialog.windowTitle()});
        dialog.show();
        QApplication::processEvents();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this, &dialog] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == &dialog)
                return;
            ForeignBoxes << box->text();
            if (QAbstractButton* button = box->button(ForeignAnswer))
                button->click();
            else
                box->reject();
        });
        watch.start(10);
        for (auto it = Scripts.rbegin(); it != Scripts.rend(); ++it)
            if ((*it)(dialog))
                break;
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }

    void ProgressShown(QProgressDialog& progress) override {
        if (OnProgress)
            OnProgress(progress);
    }

private:
    std::vector<std::function<bool(QDialog&)>> Scripts;
};

} // namespace porchlit::test
