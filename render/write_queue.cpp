#include "render/write_queue.h"

#include <QFile>

#include <algorithm>
#include <filesystem>

#include "flyer/atomic_file.h"

#include "render/flyer_page.h"

namespace porchlit {
namespace {

// Files waiting for a writer. A worker hands over a run's files all at
// once when the run ends (up to 128), so there is room for two runs: the
// worker goes on drawing while the writers wait for the disk, and a large
// batch on a slow disk still holds only a few megabytes of files.
constexpr std::size_t MaxPending = 256;
constexpr std::size_t MaxLot = 16;

} // namespace

WriteQueue::WriteQueue(Done done, std::size_t writers) : Told(std::move(done)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(writers, 1); ++i) {
        Writers.emplace_back(QThread::create([this] { Write(); }));
        Writers.back()->start();
    }
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(Mutex);
        Closed = true;
    }
    Ready.notify_all();
    for (auto& writer : Writers)
        writer->wait();
}

void WriteQueue::Push(std::size_t index, const QString& path, QByteArray bytes) {
    {
        std::unique_lock lock(Mutex);
        Room.wait(lock, [this] { return Items.size() < MaxPending; });
        Items.push_back({index, path, std::move(bytes)});
    }
    Ready.notify_one();
}

void WriteQueue::Write() {
    for (;;) {
        // Whatever is waiting goes to the disk as one lot (up to a share of
        // the queue), so that the files are synced together.
        std::vector<Item> items;
        {
            std::unique_lock lock(Mutex);
            Ready.wait(lock, [this] { return Closed || !Items.empty(); });
            if (Items.empty())
                return;
            std::size_t take = std::max<std::size_t>(1, std::min(Items.size(), MaxLot));
            for (std::size_t i = 0; i < take; ++i) {
                items.push_back(std::move(Items.front()));
                Items.pop_front();
            }
        }
        Room.notify_all();
        std::vector<BatchFile> files;
        for (const Item& item : items)
            files.push_back({ToPath(item.Path),
                             std::string_view(item.Bytes.constData(), std::size_t(item.Bytes.size())),
                             WriteResult::Success()});
        ReplaceFilesAtomically(files);
        for (std::size_t i = 0; i < items.size(); ++i)
            Told(items[i].Index, items[i].Path, files[i].Result);
    }
}

} // namespace porchlit
