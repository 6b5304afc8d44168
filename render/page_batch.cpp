#include "render/page_batch.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <QThreadPool>

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "flyer/atomic_file.h"
#include "render/flyer_pdf.h"
#include "render/page_mapping.h"
#include "render/pdf_pages.h"
#include "render/qt_surface.h"
#include "render/write_queue.h"

namespace porchlit {
namespace {

constexpr std::string_view PagesNotMadeReason = "the pages could not be made";

// Neighbouring PDFs drawn as one document: each run embeds its fonts once,
// so runs are as long as the workers allow. A run never grows past
// MaxPdfRun, so that a large batch is cut into several rounds of one run a
// worker and none waits long for the last.
constexpr std::size_t MinPdfRun = 4;
constexpr std::size_t MaxPdfRun = 128;
constexpr std::size_t MinTailRun = 16;

// Runs waiting for a worker: enough that none goes idle, few enough that
// memory stays flat.
constexpr std::size_t QueuedJobsPerWorker = 2;

// Threads that only write files: each spends its time waiting for the disk
// to confirm a file, so two a core keep the disk busy; more only wait for
// the same disk.
constexpr std::size_t WritersPerCpu = 2;
constexpr std::size_t MaxWriterThreads = 16;

// The next run of a combined batch's last pages, left of them still to
// cut. The runs shrink as the end nears (each a worker's share of what is
// left), so every worker's last run is short and all of them finish
// together, whichever started its share late or runs on a slower core. A
// run also costs a primer page and the embedding of its fonts, so none is
// shorter than shortest unless that is all there is.
std::size_t TailRunLength(std::size_t left, std::size_t workers, std::size_t shortest) {
    const std::size_t share = (left + workers - 1) / workers;
    const std::size_t run = std::clamp<std::size_t>(share, shortest, MaxPdfRun);
    return left <= MaxPdfRun && left - std::min(left, run) < MinPdfRun ? left : run;
}

// Every character a Windows-1252 text can show.
std::string EveryCharacter() {
    std::string all;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            all += char(c);
    return all;
}

// Draws through a surface and keeps every font the drawing selects.
class FontCollector final : public PageSurface {
public:
    struct Kept {
        std::string Face;
        FontRequest Request;
    };

    explicit FontCollector(PageSurface& inner) : Inner(inner) {}

    void SetTransparentText() override { Inner.SetTransparentText(); }
    int ColorDepth() const override { return Inner.ColorDepth(); }
    void SelectFont(const FontRequest& font) override {
        Kept kept{std::string(font.FaceName), font};
        // A PDF embeds a face once whatever its sizes: one size of each
        // face and style is enough.
        if (std::none_of(Fonts.begin(), Fonts.end(), [&](const Kept& k) {
                return k.Face == kept.Face && k.Request.Weight == font.Weight && k.Request.Italic == font.Italic;
            }))
            Fonts.push_back(std::move(kept));
        Inner.SelectFont(font);
    }
    void SetTextColor(std::uint32_t colorref) override { Inner.SetTextColor(colorref); }
    void Line(PagePoint from, PagePoint to) override { Inner.Line(from, to); }
    FontMetrics Metrics() const override { return Inner.Metrics(); }
    int MeasureText(std::string_view run) const override { return Inner.MeasureText(run); }
    void DrawRun(PagePoint baselineLeft, std::string_view run) override { Inner.DrawRun(baselineLeft, run); }
    void PushClip(const PageRect& rect) override { Inner.PushClip(rect); }
    void PopClip() override { Inner.PopClip(); }
    TextExtent MeasureLine(const FontRequest& font, std::string_view line) const override {
        return Inner.MeasureLine(font, line);
    }

