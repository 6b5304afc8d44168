#include "render/page_batch.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "render/page_mapping.h"
#include "render/pdf_pages.h"
#include "render/write_queue.h"

namespace porchlit {
namespace {

constexpr std::string_view PagesNotMadeReason = "the pages could not be made";

// Neighbouring PDFs drawn as one document: each run embeds its fonts once
// (about 12 ms), so runs are as long as the workers allow. A run never
// grows past MaxPdfRun, so that a large batch is cut into several rounds of
// one run a worker and none waits long for the last.
constexpr std::size_t MinPdfRun = 4;
constexpr std::size_t MaxPdfRun = 128;

// Threads that only write files: each spends its time waiting for the disk
// to confirm a file, so two a core keep the disk busy; more only wait for
// the same disk.
constexpr std::size_t WritersPerCpu = 2;
constexpr std::size_t MaxWriterThreads = 16;

std::size_t RunLength(std::size_t pdfs, std::size_t workers) {
    std::size_t perRound = workers * MaxPdfRun;
    std::size_t rounds = std::max<std::size_t>(1, (pdfs + perRound - 1) / perRound);
    std::size_t runs = workers * rounds;
    return std::clamp<std::size_t>((pdfs + runs - 1) / runs, MinPdfRun, MaxPdfRun);
}

// A part of the batch one thread does at a time: one PNG, or a run of PDFs.
struct Job {
    std::size_t First = 0;
    std::size_t Count = 0;
};

std::vector<Job> Jobs(const std::vector<PageExport>& pages, std::size_t workers) {
    std::size_t pdfs =
        std::count_if(pages.begin(), pages.end(), [](const PageExport& p) { return p.Format == PageFormat::Pdf; });
    std::size_t run = RunLength(pdfs, std::max<std::size_t>(workers, 1));
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t n = 1;
        if (pages[i].Format == PageFormat::Pdf)
            while (n < run && i + n < pages.size() && pages[i + n].Format == PageFormat::Pdf)
                ++n;
        jobs.push_back({i, n});
        i += n;
    }
    return jobs;
}

void ExportPdfRun(const std::vector<PageExport>& pages, Job job, FlyerOwner owner, std::vector<WriteResult>& done,
                  WriteQueue& writes) {
    std::vector<const FlyerRecord*> records;
    std::vector<QString> titles;
    for (std::size_t i = job.First; i < job.First + job.Count; ++i) {
        records.push_back(&pages[i].Record);
        titles.push_back(PdfTitle(pages[i].Record));
    }
    // The run is drawn once as pages of one document; each page is then
    // written out as a file of its own that shares the run's fonts.
    std::optional<MadePdf> run;
    if (job.Count > 1) {
        QByteArray drawn = RenderPdfPages(records, owner, QString());
        run = MadePdf::Read(drawn.toStdString());
        if (run && run->PageCount() != job.Count)
            run.reset();
    }
    for (std::size_t k = 0; k < job.Count; ++k) {
        std::size_t i = job.First + k;
        QByteArray bytes;
        if (run) {
            std::string file = run->OnePageFile(k, std::u16string_view(reinterpret_cast<const char16_t*>(titles[k].utf16()), std::size_t(titles[k].size())));
            bytes = QByteArray(file.data(), qsizetype(file.size()));
        } else if (!(done[i] = MakePdf(pages[i].Record, owner, bytes))) { // a run that could not be read is made one by one
            continue;
        }
        writes.Push(i, pages[i].Path, std::move(bytes));
    }
}

} // namespace

std::size_t UsableCpus() {
    // The CPUs this process may run on (taskset, a container's share), not
    // those of the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::size_t(std::max(1, QThread::idealThreadCount()));
}

QByteArray RenderPdfPages(const std::vector<const FlyerRecord*>& records, FlyerOwner owner, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        SetUpFlyerPdf(writer, title);
        QPainter painter(&writer);
        if (!painter.isActive())
            return {};
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0 && !writer.newPage())
                return {};
            painter.save();
            ApplyPageMapping(painter, PagedDeviceMapping(writer));
            RenderFlyer(painter, *records[i], owner);
            painter.restore();
        }
    }
    return bytes;
}

WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner) {
    std::vector<const FlyerRecord*> pointers;
    for (const FlyerRecord& record : records)
        pointers.push_back(&record);
    QByteArray bytes = RenderPdfPages(pointers, owner, QString::fromLatin1(CombinedPdfTitle));
    if (bytes.isEmpty())
        return WriteResult::Refused(PagesNotMadeReason);
    return ReplaceFileWith(path, bytes);
}

std::vector<WriteResult> ExportPages(const std::vector<PageExport>& pages, int dpi, FlyerOwner owner, int threads) {
    // Painting text off the main thread is safe: every thread keeps its own
    // font cache.
    std::size_t workers = threads > 0 ? std::size_t(threads) : UsableCpus();
    bool anyPng =
        std::any_of(pages.begin(), pages.end(), [](const PageExport& p) { return p.Format == PageFormat::Png; });
    if (anyPng) {
        QSize size = PagePixelSize(std::clamp(dpi, MinDpi, MaxDpi));
        constexpr double MemoryBudget = 1024.0 * 1024 * 1024;
        workers = std::min(workers,
                           std::max<std::size_t>(1, std::size_t(MemoryBudget / (4.0 * size.width() * size.height()))));
    }
    std::vector<Job> jobs = Jobs(pages, workers);
    workers = std::min(workers, jobs.size());

    std::vector<WriteResult> done(pages.size());
    {
        WriteQueue writes(done, std::min({MaxWriterThreads, WritersPerCpu * UsableCpus(), pages.size()}));
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) {
                std::size_t i = jobs[j].First;
                if (pages[i].Format == PageFormat::Pdf) {
                    ExportPdfRun(pages, jobs[j], owner, done, writes);
                    continue;
                }
                QByteArray bytes;
                if ((done[i] = MakePng(dpi, pages[i].Record, owner, bytes)))
                    writes.Push(i, pages[i].Path, std::move(bytes));
            }
        };
        if (workers <= 1) {
            work();
        } else {
            std::vector<std::unique_ptr<QThread>> pool;
            for (std::size_t t = 0; t < workers; ++t) {
                pool.emplace_back(QThread::create(work));
                pool.back()->start();
            }
            for (auto& thread : pool)
                thread->wait();
        }
    } // every file is written
    return done;
}

} // namespace porchlit
