#pragma once

#include <QDialog>
#include <QImage>

namespace porchlit {

// Dialog 500: the logo and ten yellow lines on black, and OK.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);

    static QString Line(int i);
    // Dialog units to pixels.
    static QSize DialogUnits(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Logo;
};

} // namespace porchlit
