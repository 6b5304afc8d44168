/*
 * Saves a flyer record as a file image, loads it back and derives the name to propose for it.
 * Loading checks the opened file's kind and length before the record is touched, then ReadDocument
 * takes over the descriptor, reads the image over the record, closes the file and repairs the
 * fields. Saving clears the state's flags only after the replacement has succeeded.
 */
#include "flyer/document.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/ansi.h"
#include "flyer/atomic_file.h"
#include "flyer/record_image.h"

namespace porchlit {

WriteResult WriteDocument(const std::filesystem::path& path, const FlyerRecord& record, DocumentState& state) {
    const RecordImage image = ToImage(record);
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    const WriteResult result = ReplaceFileAtomically(path, bytes);
    if (result) {
        state.Dirty = 0;
        state.Untitled = 0;
    }
    return result;
}

void ReadDocument(int fd, FlyerRecord& record, DocumentState& state) {
    // Read over the record's own image: whatever the file fails to deliver
    // keeps its previous value.
    RecordImage image = ToImage(record);
    std::size_t got = 0;
    (void)ReadFull(fd, image.data(), image.size(), got); // a short file keeps the rest
    ::close(fd);
    record = FromImage(image);
    RepairRecord(record);
    state.Untitled = 0;
}

void RepairRecord(FlyerRecord& r) {
    for (const FieldInfo& f : RecordFields()) {
        // Only a damaged file has a text without a NUL; cut it to fit.
        if (f.Kind == FieldKind::Text || f.Kind == FieldKind::FaceName)
            static_cast<char*>(FieldStorage(r, f))[f.Width - 1] = '\0';
        // The pointer stays null for other kinds, so no text or colour is viewed as a 16-bit flag.
        // With RepairTo 1 a stored 7 becomes 1; with -1 it stays 7.
        std::uint16_t* flag = f.Kind == FieldKind::Flag ? &FieldFlag(r, f) : nullptr;
        if (flag && f.RepairTo >= 0 && *flag != 0 && *flag != 1)
            *flag = static_cast<std::uint16_t>(f.RepairTo);
    }
}

LoadResult LoadDocument(const std::filesystem::path& path, FlyerRecord& record, DocumentState& state) {
    // O_NONBLOCK: a FIFO must not hang the open; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return LoadResult::CannotOpen;
    struct stat st {};
    // Checks the open descriptor, not the path, so the file examined is the one read even if the
    // path is renamed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LoadResult::CannotOpen;
    }
    if (st.st_size != static_cast<off_t>(RecordSize)) {
        ::close(fd);
        return LoadResult::WrongSize;
    }
    ReadDocument(fd, record, state);
    return LoadResult::Ok;
}

std::string ProposedDocumentName(std::string_view text) {
    constexpr std::string_view forbidden = "/\\:*?\"<>|";
    constexpr std::size_t NameMax = 255;
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string kept;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && forbidden.find(c) == std::string_view::npos)
            kept += c;
    const auto trim = [](std::string& name) {
        const std::size_t first = name.find_first_not_of(" .");
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" .") - first + 1);
    };
    trim(kept);
    std::string base = kept;
    if (base.size() >= 4 && base[base.size() - 4] == '.' && (base[base.size() - 3] | 0x20) == 'p' &&
        (base[base.size() - 2] | 0x20) == 'l' && (base[base.size() - 1] | 0x20) == 't')
        base.resize(base.size() - 4);
    // Cutting the extension can bare a new blank or dot: "Flyer .PLT" leaves "Flyer " and then
    // "Flyer".
    trim(base);
    std::string name = AnsiToUtf8(base);
    // Shortens the single-byte text and converts again, so no UTF-8 sequence is split. The 4 is
    // for ".PLT": 200 two-byte letters shrink to 125, as 250 + 4 fits 255 and 252 + 4 does not.
    while (!base.empty() && name.size() + 4 > NameMax) {
        base.pop_back();
        trim(base);
        name = AnsiToUtf8(base);
    }
    if (name.empty())
        return {};
    return name + ".PLT";
}

} // namespace porchlit
