// A document file from anywhere: the size check, the repairs, the analysis,
// the layout, and a save and reopen that give back the same record.
#include <cstring>

#include "analysis/draw_flyer.h"
#include "analysis/loan_analysis.h"
#include "analysis/recording_surface.h"
#include "flyer/document.h"
#include "flyer/record_image.h"
#include "fuzz_support.h"

using namespace porchlit;

namespace {

bool IsLoanFlag(const FieldInfo& f) {
    return f.Kind == FieldKind::Flag && f.Group == FieldGroup::Loan;
}

// The repaired image differs from the file only where the repairs may
// write: the last byte of a text, and loan flags that were neither 0 nor 1.
void CheckRepairs(const std::uint8_t* file, const RecordImage& image) {
    for (const FieldInfo& f : RecordFields()) {
        const std::uint8_t* was = file + f.Offset;
        const std::uint8_t* now = image.data() + f.Offset;
        if (f.Kind == FieldKind::Text || f.Kind == FieldKind::FaceName) {
            FUZZ_CHECK(std::memcmp(was, now, f.Width - 1) == 0);
            FUZZ_CHECK(now[f.Width - 1] == 0);
        } else if (IsLoanFlag(f)) {
            const unsigned old = was[0] | (was[1] << 8), fixed = now[0] | (now[1] << 8);
            if (old <= 1)
                FUZZ_CHECK(fixed == old);
            else
                FUZZ_CHECK(fixed == (f.Name == "IncludeFHA" ? 0u : 1u));
        } else {
            FUZZ_CHECK(std::memcmp(was, now, f.Width) == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::ScratchDir();
    const auto opened = dir / "opened.plt", saved = dir / "saved.plt";
    fuzz::WriteBytes(opened, data, size);

    // A new window's record comes from the settings before the file is read over it.
    const FlyerRecord fromSettings = BuiltinDefaults();
    FlyerRecord record = fromSettings;
    DocumentState state;
    const LoadResult result = LoadDocument(opened, record, state);
    if (size != RecordSize) {
        FUZZ_CHECK(result == LoadResult::WrongSize);
        FUZZ_CHECK(ToImage(record) == ToImage(fromSettings));
        FUZZ_CHECK(state.Untitled == 1);
        return 0;
    }
    FUZZ_CHECK(result == LoadResult::Ok);
    FUZZ_CHECK(state.Untitled == 0 && state.Dirty == 0);
    const RecordImage image = ToImage(record);
    CheckRepairs(data, image);

    // What a view, the PDF and a printout do with it.
    const LoanAnalysis analysis = AnalyseLoans(record);
    FUZZ_CHECK(analysis.Groups.size() <= 3);
    RecordingSurface surface;
    DrawFlyer(record, "Pat Banker", "First Lakeside Mortgage", surface);
    FUZZ_CHECK(!surface.Texts.empty());

    // Save and open again: the same 1424 bytes.
    state.Dirty = 1;
    FUZZ_CHECK(WriteDocument(saved, record, state).Ok);
    FUZZ_CHECK(state.Dirty == 0 && state.Untitled == 0);
    const std::string bytes = fuzz::ReadBytes(saved);
    FUZZ_CHECK(bytes.size() == RecordSize && std::memcmp(bytes.data(), image.data(), RecordSize) == 0);
    FlyerRecord again = fromSettings;
    DocumentState reopened;
    FUZZ_CHECK(LoadDocument(saved, again, reopened) == LoadResult::Ok);
    FUZZ_CHECK(ToImage(again) == image);
    return 0;
}
