#include "cli/render_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "analysis/loan_analysis.h"
#include "cli/flyer_json.h"
#include "cli/run_flyers.h"
#include "cli/to_sheet.h"
#include "flyer/document.h"
#include "flyer/settings.h"
#include "render/flyer_page.h"
#include "render/page_batch.h"

namespace porchlit {
namespace {

void WriteJsonLine(const QJsonObject& line) {
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Why --combine wrote nothing.
constexpr std::string_view NoFlyerReason = "not written: the run has no flyer";

// The settings and the banker line the run starts from.
struct RunStart {
    FlyerRecord Settings;
    OwnerInfo Owner;
};

RunStart ReadRunStart(const RenderOptions& options) {
    std::filesystem::path iniPath = options.IniPath.isEmpty() ? SettingsPath() : ToPath(options.IniPath);
    RunStart start;
    ReadSettings(start.Settings, iniPath);
    start.Owner = ReadOwner(iniPath);
    if (options.OwnerName)
        start.Owner.Name = *options.OwnerName;
    if (options.OwnerCompany)
        start.Owner.Company = *options.OwnerCompany;
    return start;
}

enum class ReadStatus {
    Ok,
    BadInput,  // a document or row could not be read: the others are there
    Nothing,   // the sheet's base document cannot be read, or it has no row: nothing is done
    BadHeader, // a usage error: no flyer at all
};

// Hands every flyer of the run to take, in order, as it is read.
ReadStatus ReadFlyers(const RenderOptions& options, const FlyerRecord& settings, const std::function<void(RunFlyer&)>& take) {
    if (!options.DataPath.isEmpty()) {
        RunFlyer base{QJsonValue(), QString(), settings, DocumentState()};
        if (!options.Documents.isEmpty() && !LoadFlyer(options.Documents.constFirst(), settings, base))
            return ReadStatus::Nothing;
        switch (ListingFlyers(options.DataPath, base.Record, take)) {
        case ListingStatus::Ok:
            return ReadStatus::Ok;
        case ListingStatus::BadRows:
            return ReadStatus::BadInput;
        case ListingStatus::BadHeader:
            return ReadStatus::BadHeader;
        case ListingStatus::NoListings:
            return ReadStatus::Nothing;
        }
    }
    if (options.Documents.isEmpty()) {
        RunFlyer flyer{QJsonValue(), QString(), settings, DocumentState()};
        take(flyer);
        return ReadStatus::Ok;
    }
    ReadStatus status = ReadStatus::Ok;
    for (const QString& document : options.Documents) {
        RunFlyer flyer;
        if (LoadFlyer(document, settings, flyer))
            take(flyer);
        else
            status = ReadStatus::BadInput;
    }
    return status;
}

// What one run does with each flyer, as it comes: its JSON line, its
// files, its saves.
class FlyerRun {
public:
    FlyerRun(const RenderOptions& options, const RunStart& start)
        : Options(options), Owner{start.Owner.Name, start.Owner.Company},
          Pages(options.Dpi, Owner, options.OutputPathFormat == PageFormat::Png || options.DirFormat == PageFormat::Png,
                [this](const QString& path, const WriteResult& result) { Tell(path, result); }) {}

    // The output folder is made before the first flyer needs it (and for a
    // run without one); false when it cannot be.
    bool MakeOutputDir() {
        if (!DirChecked) {
            DirChecked = true;
            DirMade = Options.OutputDir.isEmpty() || QDir().mkpath(Options.OutputDir);
        }
        return DirMade;
    }

    void Take(RunFlyer& flyer) {
        if (!MakeOutputDir())
            return; // the rows are still read, for their messages
        if (Options.WritesJson())
            WriteJson(flyer);
        QueueFiles(flyer);
        Save(flyer);
    }

    // The exit code; every file is written and told.
    int Finish() {
        if (!MakeOutputDir()) {
            Complain(Options.OutputDir, "Cannot create the directory!");
            return 1;
        }
        std::fflush(stdout);
        Pages.Finish();
        if (!Options.CombinePath.isEmpty() && !AnyCombined)
            Tell(Options.CombinePath, WriteResult::Refused(NoFlyerReason));
        std::fflush(stdout);
        return ExitCode;
    }

private:
    void Tell(const QString& path, const WriteResult& result) {
        if (!result) {
            Complain(path, result.Message());
            ExitCode = 1;
        }
    }

    void WriteJson(const RunFlyer& flyer) {
        QJsonObject line{{QStringLiteral("document"), flyer.Label}};
        if (Options.Dump)
            line.insert(QStringLiteral("record"), RecordToJson(flyer.Record));
        if (Options.Analysis)
            line.insert(QStringLiteral("analysis"), AnalysisToJson(AnalyseLoans(flyer.Record)));
        if (Options.Sections)
            line.insert(QStringLiteral("sections"), SectionsToJson(MeasureSections(flyer.Record, Owner)));
        WriteJsonLine(line);
    }

    void QueueFiles(const RunFlyer& flyer) {
        if (!Options.OutputPath.isEmpty())
            Pages.Add({Options.OutputPath, Options.OutputPathFormat, flyer.Record});
        if (!Options.CombinePath.isEmpty()) {
            Pages.AddCombined(Options.CombinePath, flyer.Record);
            AnyCombined = true;
        }
        if (!Options.OutputDir.isEmpty() && !flyer.OutName.isEmpty())
            QueueDirFile(flyer);
    }

    void QueueDirFile(const RunFlyer& flyer) {
        QString suffix = Options.DirFormat == PageFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
        QString out = QDir(Options.OutputDir).filePath(flyer.OutName + suffix);
        QString key = QFileInfo(out).absoluteFilePath();
        if (QFileInfo(out).isSymLink()) {
            // A link in the folder could carry a flyer anywhere; the folder
            // is the one place --output-dir writes.
            Complain(flyer.Label.toString(), "Not rendered: " + out.toLocal8Bit().toStdString() + " is a symbolic link");
            ExitCode = 1;
        } else if (Rendered.contains(key)) {
            Complain(flyer.Label.toString(),
                     "Not rendered: another flyer of this run already went to " + out.toLocal8Bit().toStdString());
            ExitCode = 1;
        } else {
            // A sheet's rows already have names of their own (the reader
            // refuses a Name given twice): only documents are remembered,
            // so that a sheet of any length holds no list of them.
            if (Options.DataPath.isEmpty())
                Rendered.insert(key);
            Pages.Add({out, Options.DirFormat, flyer.Record});
        }
    }

    void Save(RunFlyer& flyer) {
        if (!Options.SavePath.isEmpty())
            Tell(Options.SavePath, WriteDocument(ToPath(Options.SavePath), flyer.Record, flyer.State));
        if (!Options.SaveIniPath.isEmpty())
            Tell(Options.SaveIniPath, WriteSettings(flyer.Record, ToPath(Options.SaveIniPath)));
    }

    const RenderOptions& Options;
    FlyerOwner Owner;
    PageStream Pages;
    QSet<QString> Rendered; // outputs of this run, so two flyers never share one file
    bool AnyCombined = false;
    bool DirChecked = false, DirMade = false;
    int ExitCode = 0;
};

} // namespace

int RunRender(const RenderOptions& options) {
    const RunStart start = ReadRunStart(options);
    if (!options.ToSheetPath.isEmpty())
        return RunToSheet(options, start.Settings);
    FlyerRun run(options, start);
    switch (ReadFlyers(options, start.Settings, [&](RunFlyer& flyer) { run.Take(flyer); })) {
    case ReadStatus::Ok:
        return run.Finish();
    case ReadStatus::BadInput:
        return std::max(1, run.Finish());
    case ReadStatus::Nothing:
        return 1;
    case ReadStatus::BadHeader:
        return 2;
    }
    return 1;
}

} // namespace porchlit
