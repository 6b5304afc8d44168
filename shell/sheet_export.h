#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "flyer/write_result.h"
#include "render/page_batch.h"

class QWidget;

namespace porchlit {

class Prompts;

// Writes many flyers, each to its own PDF, a few at a time: each Step
// takes about `budgetMs` and the files of a step are complete before it
// returns, so stopping between steps leaves only whole files.
class PdfExportSteps {
public:
    PdfExportSteps(std::vector<PageExport> pages, std::string ownerName, std::string ownerCompany, int budgetMs = 40);

    // False once every file has been tried.
    bool Step();
    int Done() const { return Next; }
    int Total() const { return static_cast<int>(Pages.size()); }
    const std::vector<PageExport>& Files() const { return Pages; }
    // How the first Done() files ended, in order.
    const std::vector<WriteResult>& Results() const { return Written; }

private:
    std::vector<PageExport> Pages;
    std::string OwnerName, OwnerCompany;
    int BudgetMs;
    int Next = 0;
    int Chunk = 1;
    std::vector<WriteResult> Written;
};

enum class StepThread { Gui, Worker };

// Runs `step` until it returns false, with a window-modal progress dialog
// that reads "N of M" (N from `done`) and lets the user stop between
// steps. The event loop runs between steps, and with StepThread::Worker
// also while a step runs, on a thread of its own: a step that waits for
// the disk then never holds up the window. False when the user stopped.
bool RunSteps(Prompts& prompts, QWidget* parent, const QString& title, int total, const std::function<bool()>& step,
              const std::function<int()>& done, StepThread thread = StepThread::Gui);

} // namespace porchlit
