/*
 * Turns the arguments of porchlit-render into a RenderOptions, or into a request for help or
 * version, or a usage error. ParseRenderArgs lets Qt split the arguments by the declared options,
 * copies the plain values over and then runs a fixed list of steps, stopping at the first that
 * reports a Problem. The Take steps convert values and store them; the Check steps only compare
 * what is already stored. File names are judged as text alone, and no file is opened here. After a
 * usage error the options may be partly filled, so the status must be looked at first.
 */
#include "cli/render_args.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <functional>

#include "flyer/settings.h"
#include "render/ansi_text.h"

namespace porchlit {
namespace {

// Serves both the suffix of a file name and the value of --format, in any letter case. An empty or
// unknown name gives nullopt, and the caller words the error for its own option.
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
        // The code is padded to at least four hex digits, so 0x3B1 is shown as U+03b1.
        error = QStringLiteral("%1: the character U+%2 cannot be printed on a flyer")
                    .arg(option)
                    .arg(static_cast<uint>(ansi.ErrorCodePoint), 4, 16, QLatin1Char('0'));
        return false;
    }
    // A text that is too long is cut, not refused, unlike a cell of a listing sheet. The record's
    // encoding has one byte per character, so the cut cannot split one.
    if (ansi.Text.size() > maxLength)
        ansi.Text.resize(maxLength);
    out = std::move(ansi.Text);
    return true;
}

// The options of porchlit-render, declared once and read after parsing.
struct RenderParser {
    // The options are members so that the later steps can ask the parser by object instead of
    // repeating names. An option with a value name, the third argument, takes a value; one without
    // it is a plain switch.
    QCommandLineParser Parser;
    QCommandLineOption Ini{QStringLiteral("ini"), QStringLiteral("Settings file to start from."),
                           QStringLiteral("FILE")};
    QCommandLineOption Dump{QStringLiteral("dump"), QStringLiteral("Add the record, every field by its name.")};
    QCommandLineOption Analysis{QStringLiteral("analysis"), QStringLiteral("Add the loan comparison.")};
    QCommandLineOption Sections{QStringLiteral("sections"),
                                QStringLiteral("Add the ten section rectangles (page units, real fonts).")};
    QCommandLineOption Save{QStringLiteral("save"), QStringLiteral("Write the record as a document."),
                            QStringLiteral("OUT.plt")};
    QCommandLineOption SaveIni{QStringLiteral("save-ini"), QStringLiteral("Store the record as the defaults in FILE."),
                               QStringLiteral("FILE")};
    QCommandLineOption OwnerName{QStringLiteral("owner-name"),
                                 QStringLiteral("Name in the banker line (default: [Owner] Name)."),
                                 QStringLiteral("TEXT")};
    QCommandLineOption OwnerCompany{QStringLiteral("owner-company"),
                                    QStringLiteral("Company in the banker line (default: [Owner] Company)."),
                                    QStringLiteral("TEXT")};
    // The long name stands last because CheckFileNamesGiven shows the last name of an option
    // behind "--".
    QCommandLineOption Output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Render the one flyer to a PDF or PNG file (by its extension)."),
                              QStringLiteral("OUT.pdf|OUT.png")};
    // The default value lets TakeDpi convert the text without asking whether the option was given.
    // It goes through the same range check, so it must stay between MinDpi and MaxDpi or every run
    // without --dpi would be refused.
    QCommandLineOption Dpi{QStringLiteral("dpi"),
                           QStringLiteral("Resolution of PNG output, %1 to %2 (default 150).").arg(MinDpi).arg(MaxDpi),
                           QStringLiteral("N"), QStringLiteral("150")};
    QCommandLineOption OutputDir{QStringLiteral("output-dir"),
                                 QStringLiteral("Render every DOCUMENT to DIR/NAME.pdf (or .png)."),
                                 QStringLiteral("DIR")};
    // No default value is set here: TakeDirFormat must be able to tell a given --format from an
    // absent one, and leaves DirFormat alone when it is absent.
    QCommandLineOption Format{QStringLiteral("format"), QStringLiteral("File type for --output-dir (default pdf)."),
                              QStringLiteral("pdf|png")};
    QCommandLineOption Data{QStringLiteral("data"),
                            QStringLiteral("Make one flyer of every row of a listing sheet (CSV, header row of field "
                                           "names and Name), over the settings and the one DOCUMENT if given."),
                            QStringLiteral("SHEET.csv")};
    QCommandLineOption Combine{QStringLiteral("combine"),
                               QStringLiteral("Render every flyer of the run as one page of one PDF file."),
                               QStringLiteral("OUT.pdf")};
    QCommandLineOption ToSheet{QStringLiteral("to-sheet"),
                               QStringLiteral("Write the DOCUMENTs as the rows of a listing sheet for --data, each "
                                              "named after its file; say what --data would read otherwise."),
                               QStringLiteral("OUT.csv")};

    RenderParser() {
        Parser.setApplicationDescription(
            QStringLiteral("Reads, converts and renders Porchlit flyers without a window.\n"
                           "The record starts from the settings file: --ini, else PORCHLIT.INI (installed from\n"
                           "the package in $XDG_CONFIG_HOME/porchlit/, default ~/.config/porchlit/, else beside\n"
                           "the program); each DOCUMENT is read over it. One JSON line is written per flyer\n"
                           "when --dump, --analysis or --sections asks for it, or when no file is written."));
        Parser.addHelpOption();
        Parser.addVersionOption();
        // The parser knows only the options in this list. One declared above but left out here
        // would be refused as unknown when a user gives it.
        Parser.addOptions({Ini, Dump, Analysis, Sections, Save, SaveIni, OwnerName, OwnerCompany, Output, Dpi,
                           OutputDir, Format, Data, Combine, ToSheet});
        Parser.addPositionalArgument(QStringLiteral("DOCUMENT.plt"), QStringLiteral("Flyer documents to read."),
                                     QStringLiteral("[DOCUMENT.plt ...]"));
    }

    QString HelpText() const {
        // With no application object yet, Qt names the program "<executable_name>".
        return Parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("porchlit-render"));
    }
};

