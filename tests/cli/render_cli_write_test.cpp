// Writes that fail for real: each output on its own, so that one failure
// never hides another, and each one turns the exit code to 1; targets that
// are no regular file; a settings write that cannot store anything.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstring>

#include "support/faults.h"
#include "render_cli_fixture.h"

namespace porchlit {
namespace {

struct Output {
    const char* What;
    QStringList Args; // the output option and its file name, under FILE
    QString File;
};

const Output Outputs[] = {
    {"--save", {"--save", "FILE"}, "copy.plt"},
    {"--save-ini", {"--save-ini", "FILE"}, "new.ini"},
    {"-o pdf", {"-o", "FILE"}, "flyer.pdf"},
    {"-o png", {"-o", "FILE", "--dpi", "20"}, "flyer.png"},
};

QStringList WithFile(const Output& o, const QString& file) {
    QStringList args{"--ini", "none.ini"};
    for (const QString& a : o.Args)
        args << (a == "FILE" ? file : a);
    return args;
}

QByteArray Told(const QString& file, int error) {
    return (file + ": " + std::strerror(error) + "\n").toLocal8Bit();
}

// In the child: the disk takes no more than 100 bytes of any file, and every
// output is larger. SIGXFSZ is at its default, as after `ulimit -f` in a
// shell: the program itself must keep the signal from ending it.
void TinyFileLimit() {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(RenderCli, EachOutputThatCannotBeWrittenIsToldAlone) {
    for (const Output& o : Outputs) {
        SCOPED_TRACE(o.What);
        // No folder to put it in.
        const QString missing = "no/such/dir/" + o.File;
        Result r = Run(WithFile(o, missing));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, Told(missing, ENOENT));

        r = Run(WithFile(o, o.File), TinyFileLimit);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, Told(o.File, EFBIG));
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{}) << "left behind";

        // With room the same run succeeds.
        r = Run(WithFile(o, o.File));
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_TRUE(QFile::exists(Path(o.File)));
        QFile::remove(Path(o.File));
    }
}

TEST_F(RenderCli, OutputsOntoWhatIsNoRegularFileAreRefused) {
    for (const Output& o : Outputs) {
        SCOPED_TRACE(o.What);
        ASSERT_EQ(::mkfifo(Path(o.File).toLocal8Bit().constData(), 0666), 0);
        Result r = Run(WithFile(o, o.File)); // a FIFO opened for writing would block the run
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, (o.File + ": not a regular file\n").toLocal8Bit());
        struct stat st {};
        EXPECT_EQ(::lstat(Path(o.File).toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{o.File});
        QFile::remove(Path(o.File));
    }

    // The other documents of the run are still done.
    WriteDocumentFile("a.plt");
    WriteDocumentFile("b.plt");
    QDir().mkpath(Path("out/a.pdf"));
    Result r = Run({"--ini", "none.ini", "--output-dir", "out", "a.plt", "b.plt"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "out/a.pdf: not a regular file\n");
    EXPECT_TRUE(QFileInfo(Path("out/a.pdf")).isDir());
    EXPECT_GT(QFileInfo(Path("out/b.pdf")).size(), 0);
}

// The combined PDF goes through the same writer as every other output, and
// its failures count the same.
TEST_F(RenderCli, ACombinedPdfThatCannotBeWrittenIsTold) {
    WriteDocumentFile("a.plt");
    const QStringList run{"--ini", "none.ini", "a.plt", "--combine"};
    const QString missing = "no/such/dir/all.pdf";
    Result r = Run(run + QStringList{missing});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, Told(missing, ENOENT));

    r = Run(run + QStringList{"all.pdf"}, TinyFileLimit);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, Told("all.pdf", EFBIG));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.plt"}) << "left behind";

    // A batch into a folder, the same.
    QDir().mkpath(Path("out"));
    r = Run({"--ini", "none.ini", "--output-dir", "out", "a.plt"}, TinyFileLimit);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, Told("out/a.pdf", EFBIG));
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{}) << "left behind";

    ASSERT_EQ(::mkfifo(Path("all.pdf").toLocal8Bit().constData(), 0666), 0);
    r = Run(run + QStringList{"all.pdf"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "all.pdf: not a regular file\n");
    struct stat st {};
    EXPECT_EQ(::lstat(Path("all.pdf").toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST_F(RenderCli, ASettingsWriteThatStoresNothingIsTold) {
    // A full disk.
    test::TempDir mount;
    test::ScratchDisk disk(mount / "disk", 64 * 1024);
    if (disk.Available()) {
        const QString ini = QString::fromStdString((disk.Path() / "PORCHLIT.INI").string());
        ASSERT_EQ(Run({"--ini", "none.ini", "--save-ini", ini}).ExitCode, 0);
        const std::string before = test::ReadFile(ini.toStdString());
        disk.Fill();
        Result r = Run({"--ini", "none.ini", "--save-ini", ini});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, Told(ini, ENOSPC));
        EXPECT_EQ(test::ReadFile(ini.toStdString()), before);
        disk.Unfill();
    } else {
        std::printf("no mount namespace here; the full disk is not tried\n");
    }

    // A folder the user may not write, as a plain user when the test runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become a plain user";
    ::chmod(Dir.path().toLocal8Bit().constData(), 0755);
    QDir().mkpath(Path("locked"));
    WriteFile("locked/old.ini", "[Property]\r\nPrice=5\r\n");
    for (const char* file : {"locked/new.ini", "locked/old.ini"}) {
        SCOPED_TRACE(file);
        Result r = Run({"--ini", "none.ini", "--save-ini", file}, [] {
            if (::setgid(test::PlainUser::Nobody) != 0 || ::setuid(test::PlainUser::Nobody) != 0)
                ::_exit(99);
        });
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, Told(file, EACCES));
    }
    EXPECT_EQ(test::ReadFile(Path("locked/old.ini").toStdString()), "[Property]\r\nPrice=5\r\n");
    EXPECT_FALSE(QFile::exists(Path("locked/new.ini")));
}

} // namespace
} // namespace porchlit
