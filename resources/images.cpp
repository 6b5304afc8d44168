#include "resources/images.h"

#include <QFile>

namespace porchlit {

QString BitmapPath(int id) {
    if (id == LogoBitmapId)
        return QStringLiteral(":/porchlit/images/logo30.png");
    return QStringLiteral(":/porchlit/images/%1.png").arg(id);
}

QString IconPath(int id) {
    return QStringLiteral(":/porchlit/images/icon%1.png").arg(id);
}

QString ApplicationIconPath() {
    return QStringLiteral(":/porchlit/images/porchlit.png");
}

QImage LoadBitmap(int id) {
    return QImage(BitmapPath(id));
}

QIcon LoadIcon(int id) {
    const QString path = IconPath(id);
    if (!QFile::exists(path))
        return {};
    QIcon icon(path);
    if (id == FrameIconId)
        icon.addFile(ApplicationIconPath());
    return icon;
}

} // namespace porchlit
