#include "shell/client_windows.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QStyle>

#include <algorithm>
#include <vector>

#include "shell/app.h"
#include "shell/child.h"
#include "shell/client.h"
#include "shell/file_drop.h"
#include "shell/window_layout.h"

namespace porchlit {

// ---- the Window menu -------------------------------------------------------------

namespace {

// The windows to tile, the active one first; minimised ones stay icons.
QList<Child*> TileOrder(const Client& client) {
    QList<Child*> order;
    const QList<QMdiSubWindow*> stack = client.subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto* child = qobject_cast<Child*>(*it); child && !child->IsClosing() && !child->isMinimized())
            order << child;
    return order;
}

// The area tiles may use: all of it, less a row for icons when there are any.
QRect TileArea(const Client& client) {
    for (Child* child : client.Children())
        if (child->isMinimized())
            return ArrangeArea(client.viewport()->rect(), child->height());
    return ArrangeArea(client.viewport()->rect(), 0);
}

// The windows to lay out, in tile order, none of them maximised any more.
QList<Child*> NormalWindows(const Client& client) {
    const QList<Child*> windows = TileOrder(client);
    for (Child* child : windows)
        if (child->isMaximized())
            child->showNormal();
    return windows;
}

} // namespace

void TileWindows(Client& client, bool sideBySide) {
    const QList<Child*> windows = NormalWindows(client);
    const std::vector<QRect> cells = TileRects(TileArea(client), static_cast<int>(windows.size()), sideBySide);
    for (qsizetype i = 0; i < windows.size(); ++i)
        windows[i]->setGeometry(cells[static_cast<std::size_t>(i)]);
}

void CascadeWindows(Client& client) {
    // Qt's own cascade shrinks each window to its size hint, too small to
    // show a page; ours keeps them large.
    const QList<Child*> windows = NormalWindows(client);
    if (windows.isEmpty())
        return;
    const int step = std::max(16, client.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()));
    const std::vector<QRect> rects = CascadeRects(TileArea(client), static_cast<int>(windows.size()), step);
    // Placed and raised from the back, so that the active one ends on top.
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        windows[i]->setGeometry(rects[static_cast<std::size_t>(i)]);
        windows[i]->raise();
    }
    client.setActiveSubWindow(windows.front());
}

void ArrangeIcons(Client& client) {
    QList<Child*> icons;
    std::vector<QSize> sizes;
    for (Child* child : client.Children())
        if (child->isMinimized()) {
            icons << child;
            sizes.push_back(child->size());
        }
    const std::vector<QPoint> places = IconPositions(client.viewport()->rect(), sizes);
    for (qsizetype i = 0; i < icons.size(); ++i)
        icons[i]->move(places[static_cast<std::size_t>(i)]);
}

void Client::CmTileVertical() {
    TileWindows(*this, true);
}
void Client::CmTileHorizontal() {
    TileWindows(*this, false);
}
void Client::CmCascade() {
    CascadeWindows(*this);
}
void Client::CmArrangeIcons() {
    ArrangeIcons(*this);
}

bool Client::CanCloseAll() {
    for (Child* child : Children())
        if (!child->CanClose())
            return false;
    return true;
}

void Client::CmCloseAll() {
    const QList<Child*> children = Children();
    for (Child* child : children)
        if (!child->CanClose())
            return;
    for (Child* child : children)
        child->CloseApproved();
}

// ---- drops -------------------------------------------------------------------------

void Client::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Client::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Client::dropEvent(QDropEvent* event) {
    // Drops here go on to the frame's handler, as if dropped there.
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    QWidget* frame = window();
    const QPoint point = viewport()->mapTo(frame, event->position().toPoint());
    Application.DropFiles(files, point, frame->rect().contains(point));
}

} // namespace porchlit
