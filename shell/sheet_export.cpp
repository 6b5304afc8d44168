#include "shell/sheet_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>

#include "dialogs/prompts.h"

namespace porchlit {

PdfExportSteps::PdfExportSteps(std::vector<PageExport> pages, std::string ownerName, std::string ownerCompany,
                               int budgetMs)
    : Pages(std::move(pages)), OwnerName(std::move(ownerName)), OwnerCompany(std::move(ownerCompany)),
      BudgetMs(std::max(1, budgetMs)) {
    Written.reserve(Pages.size());
}

bool PdfExportSteps::Step() {
    if (Next >= Total())
        return false;
    const int count = std::min(Chunk, Total() - Next);
    const std::vector<PageExport> slice(Pages.begin() + Next, Pages.begin() + Next + count);
    QElapsedTimer clock;
    clock.start();
    const std::vector<WriteResult> results = ExportPages(slice, 150, FlyerOwner{OwnerName, OwnerCompany});
    const qint64 spent = std::max<qint64>(1, clock.elapsed());
    Written.insert(Written.end(), results.begin(), results.end());
    Next += count;
    // The next slice as large as fits the budget by this one's pace, never
    // more than twice as large: a slow disk or a busy machine then shrinks
    // it again before a step runs long. Larger slices share their fonts
    // over more files.
    const qint64 fits = BudgetMs * count / spent;
    Chunk = static_cast<int>(std::clamp<qint64>(fits, 1, std::max(1, 2 * count)));
    return Next < Total();
}

bool RunSteps(Prompts& prompts, QWidget* parent, const QString& title, int total, const std::function<bool()>& step,
              const std::function<int()>& done, StepThread thread) {
    QProgressDialog progress(parent);
    progress.setWindowTitle(title);
    progress.setCancelButtonText(QStringLiteral("Cancel"));
    progress.setRange(0, std::max(1, total));
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::WindowModal);
    auto show = [&] {
        progress.setLabelText(QStringLiteral("%1 of %2").arg(done()).arg(total));
        progress.setValue(std::min(done(), std::max(1, total)));
    };
    show();
    progress.show();
    prompts.ProgressShown(progress);
    // One worker for the whole job: the fonts a thread has loaded stay
    // loaded for its next step.
    QThread worker;
    QObject onWorker;
    if (thread == StepThread::Worker) {
        onWorker.moveToThread(&worker);
        worker.start();
    }
    bool more = total > 0;
    while (more) {
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            break;
        if (thread == StepThread::Worker) {
            QEventLoop running;
            QMetaObject::invokeMethod(&onWorker, [&] {
                more = step();
                QMetaObject::invokeMethod(&running, &QEventLoop::quit, Qt::QueuedConnection);
            });
            running.exec();
        } else {
            more = step();
        }
        show();
    }
    worker.quit();
    worker.wait();
    progress.hide();
    return !more;
}

} // namespace porchlit
