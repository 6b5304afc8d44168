#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace porchlit {

// A tool's standard output (pdfinfo, pdffonts, pdftotext, pdftoppm); empty
// when it fails.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace porchlit
