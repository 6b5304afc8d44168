// SZDD: our compressor, the expansion copy the installer uses, the tool,
// and the other programs that read and write the format.
#include "support/faults.h"
#include "setup/lz_expand.h"
#include "setup/szdd_compress.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include <unistd.h>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Noise(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    for (auto& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Have(const char* program) {
    return Shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0;
}

std::uint32_t HeaderLength(const std::vector<std::uint8_t>& packed) {
    return packed[10] | packed[11] << 8 | packed[12] << 16 | static_cast<std::uint32_t>(packed[13]) << 24;
}

struct Sample {
    const char* Name;
    std::string Data;
};

std::vector<Sample> Samples() {
    std::string allBytes;
    for (int i = 0; i < 256 * 40; ++i)
        allBytes += static_cast<char>(i & 0xFF);
    return {
        {"empty", ""},
        {"one byte", "a"},
        {"shorter than a match", "ab"},
        {"spaces only", std::string(5000, ' ')},
        {"text after leading spaces", std::string(40, ' ') + "Open house Sunday 1-4\r\n" + std::string(17, ' ')},
        {"repetitive text", Repeat("3 BR 2 BA, $189,000. Fixed 30 years at 7.25%\r\n", 3000)},
        {"period of the window", Repeat(Noise(4095, 7), 4) + Repeat(Noise(4096, 8), 3) + Repeat(Noise(4097, 9), 3)},
        {"every byte value", allBytes},
        {"noise", Noise(200000, 1)},
    };
}

TEST(Szdd, RoundTripsThroughOurExpansion) {
    TempDir dir;
    for (const auto& sample : Samples()) {
        SCOPED_TRACE(sample.Name);
        const auto packed = CompressSzdd(Bytes(sample.Data), 'E');
        ASSERT_GE(packed.size(), 14u);
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 10), std::string("SZDD\x88\xF0\x27\x33"
                                                                                "AE",
                                                                                10));
        EXPECT_EQ(HeaderLength(packed), sample.Data.size());
        WriteFile(dir / "IN.EX_", packed);
        ASSERT_TRUE(ExpandFile(dir / "IN.EX_", dir / "OUT"));
        EXPECT_EQ(ReadFile(dir / "OUT"), sample.Data);
    }
}

TEST(Szdd, OurFilesExpandWithMsexpand) {
    if (!Have("msexpand"))
        GTEST_SKIP() << "msexpand (Debian mscompress) is not installed";
    TempDir dir;
    for (const auto& sample : Samples()) {
        SCOPED_TRACE(sample.Name);
        WriteFile(dir / "in.Z", CompressSzdd(Bytes(sample.Data), 'E'));
        ASSERT_EQ(Shell("msexpand < '" + (dir / "in.Z").string() + "' > '" + (dir / "out").string() + "' 2>/dev/null"),
                  0);
        EXPECT_EQ(ReadFile(dir / "out"), sample.Data);
    }
}

TEST(Szdd, MscompressFilesExpandWithOurs) {
    if (!Have("mscompress"))
        GTEST_SKIP() << "mscompress is not installed";
    TempDir dir;
    for (const auto& sample : Samples()) {
        SCOPED_TRACE(sample.Name);
        if (sample.Data.size() < 18)
            continue;                  // mscompress spoils files this short (its own msexpand agrees with us)
        fs::remove(dir / "file.txt_"); // it will not write over one
        WriteFile(dir / "file.txt", sample.Data);
        ASSERT_EQ(Shell("cd '" + dir.Path.string() + "' && mscompress file.txt 2>/dev/null"), 0);
        ASSERT_TRUE(ExpandFile(dir / "file.txt_", dir / "back"));
        EXPECT_EQ(ReadFile(dir / "back"), sample.Data);
    }
}

// Made by hand: matches that read the window's initial spaces, one that
// overlaps what it is writing, and one that wraps round the window's end.
TEST(Szdd, HandMadeFileReadsTheInitialSpaces) {
    const std::vector<std::uint8_t> file = {
        'S',  'Z',  'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 'T', 14, 0, 0, 0,
        0x02,       // control: match, literal, match, match
        0x00, 0x02, // 5 bytes from 0x000: never written, spaces
        'A',        // lands at 0xFF5
        0xF4, 0xF1, // 4 bytes from 0xFF4: " A", then the two just written
        0xFE, 0xF1, // 4 bytes from 0xFFE, round the end to 0x001
    };
    TempDir dir;
    WriteFile(dir / "HAND.TX_", file);
    ASSERT_TRUE(ExpandFile(dir / "HAND.TX_", dir / "HAND.TXT"));
    EXPECT_EQ(ReadFile(dir / "HAND.TXT"), "     A A A    ");

    // Our compressor takes leading spaces from the window as well.
    EXPECT_EQ(CompressSzdd(Bytes(std::string(18, ' ')), 'T').size(), 14u + 3u);
}

