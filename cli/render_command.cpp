#include "cli/render_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <filesystem>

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

} // namespace

int RunRender(const RenderOptions& options) {
    std::filesystem::path iniPath = options.IniPath.isEmpty() ? SettingsPath() : ToPath(options.IniPath);
    FlyerRecord settings;
    ReadSettings(settings, iniPath);
    OwnerInfo owner = ReadOwner(iniPath);
    if (options.OwnerName)
        owner.Name = *options.OwnerName;
    if (options.OwnerCompany)
        owner.Company = *options.OwnerCompany;
    FlyerOwner flyerOwner{owner.Name, owner.Company};

    if (!options.ToSheetPath.isEmpty())
        return RunToSheet(options, settings);

    int exitCode = 0;
    std::vector<RunFlyer> flyers;
    if (!options.DataPath.isEmpty()) {
        RunFlyer base{QJsonValue(), QString(), settings, DocumentState()};
        if (!options.Documents.isEmpty() && !LoadFlyer(options.Documents.constFirst(), settings, base))
            return 1;
        switch (ListingFlyers(options.DataPath, base.Record, flyers)) {
        case ListingStatus::Ok:
            break;
        case ListingStatus::BadRows:
            exitCode = 1;
            break;
        case ListingStatus::BadHeader:
            return 2;
        case ListingStatus::NoListings:
            return 1;
        }
    } else if (options.Documents.isEmpty()) {
        flyers.push_back({QJsonValue(), QString(), settings, DocumentState()});
    } else {
        for (const QString& document : options.Documents) {
            RunFlyer flyer;
            if (LoadFlyer(document, settings, flyer))
                flyers.push_back(std::move(flyer));
            else
                exitCode = 1;
        }
    }

    if (!options.OutputDir.isEmpty() && !QDir().mkpath(options.OutputDir)) {
        Complain(options.OutputDir, "Cannot create the directory!");
        return 1;
    }
    auto tell = [&](const QString& path, const WriteResult& result) {
        if (!result) {
            Complain(path, result.Message());
            exitCode = 1;
        }
    };
    QSet<QString> rendered;        // outputs of this run, so two flyers never share one file
    std::vector<PageExport> pages; // rendered together at the end, on every core
    std::vector<FlyerRecord> combined;

    for (RunFlyer& flyer : flyers) {
        const FlyerRecord& record = flyer.Record;
        if (options.WritesJson()) {
            QJsonObject line{{QStringLiteral("document"), flyer.Label}};
            if (options.Dump)
                line.insert(QStringLiteral("record"), RecordToJson(record));
            if (options.Analysis)
                line.insert(QStringLiteral("analysis"), AnalysisToJson(AnalyseLoans(record)));
            if (options.Sections)
                line.insert(QStringLiteral("sections"), SectionsToJson(MeasureSections(record, flyerOwner)));
            WriteJsonLine(line);
        }

        if (!options.OutputPath.isEmpty())
            pages.push_back({options.OutputPath, options.OutputPathFormat, record});
        if (!options.CombinePath.isEmpty())
            combined.push_back(record);
        if (!options.OutputDir.isEmpty() && !flyer.OutName.isEmpty()) {
            QString suffix = options.DirFormat == PageFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
            QString out = QDir(options.OutputDir).filePath(flyer.OutName + suffix);
            QString key = QFileInfo(out).absoluteFilePath();
            if (QFileInfo(out).isSymLink()) {
                // A link in the folder could carry a flyer anywhere; the
                // folder is the one place --output-dir writes.
                Complain(flyer.Label.toString(),
                         "Not rendered: " + out.toLocal8Bit().toStdString() + " is a symbolic link");
                exitCode = 1;
            } else if (rendered.contains(key)) {
                Complain(flyer.Label.toString(),
                         "Not rendered: another flyer of this run already went to " + out.toLocal8Bit().toStdString());
                exitCode = 1;
            } else {
                rendered.insert(key);
                pages.push_back({out, options.DirFormat, record});
            }
        }
        if (!options.SavePath.isEmpty())
            tell(options.SavePath, WriteDocument(ToPath(options.SavePath), record, flyer.State));
        if (!options.SaveIniPath.isEmpty())
            tell(options.SaveIniPath, WriteSettings(record, ToPath(options.SaveIniPath)));
    }
    std::fflush(stdout);
    std::vector<WriteResult> written = ExportPages(pages, options.Dpi, flyerOwner);
    for (std::size_t i = 0; i < pages.size(); ++i)
        tell(pages[i].Path, written[i]);
    if (!options.CombinePath.isEmpty())
        tell(options.CombinePath, combined.empty() ? WriteResult::Refused(NoFlyerReason)
                                                   : ExportCombinedPdf(options.CombinePath, combined, flyerOwner));
    std::fflush(stdout);
    return exitCode;
}

} // namespace porchlit
