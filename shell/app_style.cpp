/*
 * Serves three of Qt's standard icons from PNG files and leaves the other requests to the base
 * style. standardIcon first asks ReadsStylePictures whether the base style is one of the two it
 * covers, then builds the wanted icon on its first request and keeps it in a mutable member for
 * later ones. An icon that comes out null is passed over, and QProxyStyle answers instead.
 */
#include "shell/app_style.h"

#include <QStringList>

#include <initializer_list>

#include "resources/images.h"

namespace porchlit {
namespace {

// The name "toolbar-ext-h" with size 8 gives toolbar-ext-h-8.png; one icon gathers all the listed
// sizes.
QIcon CommonStyleIcon(const char* name, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes)
        AddPng(
            icon,
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(name)).arg(size));
    return icon;
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(nullptr) {}

bool AppStyle::ReadsStylePictures() const {
    const QString base = baseStyle()->name().toLower();
    return base == QLatin1String("fusion") || base == QLatin1String("windows");
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (ReadsStylePictures()) {
        // Qt's styles give the same arrows whichever way the text runs.
        if (icon == SP_ToolBarHorizontalExtensionButton) {
            // Null also covers an earlier attempt that found no picture, so it is tried again on
            // the next request.
            if (Horizontal.isNull())
                Horizontal = CommonStyleIcon("toolbar-ext-h", {8, 16, 32});
            if (!Horizontal.isNull())
                return Horizontal;
        } else if (icon == SP_ToolBarVerticalExtensionButton) {
            if (Vertical.isNull())
                Vertical = CommonStyleIcon("toolbar-ext-v", {5, 10, 20});
            if (!Vertical.isNull())
                return Vertical;
        } else if (icon == SP_TitleBarMaxButton) {
            // a document window's system menu
            if (Maximize.isNull())
                Maximize = CommonStyleIcon("titlebar-max", {16, 32, 48});
            if (!Maximize.isNull())
                return Maximize;
        }
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace porchlit
