#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace porchlit {

// The application's style: the platform's own, except that the pictures of
// Qt's own styles that the first window shows (the tool bar's extension
// arrows, a document window's maximize item) are read as PNG files. Qt
// reads them by asking every image plugin whether it knows the bytes,
// which loads each plugin and its libraries before the first window shows;
// the pictures are the same either way.
class AppStyle final : public QProxyStyle {
public:
    AppStyle(); // over the platform's default style

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Whether those pictures are read here: for the styles whose pictures
    // they are.
    bool ReadsStylePictures() const;

private:
    mutable QIcon Horizontal, Vertical, Maximize;
};

} // namespace porchlit
