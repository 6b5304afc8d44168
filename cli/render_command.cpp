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
#include "flyer/document.h"
#include "flyer/settings.h"
#include "render/flyer_page.h"

namespace porchlit {
namespace {

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void Complain(const QString& path, std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", path.toLocal8Bit().constData(), static_cast<int>(text.size()), text.data());
}

void WriteJsonLine(const QJsonObject& line) {
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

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

    int exitCode = 0;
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

    auto doFlyer = [&](const QString* document) {
        FlyerRecord record = settings;
        DocumentState state;
        if (document) {
            switch (LoadDocument(ToPath(*document), record, state)) {
            case LoadResult::Ok:
                break;
            case LoadResult::CannotOpen:
                Complain(*document, CannotOpenText);
                exitCode = 1;
                return;
            case LoadResult::WrongSize:
                Complain(*document, WrongSizeText);
                exitCode = 1;
                return;
            }
        }

        if (options.WritesJson()) {
            QJsonObject line{{QStringLiteral("document"), document ? QJsonValue(*document) : QJsonValue()}};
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
        if (!options.OutputDir.isEmpty() && document) {
            QString suffix = options.DirFormat == PageFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
            QString out = QDir(options.OutputDir).filePath(QFileInfo(*document).completeBaseName() + suffix);
            QString key = QFileInfo(out).absoluteFilePath();
            if (rendered.contains(key)) {
                Complain(*document, "Not rendered: another document of this run already went to " +
                                        out.toLocal8Bit().toStdString());
                exitCode = 1;
            } else {
                rendered.insert(key);
                pages.push_back({out, options.DirFormat, record});
            }
        }
        if (!options.SavePath.isEmpty())
            tell(options.SavePath, WriteDocument(ToPath(options.SavePath), record, state));
        if (!options.SaveIniPath.isEmpty())
            tell(options.SaveIniPath, WriteSettings(record, ToPath(options.SaveIniPath)));
    };

    if (options.Documents.isEmpty()) {
        doFlyer(nullptr);
    } else {
        for (const QString& document : options.Documents)
            doFlyer(&document);
    }
    std::fflush(stdout);
    std::vector<WriteResult> written = ExportPages(pages, options.Dpi, flyerOwner);
    for (std::size_t i = 0; i < pages.size(); ++i)
        tell(pages[i].Path, written[i]);
    std::fflush(stdout);
    return exitCode;
}

} // namespace porchlit
