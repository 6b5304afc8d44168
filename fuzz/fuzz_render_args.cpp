// porchlit-render's arguments: any list of them is help, a usage error with
// its reason, or options that keep every rule the run relies on.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "cli/render_args.h"
#include "flyer/settings.h"
#include "fuzz_support.h"

using namespace porchlit;

namespace {

bool NamesFormat(const QString& path, PageFormat format) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == (format == PageFormat::Pdf ? QLatin1String("pdf") : QLatin1String("png"));
}

void CheckOptions(const RenderOptions& o) {
    const qsizetype documents = o.Documents.size();
    const bool listing = !o.DataPath.isEmpty();
    FUZZ_CHECK(o.Dpi >= MinDpi && o.Dpi <= MaxDpi);
    if (!o.OutputPath.isEmpty()) {
        FUZZ_CHECK(NamesFormat(o.OutputPath, o.OutputPathFormat));
        FUZZ_CHECK(o.OutputDir.isEmpty() && o.CombinePath.isEmpty() && !listing);
        FUZZ_CHECK(documents <= 1);
    }
    if (!o.OutputDir.isEmpty())
        FUZZ_CHECK(documents >= 1 || listing);
    if (!o.CombinePath.isEmpty())
        FUZZ_CHECK(documents >= 1 || listing);
    if (!o.SavePath.isEmpty() || !o.SaveIniPath.isEmpty())
        FUZZ_CHECK(documents <= 1 && !listing);
    if (listing)
        FUZZ_CHECK(documents <= 1);
    FUZZ_CHECK(!o.OwnerName || o.OwnerName->size() <= OwnerNameMax);
    FUZZ_CHECK(!o.OwnerCompany || o.OwnerCompany->size() <= OwnerCompanyMax);
    // Every run writes something or says what it read.
    FUZZ_CHECK(o.WritesJson() || !o.SavePath.isEmpty() || !o.SaveIniPath.isEmpty() || !o.OutputPath.isEmpty() ||
               !o.OutputDir.isEmpty() || !o.CombinePath.isEmpty());
}

} // namespace

// The input is the argument list as the kernel hands it over: arguments
// ended by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList args{QStringLiteral("porchlit-render")};
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\0') {
            if (i > start || i < size)
                args << QString::fromUtf8(text + start, static_cast<qsizetype>(i - start));
            start = i + 1;
        }
    }

    RenderOptions options;
    const ParseResult result = ParseRenderArgs(args, options);
    FUZZ_CHECK(!result.HelpText.isEmpty());
    switch (result.Status) {
    case ParseStatus::Help:
    case ParseStatus::Version:
        break;
    case ParseStatus::UsageError:
        FUZZ_CHECK(!result.Error.isEmpty());
        break;
    case ParseStatus::Ok:
        FUZZ_CHECK(result.Error.isEmpty());
        CheckOptions(options);
        break;
    }

    // The same arguments always give the same answer.
    RenderOptions again;
    const ParseResult second = ParseRenderArgs(args, again);
    FUZZ_CHECK(second.Status == result.Status && second.Error == result.Error);
    return 0;
}