    std::vector<Kept> Fonts;

private:
    PageSurface& Inner;
};

// The primer page: the flyer, then every character of each font it used.
// A PDF's fonts hold the glyphs its pages used, in the order first used;
// runs that all start with this page agree on that order for every
// character, and so have the same fonts.
void DrawPrimer(PageSurface& surface, const FlyerRecord& record, FlyerOwner owner) {
    FontCollector collector(surface);
    DrawFlyer(record, owner.Name, owner.Company, collector);
    const std::string all = EveryCharacter();
    for (FontCollector::Kept& kept : collector.Fonts) {
        kept.Request.FaceName = kept.Face;
        surface.SelectFont(kept.Request);
        surface.DrawRun({720, 1440}, all);
    }
}

// The threads that draw. They are the process's, not a batch's: Qt keeps a
// thread's font engines (made under one lock, a few milliseconds a thread)
// for the life of the thread, so the next batch, the window's next Save
// PDFs or a benchmark's next round draws at once. Idle threads end after a
// minute; the pool itself is never destroyed, so an idle thread never
// holds up the end of the process (see EndDrawingThreads).
QThreadPool& DrawingThreads() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setExpiryTimeout(60 * 1000);
        // Every worker gets a thread of its own at once: one never waits
        // for another batch's to end.
        threads->setMaxThreadCount(1024);
        return threads;
    }();
    return *pool;
}

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

} // namespace

std::size_t UsableCpus() {
    // The CPUs this process may run on (taskset, a container's share), not
    // those of the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::size_t(std::max(1, CPU_COUNT(&set)));
    return std::size_t(std::max(1, QThread::idealThreadCount()));
}

namespace {

// One PDF in memory drawn by Qt's writer, a page at a time.
class QtRunDocument {
public:
    explicit QtRunDocument(const QString& title) : Buffer(&Bytes) {
        Buffer.open(QIODevice::WriteOnly);
        Writer = std::make_unique<QPdfWriter>(&Buffer);
        SetUpFlyerPdf(*Writer, title);
        Painter = std::make_unique<QPainter>(Writer.get());
        Good = Painter->isActive();
    }

    // One more page, drawn by draw(painter) in page units; once a page
    // cannot be begun, the document is lost and nothing more is drawn.
    template <class Draw> void AddPage(Draw&& draw) {
        if (!Good || (Pages > 0 && !Writer->newPage())) {
            Good = false;
            return;
        }
        Painter->save();
        ApplyPageMapping(*Painter, PagedDeviceMapping(*Writer));
        draw(*Painter);
        Painter->restore();
        ++Pages;
    }

    // The whole document; empty when it could not be made.
    QByteArray Finish() {
        Painter.reset(); // ends the document
        Writer.reset();
        return Good ? Bytes : QByteArray();
    }

private:
    QByteArray Bytes;
    QBuffer Buffer;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QPainter> Painter;
    bool Good = false;
    std::size_t Pages = 0;
};

// The pages of a run as one PDF in memory: drawn by our own writer while it
// can draw them; from the first page it cannot, the whole run is drawn
// again by Qt's.
class RunDocument {
public:
    RunDocument(const QString& title, FlyerOwner owner, const FlyerRecord* primer = nullptr)
        : Title(title), Owner(owner), Primer(primer), Own(std::in_place, title, PdfCreator()) {
        if (Primer != nullptr)
            Draw(0);
    }

    void Add(const FlyerRecord& record) {
        Records.push_back(record);
        Draw(PageCount() - 1);
    }

    // The whole document; empty when it could not be made.
    QByteArray Finish() {
        if (Own) {
            std::string bytes = Own->Finish();
            if (!bytes.empty())
                return QByteArray(bytes.data(), qsizetype(bytes.size()));
            FallBack();
        }
        return QtDocument->Finish();
    }

private:
    std::size_t PageCount() const { return (Primer != nullptr ? 1 : 0) + Records.size(); }

    void DrawPage(PageSurface& surface, std::size_t page) const {
        if (Primer != nullptr && page == 0)
            DrawPrimer(surface, *Primer, Owner);
        else
            DrawFlyer(Records[page - (Primer != nullptr ? 1 : 0)], Owner.Name, Owner.Company, surface);
    }