using Problem = std::optional<QString>;

// The values as given, before any check.
void TakeValues(const RenderParser& p, RenderOptions& options) {
    // An absent option yields an empty string, and the later steps read an empty path as "not
    // given". Owner texts, resolution and format are left to their own steps because they need
    // converting or checking.
    const QCommandLineParser& parser = p.Parser;
    options.IniPath = parser.value(p.Ini);
    options.Dump = parser.isSet(p.Dump);
    options.Analysis = parser.isSet(p.Analysis);
    options.Sections = parser.isSet(p.Sections);
    options.SavePath = parser.value(p.Save);
    options.SaveIniPath = parser.value(p.SaveIni);
    options.OutputPath = parser.value(p.Output);
    options.OutputDir = parser.value(p.OutputDir);
    options.DataPath = parser.value(p.Data);
    options.CombinePath = parser.value(p.Combine);
    options.ToSheetPath = parser.value(p.ToSheet);
    options.Documents = parser.positionalArguments();
}

// Tells an option given with an empty value from one not given. Without this, --save "" would pass
// for a run without --save, since both leave SavePath empty.
Problem CheckFileNamesGiven(const RenderParser& p) {
    for (const QCommandLineOption* o :
         {&p.Ini, &p.Save, &p.SaveIni, &p.Output, &p.OutputDir, &p.Data, &p.Combine, &p.ToSheet})
        if (p.Parser.isSet(*o) && p.Parser.value(*o).isEmpty())
            return QStringLiteral("--%1 needs a file name").arg(o->names().constLast());
    return std::nullopt;
}

