/*
 * Builds a modal list of captions whose selected row is the answer; both OK and a double click end
 * in accept.
 */
#include "shell/window_list.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace porchlit {

WindowListDialog::WindowListDialog(QWidget* parent, const QStringList& captions, int active) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Window"));
    Windows = new QListWidget(this);
    Windows->addItems(captions);
    Windows->setCurrentRow(active);
    auto* label = new QLabel(QStringLiteral("&Select Window:"), this);
    label->setBuddy(Windows);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Windows, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Windows);
    layout->addWidget(buttons);
    resize(360, 280);
}

// Reads the list's current row, which Cancel does not reset, so a caller has to look at the
// dialog's result before using this.
int WindowListDialog::Chosen() const {
    return Windows->currentRow();
}

} // namespace porchlit
