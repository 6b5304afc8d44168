#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <thread>

namespace porchlit {

inline constexpr int LogoBitmapId = 30;   // About box logo, 128 x 96
inline constexpr int FrameIconId = 50;    // the main window
inline constexpr int DocumentIconId = 60; // a document window
inline constexpr int ToolGlyphSize = 20;

// Resource paths of the images: tool-bar glyphs carry their command's
// number, icons and the logo their own.
QString BitmapPath(int id);
QString IconPath(int id);
QString ApplicationIconPath(); // 128 x 128, for desktop launchers

// The same picture drawn at twice the size, for screens of twice the
// density (NAME@2x.png beside NAME.png).
QString HighDensityPath(const QString& path);

// A PNG picture of ours (or of Qt's), read as PNG: null when there is no
// such file. Unlike QImage(path), it does not first ask every image plugin
// whether it knows the bytes better, which loads them all and their
// libraries.
QImage ReadPng(const QString& path);
// Reads the pictures a window shows as soon as it opens (the icons and the
// tool-bar glyphs, not the About box's logo) on a thread of its own, for
// ReadPng to find already decoded while this lives. Made before the
// application object, whose making mostly waits on the display server.
// Wait before the first window is built; a picture asked for sooner is
// read again.
class PngsAhead {
public:
    PngsAhead();
    ~PngsAhead();
    PngsAhead(const PngsAhead&) = delete;
    PngsAhead& operator=(const PngsAhead&) = delete;

    // Until every picture is read.
    void Wait();

private:
    std::thread Thread;
};

// The PNG picture at path, read so, added to the icon; nothing when there
// is no such file.
void AddPng(QIcon& icon, const QString& path);

// Null when there is no such resource. For a device pixel ratio above 1
// the 2x drawing, with that ratio set, so it paints at the 1x size.
QImage LoadBitmap(int id, qreal devicePixelRatio = 1);
// Both drawings; Qt takes the one the screen needs.
QIcon LoadIcon(int id);
// The main window's icon: the application's own once main() has set it
// (read once for every window), else read now.
QIcon FrameIcon();
// A tool-bar glyph at 1x and 2x, with its disabled look made from it.
QIcon LoadGlyphIcon(int command);
// A glyph as a disabled button shows it: every pixel grey and light, its
// shape kept.
QImage DisabledGlyph(const QImage& glyph);

} // namespace porchlit
