#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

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

// Null when there is no such resource.
QImage LoadBitmap(int id);
QIcon LoadIcon(int id);

} // namespace porchlit
