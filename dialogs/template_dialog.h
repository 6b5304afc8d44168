#pragma once

#include <QDialog>
#include <QPointF>
#include <QRect>

#include <cstddef>
#include <vector>

#include "resources/dialog_templates.h"

class QCheckBox;
class QPushButton;
class QStyle;

namespace porchlit {

class Prompts;

// Base units of a font: its average character width (over the 52 letters)
// and its height. A dialog unit is a quarter of the one across and an
// eighth of the other.
QPointF DialogBaseUnits(const QFont& font);

// A dialog built from a template. Controls sit where the template puts
// them, scaled by the dialog font; tab order is resource order; statics
// with a mnemonic lead to the control after them.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(QWidget* parent, const DialogTemplate& dialogTemplate);

    const DialogTemplate& Template() const { return Tpl; }

    // The control with an id (the first one for static ids); nullptr if none.
    QWidget* Control(int id) const;
    template <class W> W* ControlAs(int id) const { return qobject_cast<W*>(Control(id)); }
    // Every control in resource order, alongside its template entry.
    const std::vector<QWidget*>& Controls() const { return Widgets; }

    // The base units the dialog is laid out in: four dialog units across,
    // eight down. They are the font's own unless a label would not fit its
    // box; then the whole dialog grows evenly until every label fits.
    QPointF BaseUnits() const { return Base; }
    QRect MapDialogRect(int x, int y, int width, int height) const;

    // Fills the controls, shows the dialog through the prompts and returns
    // IDOK (1) or IDCANCEL (2). OK first writes the controls back.
    int Execute(Prompts& prompts);

protected:
    virtual void SetupWindow() {} // after the controls are filled, before the dialog shows
    virtual void TransferIn() {}  // record -> controls
    virtual void TransferOut() {} // controls -> record
    virtual void CmOk();

private:
    // The controls in resource order, then their mnemonics and tab order.
    void Build();
    QWidget* MakeControl(const DialogControl& control);
    QCheckBox* MakeCheckBox(const DialogControl& control, const QString& text);
    QPushButton* MakeButton(const DialogControl& control, const QString& text);
    void LeadMnemonicsOn();
    void ChainTabOrder();
    void Layout();
    QPointF FittedBaseUnits() const;

    const DialogTemplate& Tpl;
    std::vector<QWidget*> Widgets;
    QPointF Base;
    QStyle* CheckStyle = nullptr;
};

} // namespace porchlit
