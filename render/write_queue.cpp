#include "render/write_queue.h"

#include <algorithm>

#include "render/flyer_page.h"

namespace porchlit {
namespace {

constexpr std::size_t MaxPending = 64;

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
        Item item;
        {
            std::unique_lock lock(Mutex);
            Ready.wait(lock, [this] { return Closed || !Items.empty(); });
            if (Items.empty())
                return;
            item = std::move(Items.front());
            Items.pop_front();
        }
        Room.notify_one();
        Told(item.Index, item.Path, ReplaceFileWith(item.Path, item.Bytes));
    }
}

} // namespace porchlit
