#include "flyer/document.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/atomic_file.h"

namespace porchlit {
namespace {

template <std::size_t N> void EndText(char (&field)[N]) {
    field[N - 1] = '\0';
}

void RepairLoanFlag(std::uint16_t& flag, std::uint16_t fallback) {
    if (flag != 0 && flag != 1)
        flag = fallback;
}

} // namespace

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
    while (got < image.size()) {
        const ssize_t n = ::read(fd, image.data() + got, image.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    record = FromImage(image);
    RepairRecord(record);
    state.Untitled = 0;
}

void RepairRecord(FlyerRecord& r) {
    EndText(r.Realtor);
    EndText(r.Location);
    EndText(r.Price);
    EndText(r.TaxRate);
    EndText(r.InsuranceRate);
    EndText(r.FixedInterest);
    EndText(r.FixedClosingCost);
    EndText(r.ARMInterest);
    EndText(r.ARMClosingCost);
    EndText(r.ARMQualifyingRate);
    EndText(r.FHAInterest);
    EndText(r.FHAClosingCost);
    EndText(r.DownPayment1);
    EndText(r.DownPayment2);
    EndText(r.DownPayment3);
    EndText(r.MortgageInsurance1);
    EndText(r.MortgageInsurance2);
    EndText(r.MortgageInsurance3);
    EndText(r.MortgageInsuranceFHA);
    EndText(r.FrontEndRatio1);
    EndText(r.FrontEndRatio2);
    EndText(r.FrontEndRatio3);
    EndText(r.FrontEndRatioFHA);
    EndText(r.FHAMortgageInsPremium);
    EndText(r.SpecialAd);
    // Only a damaged file has a face name without a NUL; cut it to 31 characters.
    for (FontSpec& f : r.Fonts)
        EndText(f.FaceName);

    RepairLoanFlag(r.IncludeFixed, 1);
    RepairLoanFlag(r.IncludeARM, 1);
    RepairLoanFlag(r.IncludeFHA, 0);
    RepairLoanFlag(r.Conventional1, 1);
    RepairLoanFlag(r.Conventional2, 1);
    RepairLoanFlag(r.Conventional3, 1);
}

LoadResult LoadDocument(const std::filesystem::path& path, FlyerRecord& record, DocumentState& state) {
    // O_NONBLOCK: a FIFO must not hang the open; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return LoadResult::CannotOpen;
    struct stat st {};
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

} // namespace porchlit
