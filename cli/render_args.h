#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "render/flyer_page.h"

namespace porchlit {

struct RenderOptions {
    QString IniPath; // empty: PORCHLIT.INI beside the program
    bool Dump = false;
    bool Analysis = false;
    bool Sections = false;
    QString SavePath;
    QString SaveIniPath;
    std::optional<std::string> OwnerName;    // Windows-1252, already cut to size
    std::optional<std::string> OwnerCompany; // Windows-1252, already cut to size
    QString OutputPath;                      // -o
    PageFormat OutputPathFormat = PageFormat::Pdf;
    QString OutputDir;
    PageFormat DirFormat = PageFormat::Pdf;
    int Dpi = 150;
    QString DataPath;    // --data: a listing sheet, one flyer a row
    QString CombinePath; // --combine: every flyer as a page of one PDF
    QString ToSheetPath; // --to-sheet: the documents as rows of a listing sheet
    QStringList Documents;

    // A JSON line per flyer: when a part is asked for, or when nothing is
    // written to files (then it says which documents were read).
    bool WritesJson() const;
    // Rendering and real font metrics need the GUI application.
    bool NeedsFonts() const {
        return Sections || !OutputPath.isEmpty() || !OutputDir.isEmpty() || !CombinePath.isEmpty();
    }
};

enum class ParseStatus { Ok, Help, Version, UsageError };

struct ParseResult {
    ParseStatus Status = ParseStatus::Ok;
    QString Error;    // for UsageError
    QString HelpText; // the usage text
};

// args[0] is the program name.
ParseResult ParseRenderArgs(const QStringList& args, RenderOptions& options);

} // namespace porchlit