// Each text is taken only if its option was given, so an unset optional still means that the
// default applies. If both texts are bad, the one for --owner-name is told.
Problem TakeOwner(const RenderParser& p, RenderOptions& options) {
    QString error;
    if (p.Parser.isSet(p.OwnerName) &&
        !OwnerText(p.Parser.value(p.OwnerName), OwnerNameMax, QStringLiteral("--owner-name"), options.OwnerName, error))
        return error;
    if (p.Parser.isSet(p.OwnerCompany) && !OwnerText(p.Parser.value(p.OwnerCompany), OwnerCompanyMax,
                                                     QStringLiteral("--owner-company"), options.OwnerCompany, error))
        return error;
    return std::nullopt;
}

Problem TakeDpi(const RenderParser& p, RenderOptions& options) {
    bool dpiOk = false;
    // toInt clears dpiOk for text that is not a whole number or does not fit an int, such as
    // "150.5". The value is stored before it is checked, so a refused run can leave an unusable
    // Dpi behind.
    options.Dpi = p.Parser.value(p.Dpi).toInt(&dpiOk);
    if (!dpiOk || options.Dpi < MinDpi || options.Dpi > MaxDpi)
        return QStringLiteral("--dpi must be a whole number from %1 to %2").arg(MinDpi).arg(MaxDpi);
    return std::nullopt;
}

// A sheet makes many flyers over at most one base document.
Problem CheckListing(const RenderOptions& options) {
    if (options.DataPath.isEmpty())
        return std::nullopt;
    if (options.Documents.size() > 1)
        return QStringLiteral("--data takes at most one DOCUMENT, the base of every row");
    // --output-dir and --combine pass, as both can take many flyers. With neither of them the rows
    // are still of use, because WritesJson is then true.
    if (!options.OutputPath.isEmpty())
        return QStringLiteral("-o renders one flyer; use --output-dir or --combine with --data");
    if (!options.SavePath.isEmpty() || !options.SaveIniPath.isEmpty())
        return QStringLiteral("--save and --save-ini store one flyer; they do not go with --data");
    return std::nullopt;
}

Problem CheckCombine(const RenderOptions& options) {
    if (options.CombinePath.isEmpty())
        return std::nullopt;
    if (!options.OutputPath.isEmpty() || !options.OutputDir.isEmpty())
        return QStringLiteral("--combine excludes -o and --output-dir");
    // The pages can come from sheet rows or from documents. With neither there is only the
    // settings record, which is refused here although -o would render it.
    if (options.DataPath.isEmpty() && options.Documents.isEmpty())
        return QStringLiteral("--combine needs --data or at least one DOCUMENT");
    return std::nullopt;
}

Problem TakeOutputFormat(RenderOptions& options) {
    if (options.OutputPath.isEmpty())
        return std::nullopt;
    // Only the part after the last dot counts: "flyer.v2.PDF" is a PDF, and a name without a dot
    // has an empty suffix and is refused.
    std::optional<PageFormat> f = FormatOfName(QFileInfo(options.OutputPath).suffix());
    if (!f)
        return QStringLiteral("-o: the file name must end in .pdf or .png");
    options.OutputPathFormat = *f;
    if (!options.OutputDir.isEmpty())
        return QStringLiteral("-o and --output-dir exclude each other");
    // No test for --data is needed here, because CheckListing has already refused it together with
    // -o.
    if (options.Documents.size() > 1)
        return QStringLiteral("-o renders one flyer; use --output-dir for several");
    return std::nullopt;
}

Problem TakeDirFormat(const RenderParser& p, RenderOptions& options) {
    if (!p.Parser.isSet(p.Format))
        return std::nullopt;
    // A --format that would have no effect is refused, so that the user does not take it to apply
    // to -o, whose type comes from the file name.
    if (options.OutputDir.isEmpty())
        return QStringLiteral("--format goes with --output-dir");
    std::optional<PageFormat> f = FormatOfName(p.Parser.value(p.Format));
    if (!f)
        return QStringLiteral("--format must be pdf or png");
    options.DirFormat = *f;
    return std::nullopt;
}

