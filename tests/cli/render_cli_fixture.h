#pragma once

// Runs porchlit-render in a temporary folder and reads what it printed.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "flyer/document.h"
#include "flyer/settings.h"

namespace porchlit {

struct Result {
    int ExitCode = -1;
    QByteArray Out, Err;
    QList<QJsonObject> Lines() const {
        QList<QJsonObject> lines;
        for (const QByteArray& line : Out.split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }
};

class RenderCli : public testing::Test {
protected:
    QTemporaryDir Dir;

    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment(); // the program's environment

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // inChild runs in the new process before the program starts (limits, signals).
    Result Run(QStringList args, std::function<void()> inChild = {}) const {
        QProcess p;
        p.setWorkingDirectory(Dir.path());
        p.setProcessEnvironment(Env);
        if (inChild)
            p.setChildProcessModifier(inChild);
        p.start(QStringLiteral(PORCHLIT_BIN_DIR "/porchlit-render"), args);
        Result r;
        if (!p.waitForFinished(60000))
            return r;
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = p.readAllStandardOutput();
        r.Err = p.readAllStandardError();
        return r;
    }

    void WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A document unlike the defaults: Windows-1252 text, a damaged loan
    // flag that reading repairs, ARM figures partly absent.
    void WriteDocumentFile(const QString& name) const {
        FlyerRecord record = BuiltinDefaults();
        SetText(record.Location, "Caf\xE9 Row \x97 North");
        SetText(record.ARMQualifyingRate, "0");
        record.IncludeFHA = 2;
        record.Fonts[SlotTitle].Color = 255;
        DocumentState state;
        ASSERT_TRUE(WriteDocument(Path(name).toStdString(), record, state));
    }

    // What the program should have made of a document: empty settings, then the file.
    FlyerRecord Expected(const QString& document) const {
        FlyerRecord record;
        ReadSettings(record, Path("none.ini").toStdString());
        DocumentState state;
        EXPECT_EQ(LoadDocument(Path(document).toStdString(), record, state), LoadResult::Ok);
        return record;
    }
};

} // namespace porchlit
