#pragma once

#include <QByteArray>
#include <QImage>

namespace porchlit {

// The image as PNG bytes, grey (from Format_Grayscale8) or RGB (from
// Format_RGB32), tuned for speed over size: no row filters and run-length
// deflate, which on a mostly white page costs a few per cent in size and
// saves two thirds of the time of the default search. Empty when the image
// has another format or the bytes cannot be made.
QByteArray EncodePng(const QImage& image);

} // namespace porchlit