// The sheet is made of documents, and is the one output of its run.
Problem CheckToSheet(const RenderOptions& options) {
    if (options.ToSheetPath.isEmpty())
        return std::nullopt;
    // Each option that names an output file or folder has to be listed here. --dump, --analysis
    // and --sections are not among them, so they can be given along with --to-sheet.
    if (!options.DataPath.isEmpty() || !options.OutputPath.isEmpty() || !options.OutputDir.isEmpty() ||
        !options.CombinePath.isEmpty() || !options.SavePath.isEmpty() || !options.SaveIniPath.isEmpty())
        return QStringLiteral("--to-sheet writes only the sheet; it excludes --data and the other outputs");
    if (options.Documents.isEmpty())
        return QStringLiteral("--to-sheet needs at least one DOCUMENT");
    return std::nullopt;
}

// How many documents each output can take.
Problem CheckDocumentCount(const RenderOptions& options) {
    qsizetype documents = options.Documents.size();
    // With --data the rows supply the flyers, so no document is needed.
    if (!options.OutputDir.isEmpty() && documents == 0 && options.DataPath.isEmpty())
        return QStringLiteral("--output-dir needs at least one DOCUMENT");
    // No document at all is accepted here and for --save-ini: the record that is stored then comes
    // from the settings alone.
    if (!options.SavePath.isEmpty() && documents > 1)
        return QStringLiteral("--save writes one flyer; give at most one DOCUMENT");
    if (!options.SaveIniPath.isEmpty() && documents > 1)
        return QStringLiteral("--save-ini stores one flyer; give at most one DOCUMENT");
    return std::nullopt;
}

} // namespace

// JSON is written when asked for, or when the run would otherwise produce nothing. A lone document
// gives JSON, adding -o turns that off, and adding --dump as well gives both. An output option
// missing from this list would bring JSON along with its file.
bool RenderOptions::WritesJson() const {
    bool writesFiles = !SavePath.isEmpty() || !SaveIniPath.isEmpty() || !OutputPath.isEmpty() || !OutputDir.isEmpty() ||
                       !CombinePath.isEmpty() || !ToSheetPath.isEmpty();
    return Dump || Analysis || Sections || !writesFiles;
}

ParseResult ParseRenderArgs(const QStringList& args, RenderOptions& options) {
    RenderParser p;
    ParseResult result;
    // Taken before parsing so that every result carries it, a usage error included; main prints it
    // below the message.
    result.HelpText = p.HelpText();
    // parse only reports failure, whereas process would print and end the program itself. It also
    // works before an application object exists, which is when main calls this. The first argument
    // is skipped as the program name.
    if (!p.Parser.parse(args)) {
        result.Status = ParseStatus::UsageError;
        result.Error = p.Parser.errorText();
        return result;
    }
    // Help comes before version and before all the steps below, so it is given even if other
    // options conflict. An unknown option still wins, because parsing has failed by then.
    if (p.Parser.isSet(QStringLiteral("help"))) {
        result.Status = ParseStatus::Help;
        return result;
    }
    if (p.Parser.isSet(QStringLiteral("version"))) {
        result.Status = ParseStatus::Version;
        return result;
    }
    // Must come before the steps, which judge the copied values and not the parser's.
    TakeValues(p, options);
    // Each step may rely on the ones before it; the first problem is told.
    const std::function<Problem()> steps[] = {
        [&] { return CheckFileNamesGiven(p); },    [&] { return TakeOwner(p, options); },
        [&] { return TakeDpi(p, options); },       [&] { return CheckListing(options); },
        [&] { return CheckCombine(options); },     [&] { return TakeOutputFormat(options); },
        [&] { return TakeDirFormat(p, options); }, [&] { return CheckDocumentCount(options); },
        [&] { return CheckToSheet(options); },
    };
    // The order decides which message the user sees. With --data and -o flyer.txt, CheckListing
    // speaks first about -o, and the unknown suffix is not reached.
    for (const std::function<Problem()>& step : steps) {
        if (Problem problem = step()) {
            result.Status = ParseStatus::UsageError;
            result.Error = *problem;
            return result;
        }
    }
    return result;
}

} // namespace porchlit
