#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace porchlit {

// More Windows: every document window by its caption, the active one
// selected; OK (or a double click) chooses the selected one.
class WindowListDialog final : public QDialog {
    Q_OBJECT
public:
    WindowListDialog(QWidget* parent, const QStringList& captions, int active);

    QListWidget* List() const { return Windows; }
    // The window chosen, by its place in the list; -1 for none.
    int Chosen() const;

private:
    QListWidget* Windows;
};

} // namespace porchlit
