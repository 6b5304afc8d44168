#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace porchlit {

// Splits a PDF into one file per page, each a complete PDF of its own that
// carries the fonts the source embedded (already subset) and its own title;
// Creator and Producer are kept. Empty when the source cannot be read or
// the page count differs from the number of titles.
std::vector<QByteArray> SplitPdfPages(const QByteArray& pdf, const std::vector<QString>& titles);

} // namespace porchlit
