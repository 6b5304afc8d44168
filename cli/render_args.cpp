#include "cli/render_command.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "flyer/settings.h"
#include "render/ansi_text.h"

namespace porchlit {
namespace {

std::optional<PageFormat> FormatOfName(const QString& name) {
    QString suffix = name.toLower();
    if (suffix == QLatin1String("pdf"))
        return PageFormat::Pdf;
    if (suffix == QLatin1String("png"))
        return PageFormat::Png;
    return std::nullopt;
}

// Command-line text to the record's encoding; a character the flyer cannot
// hold is refused rather than dropped.
bool OwnerText(const QString& value, std::size_t maxLength, const QString& option, std::optional<std::string>& out,
               QString& error) {
    AnsiConversion ansi = ToAnsi(value);
    if (!ansi.Ok) {
        error = QStringLiteral("%1: the character U+%2 cannot be printed on a flyer")
                    .arg(option)
                    .arg(static_cast<uint>(ansi.ErrorCodePoint), 4, 16, QLatin1Char('0'));
        return false;
    }
    if (ansi.Text.size() > maxLength)
        ansi.Text.resize(maxLength);
    out = std::move(ansi.Text);
    return true;
}

} // namespace

bool RenderOptions::WritesJson() const {
    bool writesFiles = !SavePath.isEmpty() || !SaveIniPath.isEmpty() || !OutputPath.isEmpty() || !OutputDir.isEmpty() ||
                       !CombinePath.isEmpty();
    return Dump || Analysis || Sections || !writesFiles;
}

ParseResult ParseRenderArgs(const QStringList& args, RenderOptions& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads, converts and renders Porchlit flyers without a window.\n"
                       "The record starts from the settings file: --ini, else PORCHLIT.INI (installed from\n"
                       "the package in $XDG_CONFIG_HOME/porchlit/, default ~/.config/porchlit/, else beside\n"
                       "the program); each DOCUMENT is read over it. One JSON line is written per flyer\n"
                       "when --dump, --analysis or --sections asks for it, or when no file is written."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file to start from."),
                           QStringLiteral("FILE"));
    QCommandLineOption dump(QStringLiteral("dump"), QStringLiteral("Add the record, every field by its name."));
    QCommandLineOption analysis(QStringLiteral("analysis"), QStringLiteral("Add the loan comparison."));
    QCommandLineOption sections(QStringLiteral("sections"),
                                QStringLiteral("Add the ten section rectangles (page units, real fonts)."));
    QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Write the record as a document."),
                            QStringLiteral("OUT.plt"));
    QCommandLineOption saveIni(QStringLiteral("save-ini"), QStringLiteral("Store the record as the defaults in FILE."),
                               QStringLiteral("FILE"));
    QCommandLineOption ownerName(QStringLiteral("owner-name"),
                                 QStringLiteral("Name in the banker line (default: [Owner] Name)."),
                                 QStringLiteral("TEXT"));
    QCommandLineOption ownerCompany(QStringLiteral("owner-company"),
                                    QStringLiteral("Company in the banker line (default: [Owner] Company)."),
                                    QStringLiteral("TEXT"));
    QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Render the one flyer to a PDF or PNG file (by its extension)."),
                              QStringLiteral("OUT.pdf|OUT.png"));
    QCommandLineOption dpi(QStringLiteral("dpi"),
                           QStringLiteral("Resolution of PNG output, %1 to %2 (default 150).").arg(MinDpi).arg(MaxDpi),
                           QStringLiteral("N"), QStringLiteral("150"));
    QCommandLineOption outputDir(QStringLiteral("output-dir"),
                                 QStringLiteral("Render every DOCUMENT to DIR/NAME.pdf (or .png)."),
                                 QStringLiteral("DIR"));
    QCommandLineOption format(QStringLiteral("format"), QStringLiteral("File type for --output-dir (default pdf)."),
                              QStringLiteral("pdf|png"));
    QCommandLineOption data(QStringLiteral("data"),
                            QStringLiteral("Make one flyer of every row of a listing sheet (CSV, header row of field "
                                           "names and Name), over the settings and the one DOCUMENT if given."),
                            QStringLiteral("SHEET.csv"));
    QCommandLineOption combine(QStringLiteral("combine"),
                               QStringLiteral("Render every flyer of the run as one page of one PDF file."),
                               QStringLiteral("OUT.pdf"));
    parser.addOptions({ini, dump, analysis, sections, save, saveIni, ownerName, ownerCompany, output, dpi, outputDir,
                       format, data, combine});
    parser.addPositionalArgument(QStringLiteral("DOCUMENT.plt"), QStringLiteral("Flyer documents to read."),
                                 QStringLiteral("[DOCUMENT.plt ...]"));

    ParseResult result;
    // With no application object yet, Qt names the program "<executable_name>".
    result.HelpText = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("porchlit-render"));
    auto fail = [&](const QString& error) {
        result.Status = ParseStatus::UsageError;
        result.Error = error;
        return result;
    };

    if (!parser.parse(args))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        result.Status = ParseStatus::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.Status = ParseStatus::Version;
        return result;
    }

    options.IniPath = parser.value(ini);
    options.Dump = parser.isSet(dump);
    options.Analysis = parser.isSet(analysis);
    options.Sections = parser.isSet(sections);
    options.SavePath = parser.value(save);
    options.SaveIniPath = parser.value(saveIni);
    options.OutputPath = parser.value(output);
    options.OutputDir = parser.value(outputDir);
    options.DataPath = parser.value(data);
    options.CombinePath = parser.value(combine);
    options.Documents = parser.positionalArguments();

    for (const QCommandLineOption* o : {&ini, &save, &saveIni, &output, &outputDir, &data, &combine})
        if (parser.isSet(*o) && parser.value(*o).isEmpty())
            return fail(QStringLiteral("--%1 needs a file name").arg(o->names().constLast()));

    QString error;
    if (parser.isSet(ownerName) &&
        !OwnerText(parser.value(ownerName), OwnerNameMax, QStringLiteral("--owner-name"), options.OwnerName, error))
        return fail(error);
    if (parser.isSet(ownerCompany) && !OwnerText(parser.value(ownerCompany), OwnerCompanyMax,
                                                 QStringLiteral("--owner-company"), options.OwnerCompany, error))
        return fail(error);

    bool dpiOk = false;
    options.Dpi = parser.value(dpi).toInt(&dpiOk);
    if (!dpiOk || options.Dpi < MinDpi || options.Dpi > MaxDpi)
        return fail(QStringLiteral("--dpi must be a whole number from %1 to %2").arg(MinDpi).arg(MaxDpi));

    qsizetype documents = options.Documents.size();
    bool listing = !options.DataPath.isEmpty();
    if (listing) {
        if (documents > 1)
            return fail(QStringLiteral("--data takes at most one DOCUMENT, the base of every row"));
        if (!options.OutputPath.isEmpty())
            return fail(QStringLiteral("-o renders one flyer; use --output-dir or --combine with --data"));
        if (!options.SavePath.isEmpty() || !options.SaveIniPath.isEmpty())
            return fail(QStringLiteral("--save and --save-ini store one flyer; they do not go with --data"));
    }
    if (!options.CombinePath.isEmpty()) {
        if (!options.OutputPath.isEmpty() || !options.OutputDir.isEmpty())
            return fail(QStringLiteral("--combine excludes -o and --output-dir"));
        if (!listing && documents == 0)
            return fail(QStringLiteral("--combine needs --data or at least one DOCUMENT"));
    }
    if (!options.OutputPath.isEmpty()) {
        std::optional<PageFormat> f = FormatOfName(QFileInfo(options.OutputPath).suffix());
        if (!f)
            return fail(QStringLiteral("-o: the file name must end in .pdf or .png"));
        options.OutputPathFormat = *f;
        if (!options.OutputDir.isEmpty())
            return fail(QStringLiteral("-o and --output-dir exclude each other"));
        if (documents > 1)
            return fail(QStringLiteral("-o renders one flyer; use --output-dir for several"));
    }
    if (parser.isSet(format)) {
        if (options.OutputDir.isEmpty())
            return fail(QStringLiteral("--format goes with --output-dir"));
        std::optional<PageFormat> f = FormatOfName(parser.value(format));
        if (!f)
            return fail(QStringLiteral("--format must be pdf or png"));
        options.DirFormat = *f;
    }
    if (!options.OutputDir.isEmpty() && documents == 0 && !listing)
        return fail(QStringLiteral("--output-dir needs at least one DOCUMENT"));
    if (!options.SavePath.isEmpty() && documents > 1)
        return fail(QStringLiteral("--save writes one flyer; give at most one DOCUMENT"));
    if (!options.SaveIniPath.isEmpty() && documents > 1)
        return fail(QStringLiteral("--save-ini stores one flyer; give at most one DOCUMENT"));
    return result;
}

} // namespace porchlit