    void Draw(std::size_t page) {
        FirstPageTurn turn;
        if (!Own)
            DrawThroughQt(page);
        else if (!Own->AddPage([&](PageSurface& surface) { DrawPage(surface, page); }))
            FallBack();
    }

    void DrawThroughQt(std::size_t page) {
        QtDocument->AddPage([&](QPainter& painter) {
            QtSurface surface(&painter);
            DrawPage(surface, page);
        });
    }

    void FallBack() {
        Own.reset();
        QtDocument.emplace(Title);
        for (std::size_t page = 0; page < PageCount(); ++page)
            DrawThroughQt(page);
    }

    QString Title;
    FlyerOwner Owner;
    const FlyerRecord* Primer;
    std::vector<FlyerRecord> Records; // to draw again if Qt's writer must
    std::optional<FlyerPdf> Own;
    std::optional<QtRunDocument> QtDocument;
};

} // namespace

void EndDrawingThreads() {
    (void)DrawingThreads().waitForDone(5000);
}

QByteArray RenderPdfPages(const std::vector<const FlyerRecord*>& records, FlyerOwner owner, const QString& title,
                          const FlyerRecord* primer) {
    RunDocument document(title, owner, primer);
    for (const FlyerRecord* record : records)
        document.Add(*record);
    return document.Finish();
}

struct PageStream::State : std::enable_shared_from_this<PageStream::State> {
    struct Job {
        bool Combined = false;
        bool Pull = false;                // draws from Shared until it is empty
        std::size_t First = 0;            // the combined run's number
        std::vector<std::size_t> Indexes; // of the files, in the order handed in
        std::vector<PageExport> Pages;
        std::vector<FlyerRecord> Records;
    };

    int Dpi;
    FlyerOwner Owner;
    Told Tell;
    std::size_t Workers;
    std::size_t ReadAhead;

    // Read on the caller's thread only.
    std::vector<PageExport> Pdfs;         // separate PDFs not yet cut into runs
    std::vector<std::size_t> PdfIndexes;
    std::deque<FlyerRecord> CombinedNow; // combined pages not yet cut into runs
    std::size_t NextIndex = 0, NextRunNumber = 0, NextTold = 0;
    bool Started = false;
    std::unique_ptr<WriteQueue> Writes;

    std::mutex Mutex;
    std::condition_variable JobReady, Changed;
    std::deque<Job> Jobs;
    // The batch's last PDFs, with their numbers: each pulling worker takes
    // the next one as it finishes a page.
    std::deque<std::pair<std::size_t, PageExport>> Shared;
    bool Closed = false;
    std::size_t Running = 0;
    std::map<std::size_t, std::pair<QString, WriteResult>> Results;

    // The combined file, written by whichever worker finishes the next run.
    std::mutex JoinMutex;
    QString CombinedPath;
    std::optional<FlyerRecord> Primer;
    FileReplacement Replacement;
    std::optional<WriteResult> CombinedFailure;
    std::unique_ptr<JoinedPdf> Joined;
    std::map<std::size_t, std::optional<MadePdf>> ReadyRuns;
    std::size_t NextJoined = 0;

    void Record(std::size_t index, const QString& path, const WriteResult& result) {
        {
            std::lock_guard lock(Mutex);
            Results.emplace(index, std::make_pair(path, result));
        }
        Changed.notify_all();
    }

    // Tells every result that is next in order; lock is held on entry and exit.
    void Drain(std::unique_lock<std::mutex>& lock) {
        for (auto it = Results.begin(); it != Results.end() && it->first == NextTold; it = Results.begin()) {
            auto [path, result] = std::move(it->second);
            Results.erase(it);
            ++NextTold;
            lock.unlock();
            Tell(path, result);
            lock.lock();
        }
    }