std::vector<std::uint8_t> WithLength(std::vector<std::uint8_t> packed, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
        packed[10 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return packed;
}

TEST(Szdd, DamagedInputIsAFailedCopyThatLeavesNothingBehind) {
    const std::string text = Repeat("Porchlit flyer text, over and over. ", 2000);
    const auto good = CompressSzdd(Bytes(text), 'E');
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    auto garbage = cut(good, 14);
    const std::string noise = Noise(3000, 5);
    garbage.insert(garbage.end(), noise.begin(), noise.end());

    const struct {
        const char* Name;
        std::vector<std::uint8_t> File;
    } cases[] = {
        {"65535 bytes promised, 50 held", cut(CompressSzdd(Bytes(Noise(65535, 3)), 'E'), 14 + 50)},
        {"stream cut in the middle", cut(good, good.size() / 2)},
        {"header promises more", WithLength(good, static_cast<std::uint32_t>(text.size() + 1))},
        {"header promises less", WithLength(good, static_cast<std::uint32_t>(text.size() - 10))},
        {"garbage after the header", garbage},
        {"header cut short", cut(good, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteFile(dir / "PORCHLIT.EX_", c.File);
        WriteFile(dir / "PORCHLIT.EXE", "the copy that was there");
        EXPECT_FALSE(ExpandFile(dir / "PORCHLIT.EX_", dir / "PORCHLIT.EXE"));
        EXPECT_EQ(ReadFile(dir / "PORCHLIT.EXE"), "the copy that was there");
        fs::remove(dir / "PORCHLIT.EXE");
        EXPECT_FALSE(ExpandFile(dir / "PORCHLIT.EX_", dir / "PORCHLIT.EXE"));
        EXPECT_FALSE(fs::exists(dir / "PORCHLIT.EXE"));
        EXPECT_EQ(test::EntriesIn(dir.Path), 1u); // no temporary
    }
}

TEST(Szdd, PlainFilesAreCopiedAsTheyAreAndProgramsCanRun) {
    TempDir dir;
    for (const std::string& data : {std::string(), std::string("SZ"), std::string("SZDD\x88\xF0\x27", 7),
                                    std::string("#!/bin/sh\nexit 0\n") + Noise(70000, 2)}) {
        WriteFile(dir / "SRC", data);
        ASSERT_TRUE(ExpandFile(dir / "SRC", dir / "PORCHLIT.EXE"));
        EXPECT_EQ(ReadFile(dir / "PORCHLIT.EXE"), data);
    }
    EXPECT_NE(fs::status(dir / "PORCHLIT.EXE").permissions() & fs::perms::owner_exec, fs::perms::none);
    ASSERT_TRUE(ExpandFile(dir / "SRC", dir / "PORCHLIT.HLP"));
    EXPECT_EQ(fs::status(dir / "PORCHLIT.HLP").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// A full disk, as a file-size limit: the expansion and the plain copy both
// fail and leave no file behind.
TEST(Szdd, FullDiskIsAFailedCopy) {
    TempDir dir;
    const std::string data = Noise(300000, 4);
    WriteFile(dir / "PORCHLIT.EX_", CompressSzdd(Bytes(data), 'E'));
    WriteFile(dir / "PLAIN", data);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool expanded = ExpandFile(dir / "PORCHLIT.EX_", dir / "PORCHLIT.EXE");
    const bool copied = ExpandFile(dir / "PLAIN", dir / "COPY");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(expanded);
    EXPECT_FALSE(copied);
    EXPECT_EQ(test::EntriesIn(dir.Path), 2u);
}

TEST(Szdd, MissingSourceOrUncreatableDestinationFails) {
    TempDir dir;
    WriteFile(dir / "SRC", "data");
    EXPECT_LT(LZOpenFile(dir / "NONE", OF_READ), 0);
    EXPECT_LT(LZOpenFile(dir.Path, OF_READ), 0); // a directory is no file
    EXPECT_LT(LZOpenFile(dir / "no" / "such" / "DIR", OF_CREATE), 0);
    EXPECT_FALSE(ExpandFile(dir / "SRC", dir / "no" / "DEST"));
    EXPECT_FALSE(ExpandFile(dir / "NONE", dir / "DEST"));
    EXPECT_FALSE(fs::exists(dir / "DEST"));
}

// A destination that is no regular file is left as it is: the expansion
// neither blocks on a FIFO nor renames over it, a device or a folder.
TEST(Szdd, DestinationsThatAreNoRegularFileAreLeftAlone) {
    TempDir dir;
    WriteFile(dir / "PORCHLIT.EX_", CompressSzdd(Bytes(Noise(5000, 5)), 'E'));
    WriteFile(dir / "PLAIN", "plain");
    ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0644), 0);
    fs::create_directory(dir / "FOLDER");
    for (const char* name : {"FIFO", "FOLDER"}) {
        for (const char* source : {"PORCHLIT.EX_", "PLAIN"}) {
            SCOPED_TRACE(std::string(source) + " onto " + name);
            const auto before = fs::symlink_status(dir / name).type();
            EXPECT_FALSE(ExpandFile(dir / source, dir / name));
            EXPECT_EQ(fs::symlink_status(dir / name).type(), before);
        }
    }
    EXPECT_EQ(test::EntriesIn(dir.Path), 4u); // nothing left beside
}

TEST(PorchlitLz, CompressesAndExpandsWithExitCodes) {
    const std::string tool = std::string(PORCHLIT_BIN_DIR) + "/porchlit-lz";
    TempDir dir;
    const std::string text = Repeat("help topic text ", 500);
    WriteFile(dir / "PORCHLIT.HLP", text);
    const std::string d = "'" + dir.Path.string() + "/";
    EXPECT_EQ(Shell(tool + " compress " + d + "PORCHLIT.HLP' " + d + "PORCHLIT.HL_'"), 0);
    const std::string packed = ReadFile(dir / "PORCHLIT.HL_");
    ASSERT_GE(packed.size(), 14u);
    EXPECT_EQ(packed[9], 'P'); // the name's last character
    EXPECT_EQ(Shell(tool + " expand " + d + "PORCHLIT.HL_' " + d + "back'"), 0);
    EXPECT_EQ(ReadFile(dir / "back"), text);

    WriteFile(dir / "bad.Z", std::string(packed, 0, 30));
    EXPECT_EQ(Shell(tool + " expand " + d + "bad.Z' " + d + "out' 2>" + d + "err'"), 1);
    EXPECT_NE(ReadFile(dir / "err").find("bad.Z"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(Shell(tool + " compress " + d + "missing' " + d + "out' 2>/dev/null"), 1);
    EXPECT_EQ(Shell(tool + " compress " + d + "back' " + d + "no/such/dir/out' 2>/dev/null"), 1);
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_EQ(Shell(tool + " unpack a b 2>/dev/null"), 1);
}

// What porchlit-lz cannot do is told in full on stderr with exit 1, and
// nothing is written: an input it cannot read is "cannot read", with the
// system's reason, never "damaged"; an output that is no regular file (also
// at the end of a link) is left as it is and never opened.
TEST(PorchlitLz, EveryFailureIsToldInFullAndWritesNothing) {
    const std::string tool = std::string(PORCHLIT_BIN_DIR) + "/porchlit-lz";
    TempDir dir;
    fs::permissions(dir.Path, fs::perms::all); // for the unprivileged run below
    fs::create_directory(dir / "folder");
    WriteFile(dir / "locked", "secret");
    fs::permissions(dir / "locked", fs::perms::none);
    // Larger than the limit below either way: noise compresses to no less.
    WriteFile(dir / "PORCHLIT.HLP", Noise(100000, 7));
    WriteFile(dir / "PORCHLIT.HL_", CompressSzdd(Bytes(Noise(100000, 7)), 'P'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "outdir");
    fs::create_symlink("/dev/null", dir / "device");
    // Root reads anything: the unreadable case runs as nobody where it can.
    const bool root = ::geteuid() == 0;
    const bool canDrop = !root || Have("setpriv");
    const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string in = (dir / "").string();
    const std::string notRegular = ": not a regular file";
    const struct {
        const char* Command;
        const char* Input;
        const char* Output;
        bool Unprivileged;
        std::string Message;
        bool Limited = false; // under `ulimit -f 1`, the signal at its default
    } cases[] = {
        {"compress", "folder", "out", false, "cannot read " + in + "folder: " + std::strerror(EISDIR)},
        {"compress", "missing", "out", false, "cannot read " + in + "missing: " + std::strerror(ENOENT)},
        {"compress", "locked", "out", true, "cannot read " + in + "locked: " + std::strerror(EACCES)},
        {"expand", "folder", "out", false, "cannot read " + in + "folder: " + std::strerror(EISDIR)},
        {"expand", "missing", "out", false, "cannot read " + in + "missing: " + std::strerror(ENOENT)},
        {"expand", "locked", "out", true, "cannot read " + in + "locked: " + std::strerror(EACCES)},
        {"compress", "PORCHLIT.HLP", "fifo", false, in + "fifo" + notRegular},
        {"compress", "PORCHLIT.HLP", "outdir", false, in + "outdir" + notRegular},
        {"compress", "PORCHLIT.HLP", "device", false, in + "device" + notRegular},
        {"expand", "PORCHLIT.HL_", "fifo", false, in + "fifo" + notRegular},
        {"expand", "PORCHLIT.HL_", "outdir", false, in + "outdir" + notRegular},
        {"expand", "PORCHLIT.HL_", "device", false, in + "device" + notRegular},
        {"compress", "PORCHLIT.HLP", "out", false, in + "out: " + std::strerror(EFBIG), true},
        {"expand", "PORCHLIT.HL_", "out", false, in + "out: " + std::strerror(EFBIG), true},
    };
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path))
            names.insert(entry.path().filename().string() + " " +
                         std::to_string(static_cast<int>(fs::symlink_status(entry.path()).type())));
        return names;
    };
    const std::set<std::string> before = entries();
    const auto handler = std::signal(SIGXFSZ, SIG_DFL); // as a shell starts it
    const std::string d = "'" + in;
    TempDir errors; // outside the folder that is watched
    const fs::path err = errors / "err";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Input + " " + c.Output);
        if (c.Unprivileged && !canDrop)
            continue; // setpriv is not there to drop root
        const std::string run = std::string(c.Limited ? "ulimit -f 1; " : "") + (c.Unprivileged ? asUser : "") + tool +
                                " " + c.Command + " " + d + c.Input + "' " + d + c.Output + "' 2>'" + err.string() +
                                "'";
        EXPECT_EQ(Shell(run), 1);
        EXPECT_EQ(ReadFile(err), "porchlit-lz: " + c.Message + "\n");
        EXPECT_EQ(entries(), before) << "something was written";
        EXPECT_TRUE(fs::is_empty(dir / "outdir"));
        fs::remove(err);
    }
    std::signal(SIGXFSZ, handler);
}

// The installer window under a file-size limit, the signal at its default:
// it ignores the signal, so a copy past the limit is a failed copy, told in
// its box (the install flow's own test), and not the end of the program.
TEST(Setup, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    TempDir home;
    EXPECT_TRUE(test::IgnoresTheFileSizeSignal(std::string(PORCHLIT_BIN_DIR) + "/setup", home.Path));
}

// A link planted where a predictable temporary would be is never written
// through, and nothing is left beside the output.
TEST(PorchlitLz, WritesNoPlantedLinkAndLeavesNoTemporary) {
    const std::string tool = std::string(PORCHLIT_BIN_DIR) + "/porchlit-lz";
    TempDir dir;
    WriteFile(dir / "PORCHLIT.HLP", "help");
    WriteFile(dir / "victim", "keep me");
    for (const char* planted : {"PORCHLIT.HL_.part", ".PORCHLIT.HL_.part", "back.part", ".back.part"})
        fs::create_symlink(dir / "victim", dir / planted);
    const std::string d = "'" + dir.Path.string() + "/";
    ASSERT_EQ(Shell(tool + " compress " + d + "PORCHLIT.HLP' " + d + "PORCHLIT.HL_'"), 0);
    ASSERT_EQ(Shell(tool + " expand " + d + "PORCHLIT.HL_' " + d + "back'"), 0);
    EXPECT_EQ(ReadFile(dir / "victim"), "keep me");
    EXPECT_EQ(ReadFile(dir / "back"), "help");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"PORCHLIT.HLP", "PORCHLIT.HL_", "back", "victim", "PORCHLIT.HL_.part",
                                            ".PORCHLIT.HL_.part", "back.part", ".back.part"}));
}

} // namespace
} // namespace porchlit
