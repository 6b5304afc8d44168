#pragma once

#include <QPoint>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace porchlit {

// One dropped file: its own copy of the path (in the file system's bytes),
// where it was dropped, in the receiving window's coordinates, and whether
// that point lies in the window's client area. Only the path is used; the
// point and the flag are kept for the record.
struct TFileDrop {
    TFileDrop(std::string_view path, QPoint point, bool inClient)
        : FilePath(path), DropPoint(point), DroppedInClient(inClient) {}

    std::string FilePath;
    QPoint DropPoint;
    bool DroppedInClient = false;
};

// The files of one drop, in the order the desktop listed them.
using FileDropList = std::vector<TFileDrop>;

// The local files a drag carries, in its order; anything that is not a
// local file (web addresses, text) is left out.
QStringList DroppedFiles(const QMimeData* data);

// The drop list for these files, all dropped at one point.
FileDropList MakeDropList(const QStringList& files, QPoint point, bool inClient);

// Opens every dropped file, first to last, through `openDocument` (the
// Client's open routine, which tells the user itself why a file would not
// open). Without an open routine nothing is opened.
void OpenDroppedFiles(const FileDropList& drops, const std::function<void(const std::string&)>& openDocument);

} // namespace porchlit
