/*
 * Maps picture ids to Qt resource paths and decodes the PNGs behind them into images and icons.
 * LoadBitmap and AddPng read through ReadPng, which looks in a mutex-guarded map first and decodes
 * on a miss. A PngsAhead fills that map from its own thread and empties it on destruction, so it
 * changes how soon a picture is ready, not which picture comes back. A file that can't be read
 * yields a null image, which the icon builders skip.
 */
#include "resources/images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPixmap>

#include <mutex>
#include <system_error>

namespace porchlit {
namespace {

// The pictures read ahead, by path, while a PngsAhead lives.
struct ReadAhead {
    std::mutex Mutex;
    QHash<QString, QImage> Images;
};

// A function-local static is initialised once even when two threads arrive together, so either the
// reading thread or ReadPng may be the first to call this.
ReadAhead& Ahead() {
    static ReadAhead ahead;
    return ahead;
}

QImage DecodePng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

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

QString HighDensityPath(const QString& path) {
    QString dense = path;
    return dense.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
}

QImage ReadPng(const QString& path) {
    {
        ReadAhead& ahead = Ahead();
        // The lock covers the lookup and the copy of the found image, so the result outlives a
        // later clear of the map. A miss is decoded after the lock is released.
        std::lock_guard lock(ahead.Mutex);
        if (auto read = ahead.Images.constFind(path); read != ahead.Images.cend())
            return *read;
    }
    return DecodePng(path);
}

PngsAhead::PngsAhead() {
    try {
        Thread = std::thread([] {
            const QString folder = QFileInfo(BitmapPath(LogoBitmapId)).path();
            const QString logo = BitmapPath(LogoBitmapId);
            const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
            for (const QString& name : names) {
                const QString path = folder + QLatin1Char('/') + name;
                if (path == logo || path == HighDensityPath(logo))
                    continue;
                // Decoded before locking, so that ReadPng never waits for a whole picture to be
                // read.
                QImage image = DecodePng(path);
                ReadAhead& ahead = Ahead();
                std::lock_guard lock(ahead.Mutex);
                ahead.Images.insert(path, std::move(image));
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: each picture is read when it is shown.
    }
}

PngsAhead::~PngsAhead() {
    // The join has to come first: a thread still running could insert after the clear, and
    // destroying a joinable std::thread ends the program.
    Wait();
    ReadAhead& ahead = Ahead();
    std::lock_guard lock(ahead.Mutex);
    ahead.Images.clear();
}

void PngsAhead::Wait() {
    // False when the thread never started or was already joined, so the destructor can call this
    // again after an explicit Wait.
    if (Thread.joinable())
        Thread.join();
}

void AddPng(QIcon& icon, const QString& path) {
    QImage image = ReadPng(path);
    if (!image.isNull())
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
}

QImage LoadBitmap(int id, qreal devicePixelRatio) {
    if (devicePixelRatio > 1) {
        QImage dense = ReadPng(HighDensityPath(BitmapPath(id)));
        if (!dense.isNull()) {
            // The file has twice the pixels whatever ratio was asked for: at 1.5 the image is
            // still marked 2.
            dense.setDevicePixelRatio(2);
            return dense;
        }
    }
    return ReadPng(BitmapPath(id));
}

QIcon LoadIcon(int id) {
    const QString path = IconPath(id);
    if (!QFile::exists(path))
        return {};
    QIcon icon;
    AddPng(icon, path);
    AddPng(icon, HighDensityPath(path));
    if (id == FrameIconId)
        AddPng(icon, ApplicationIconPath());
    return icon;
}

QIcon FrameIcon() {
    const QIcon application = QGuiApplication::windowIcon();
    return application.isNull() ? LoadIcon(FrameIconId) : application;
}

QImage DisabledGlyph(const QImage& glyph) {
    // Format_ARGB32 gives one unpremultiplied QRgb per pixel, which the cast below relies on.
    QImage grey = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Dark becomes mid grey, light becomes near white: the glyph
            // stays readable but plainly off.
            const int g = 128 + qGray(line[x]) / 2;
            // g runs from 128 for black to 128 + 127 = 255 for white, so it always fits a channel.
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    grey.setDevicePixelRatio(glyph.devicePixelRatio());
    return grey;
}

QIcon LoadGlyphIcon(int command) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        const QImage glyph = LoadBitmap(command, ratio);
        if (glyph.isNull())
            continue;
        icon.addPixmap(QPixmap::fromImage(glyph), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(DisabledGlyph(glyph)), QIcon::Disabled);
    }
    return icon;
}

} // namespace porchlit
