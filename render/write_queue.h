#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "flyer/write_result.h"

namespace porchlit {

// Files of a batch, handed from the threads that draw them to a few threads
// that only write them. Every file waits for the disk to confirm its bytes
// before it takes its name; that wait must not keep a core from drawing.
class WriteQueue {
public:
    // done(index, path, result): how the file pushed as index ended, on a
    // writer thread.
    using Done = std::function<void(std::size_t index, const QString& path, const WriteResult& result)>;
    WriteQueue(Done done, std::size_t writers);
    ~WriteQueue(); // waits until every file pushed is written
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Waits while too many files are pending, so a large batch on a slow
    // disk does not pile up in memory.
    void Push(std::size_t index, const QString& path, QByteArray bytes);

private:
    struct Item {
        std::size_t Index;
        QString Path;
        QByteArray Bytes;
    };

    void Write();

    Done Told;
    std::mutex Mutex;
    std::condition_variable Ready, Room;
    std::deque<Item> Items;
    bool Closed = false;
    std::vector<std::unique_ptr<QThread>> Writers;
};

} // namespace porchlit
