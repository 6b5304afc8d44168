#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "flyer/flyer_record.h"
#include "flyer/write_result.h"

namespace porchlit {

// Texts the callers show when a document cannot be used.
inline constexpr std::string_view CannotOpenText = "Cannot open file!";
inline constexpr std::string_view WrongSizeText = "Is not an Porchlit file, wrong size!";
inline constexpr std::string_view SaveFailedText = "Save Failed!";

// Writes the record's 1424-byte image to path, all or nothing (the previous
// file survives any failure). On success Dirty and Untitled are cleared; on
// failure the state is unchanged.
WriteResult WriteDocument(const std::filesystem::path& path, const FlyerRecord& record, DocumentState& state);

// Reads a 1424-byte image from an open file over the record, closes the
// file, repairs the record and clears Untitled. Dirty is left alone. Bytes
// the file does not deliver keep the record's previous values.
void ReadDocument(int fd, FlyerRecord& record, DocumentState& state);

// Makes a record read from a file safe to use: every text ends inside its
// field, and loan flags that are neither 0 nor 1 become 1 (IncludeFHA 0).
// Include flags are left as they are.
void RepairRecord(FlyerRecord& record);

enum class LoadResult { Ok, CannotOpen, WrongSize };

// Opens a document file and reads it over the record (already filled from
// the settings). A path that cannot be opened, or is no regular file, gives
// CannotOpen; a length other than 1424 gives WrongSize. In both cases the
// record and the state are untouched.
LoadResult LoadDocument(const std::filesystem::path& path, FlyerRecord& record, DocumentState& state);

// The file name Save As proposes for a document named by a Windows-1252
// text (its location, a listing row's name): the text's first line without
// the characters a file name cannot hold on either kind of system and
// without blanks and dots at its ends, as UTF-8 with ".PLT" (which replaces
// an extension .PLT of any case), cut on a character to fit 255 bytes.
// Empty when nothing is left.
std::string ProposedDocumentName(std::string_view text);

} // namespace porchlit