    void Start(std::size_t files) {
        if (files > 0 && !Writes)
            Writes = std::make_unique<WriteQueue>(
                [this](std::size_t index, const QString& path, const WriteResult& result) {
                    Record(index, path, result);
                },
                std::min({MaxWriterThreads, WritersPerCpu * UsableCpus(), std::max<std::size_t>(files, 1)}));
        if (!Started) {
            Started = true;
            Running = Workers;
            // Each worker holds the state until it has left it, however
            // soon the stream is done with it.
            for (std::size_t t = 0; t < Workers; ++t)
                DrawingThreads().start([self = shared_from_this()] { self->Work(); });
        }
    }

    void Submit(Job job) {
        Start(job.Pages.size());
        std::unique_lock lock(Mutex);
        for (;;) {
            Drain(lock);
            if (Jobs.size() < QueuedJobsPerWorker * Workers)
                break;
            Changed.wait(lock);
        }
        Jobs.push_back(std::move(job));
        JobReady.notify_one();
    }

    void SubmitPdfs(std::size_t count) {
        Job job;
        auto end = Pdfs.begin() + std::ptrdiff_t(count);
        job.Pages.assign(std::make_move_iterator(Pdfs.begin()), std::make_move_iterator(end));
        Pdfs.erase(Pdfs.begin(), end);
        job.Indexes.assign(PdfIndexes.begin(), PdfIndexes.begin() + std::ptrdiff_t(count));
        PdfIndexes.erase(PdfIndexes.begin(), PdfIndexes.begin() + std::ptrdiff_t(count));
        Submit(std::move(job));
    }

