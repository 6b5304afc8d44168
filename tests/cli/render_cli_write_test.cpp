// Writes that fail for real: each output on its own, so that one failure
// never hides another, and each one turns the exit code to 1.
#include <sys/resource.h>

#include <QDir>

#include <csignal>
#include <cstring>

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

TEST_F(RenderCli, EachOutputThatCannotBeWrittenIsToldAlone) {
    for (const Output& o : Outputs) {
        SCOPED_TRACE(o.What);
        // No folder to put it in.
        const QString missing = "no/such/dir/" + o.File;
        Result r = Run(WithFile(o, missing));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, Told(missing, ENOENT));

        // The disk takes no more than 100 bytes of any file: every output is larger.
        r = Run(WithFile(o, o.File), [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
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

} // namespace
} // namespace porchlit