    void SubmitCombined(std::size_t count) {
        Job job;
        job.Combined = true;
        job.First = NextRunNumber++;
        job.Records.assign(std::make_move_iterator(CombinedNow.begin()),
                           std::make_move_iterator(CombinedNow.begin() + std::ptrdiff_t(count)));
        CombinedNow.erase(CombinedNow.begin(), CombinedNow.begin() + std::ptrdiff_t(count));
        Submit(std::move(job));
    }

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(Mutex);
                JobReady.wait(lock, [this] { return Closed || !Jobs.empty(); });
                if (Jobs.empty()) {
                    --Running;
                    Changed.notify_all();
                    return;
                }
                job = std::move(Jobs.front());
                Jobs.pop_front();
            }
            Changed.notify_all(); // room in the queue
            if (job.Pull)
                DrawSharedPdfs();
            else if (job.Combined)
                DrawCombinedRun(job);
            else if (job.Pages.front().Format == PageFormat::Png)
                DrawPng(job);
            else
                DrawPdfRun(job);
        }
    }

    void DrawPng(Job& job) {
        PageExport& page = job.Pages.front();
        QByteArray bytes;
        WriteResult made = MakePng(Dpi, page.Record, Owner, bytes);
        if (made)
            Writes->Push(job.Indexes.front(), page.Path, std::move(bytes));
        else
            Record(job.Indexes.front(), page.Path, made);
    }

    void DrawPdfRun(Job& job) {
        // The run is drawn once as pages of one document; each page is then
        // written out as a file of its own that shares the run's fonts.
        std::optional<MadePdf> run;
        if (job.Pages.size() > 1) {
            std::vector<const FlyerRecord*> records;
            for (const PageExport& page : job.Pages)
                records.push_back(&page.Record);
            run = MadePdf::Read(RenderPdfPages(records, Owner, QString()).toStdString());
        }
        WriteRun(run, job.Indexes, job.Pages);
    }

    std::optional<std::pair<std::size_t, PageExport>> TakeShared() {
        std::lock_guard lock(Mutex);
        if (Shared.empty())
            return std::nullopt;
        std::optional<std::pair<std::size_t, PageExport>> next = std::move(Shared.front());
        Shared.pop_front();
        return next;
    }

    void DrawSharedPdfs() {
        // Every worker takes the next of the batch's last PDFs as it
        // finishes a page, so that all of them finish together, however
        // long their pages take or their fonts took to load: a run cut in
        // advance could leave the others idle while the slowest ends.
        for (std::optional<std::pair<std::size_t, PageExport>> next = TakeShared(); next;) {
            std::vector<std::size_t> indexes;
            std::vector<PageExport> pages;
            RunDocument document(QString(), Owner);
            while (next) {
                document.Add(next->second.Record);
                indexes.push_back(next->first);
                pages.push_back(std::move(next->second));
                next = pages.size() < MaxPdfRun ? TakeShared() : std::nullopt;
            }
            std::optional<MadePdf> run = MadePdf::Read(document.Finish().toStdString());
            WriteRun(run, indexes, pages);
            next = TakeShared();
        }
    }

    // Each page of a run drawn as one document, written out as a file of
    // its own that shares the run's fonts; without a run that can be read
    // back, each is made one by one.
    void WriteRun(std::optional<MadePdf>& run, const std::vector<std::size_t>& indexes,
                  std::vector<PageExport>& pages) {
        if (run && run->PageCount() != pages.size())
            run.reset();
        for (std::size_t k = 0; k < pages.size(); ++k) {
            PageExport& page = pages[k];
            QByteArray bytes;
            if (run) {
                std::string file = run->OnePageFile(k, Utf16(PdfTitle(page.Record)));
                bytes = QByteArray(file.data(), qsizetype(file.size()));
            } else if (WriteResult made = MakePdf(page.Record, Owner, bytes); !made) {
                Record(indexes[k], page.Path, made);
                continue;
            }
            Writes->Push(indexes[k], page.Path, std::move(bytes));
        }
    }

    void DrawCombinedRun(Job& job) {
        std::vector<const FlyerRecord*> records;
        for (const FlyerRecord& record : job.Records)
            records.push_back(&record);
        std::optional<MadePdf> run =
            MadePdf::Read(RenderPdfPages(records, Owner, QString(), &*Primer).toStdString());
        if (run && run->PageCount() != records.size() + 1)
            run.reset();

        std::lock_guard lock(JoinMutex);
        ReadyRuns.emplace(job.First, std::move(run));
        while (!ReadyRuns.empty() && ReadyRuns.begin()->first == NextJoined) {
            std::optional<MadePdf> next = std::move(ReadyRuns.begin()->second);
            ReadyRuns.erase(ReadyRuns.begin());
            ++NextJoined;
            if (CombinedFailure)
                continue;
            if (!next)
                CombinedFailure = WriteResult::Refused(PagesNotMadeReason);
            else if (!Joined->Append(*next, 1))
                CombinedFailure = Replacement.Commit(); // says why the write failed
        }
    }

    void CutRuns(bool last) {
        if (!last) {
            while (Pdfs.size() > ReadAhead)
                SubmitPdfs(std::min(MaxPdfRun, Pdfs.size()));
            while (CombinedNow.size() > ReadAhead)
                SubmitCombined(std::min(MaxPdfRun, CombinedNow.size()));
            return;
        }
        if (Pdfs.size() > 1) {
            // The rest is known: shared among as many workers as have at
            // least a few pages each.
            const std::size_t pulling = std::min(Workers, (Pdfs.size() + MinPdfRun - 1) / MinPdfRun);
            Start(Pdfs.size());
            {
                std::lock_guard lock(Mutex);
                for (std::size_t i = 0; i < Pdfs.size(); ++i)
                    Shared.emplace_back(PdfIndexes[i], std::move(Pdfs[i]));
            }
            Pdfs.clear();
            PdfIndexes.clear();
            for (std::size_t i = 0; i < pulling; ++i) {
                Job job;
                job.Pull = true;
                Submit(std::move(job));
            }
        } else if (!Pdfs.empty()) {
            SubmitPdfs(1);
        }
        const std::size_t shortest =
            std::clamp<std::size_t>((CombinedNow.size() + Workers - 1) / Workers, MinPdfRun, MinTailRun);
        while (!CombinedNow.empty())
            SubmitCombined(TailRunLength(CombinedNow.size(), Workers, shortest));
    }
};

PageStream::PageStream(int dpi, FlyerOwner owner, bool images, Told told, int threads, std::size_t readAhead)
    : S(std::make_shared<State>()) {
    S->Dpi = dpi;
    S->ReadAhead = readAhead;
    S->Owner = owner;
    S->Tell = std::move(told);
    std::size_t workers = threads > 0 ? std::size_t(threads) : UsableCpus();
    if (images) {
        QSize size = PagePixelSize(std::clamp(dpi, MinDpi, MaxDpi));
        constexpr double MemoryBudget = 1024.0 * 1024 * 1024;
        workers = std::min(workers,
                           std::max<std::size_t>(1, std::size_t(MemoryBudget / (4.0 * size.width() * size.height()))));
    }
    S->Workers = workers;
    if (S->ReadAhead == 0)
        S->ReadAhead = 2 * MaxPdfRun * workers;
}

PageStream::~PageStream() {
    Finish();
}

void PageStream::Add(PageExport page) {
    std::size_t index = S->NextIndex++;
    if (page.Format == PageFormat::Pdf) {
        S->Pdfs.push_back(std::move(page));
        S->PdfIndexes.push_back(index);
        S->CutRuns(false);
    } else {
        State::Job job;
        job.Indexes.push_back(index);
        job.Pages.push_back(std::move(page));
        S->Submit(std::move(job));
    }
    std::unique_lock lock(S->Mutex);
    S->Drain(lock);
}

void PageStream::AddCombined(const QString& path, const FlyerRecord& record) {
    if (!S->Primer) {
        S->Primer = record;
        S->CombinedPath = path;
        S->Joined = std::make_unique<JoinedPdf>([this](std::string_view bytes) { return S->Replacement.Write(bytes); });
        if (WriteResult begun = S->Replacement.Begin(ToPath(path)); !begun)
            S->CombinedFailure = begun;
    }
    if (S->CombinedFailure)
        return; // nothing more to draw for it
    S->CombinedNow.push_back(record);
    S->CutRuns(false);
}

void PageStream::Finish() {
    if (!S)
        return;
    S->CutRuns(true);
    {
        std::unique_lock lock(S->Mutex);
        S->Closed = true;
        S->JobReady.notify_all();
        for (;;) {
            S->Drain(lock);
            if (S->Running == 0)
                break;
            S->Changed.wait(lock);
        }
    }
    S->Writes.reset(); // every file is written
    {
        std::unique_lock lock(S->Mutex);
        S->Drain(lock);
    }
    if (S->Primer) {
        // A failed write of the table is told by the commit.
        if (!S->CombinedFailure)
            (void)S->Joined->Finish(Utf16(QString::fromLatin1(CombinedPdfTitle)));
        S->Tell(S->CombinedPath, S->CombinedFailure ? *S->CombinedFailure : S->Replacement.Commit());
    }
    S.reset();
}

std::vector<WriteResult> ExportPages(const std::vector<PageExport>& pages, int dpi, FlyerOwner owner, int threads,
                                     std::size_t readAhead) {
    bool images =
        std::any_of(pages.begin(), pages.end(), [](const PageExport& p) { return p.Format == PageFormat::Png; });
    std::vector<WriteResult> done;
    PageStream stream(dpi, owner, images, [&](const QString&, const WriteResult& result) { done.push_back(result); },
                      threads, readAhead);
    for (const PageExport& page : pages)
        stream.Add(page);
    stream.Finish();
    return done;
}

WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner,
                              int threads, std::size_t readAhead) {
    if (records.empty())
        return WriteResult::Refused(PagesNotMadeReason);
    WriteResult result = WriteResult::Refused(PagesNotMadeReason);
    PageStream stream(0, owner, false, [&](const QString&, const WriteResult& told) { result = told; }, threads,
                      readAhead);
    for (const FlyerRecord& record : records)
        stream.AddCombined(path, record);
    stream.Finish();
    return result;
}

} // namespace porchlit
