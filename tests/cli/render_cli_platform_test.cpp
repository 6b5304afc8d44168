// The renderer draws without a display whatever the environment names as
// Qt's platform: a flyer with its text, never an abort or an empty page.
#include <QImage>

#include "render_cli_fixture.h"

namespace porchlit {
namespace {

QString PdfWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Pixels that are not white: text was drawn.
int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

TEST_F(RenderCli, DrawsWhateverPlatformTheEnvironmentNames) {
    const struct {
        const char* Platform; // nullptr: not set at all
        const char* Display;  // nullptr: no display
    } cases[] = {
        {"xcb", nullptr},       {"xcb", ":77"}, {"wayland", nullptr}, {"minimal", nullptr},
        {"offscreen", nullptr}, {"", nullptr},  {nullptr, nullptr},   {"no-such-platform", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Platform ? (std::string("QT_QPA_PLATFORM=") + c.Platform) : std::string("unset"));
        SCOPED_TRACE(c.Display ? std::string("DISPLAY=") + c.Display : std::string("no DISPLAY"));
        Env = QProcessEnvironment::systemEnvironment();
        Env.remove("QT_QPA_PLATFORM");
        Env.remove("DISPLAY");
        Env.remove("WAYLAND_DISPLAY");
        if (c.Platform)
            Env.insert("QT_QPA_PLATFORM", c.Platform);
        if (c.Display)
            Env.insert("DISPLAY", c.Display);
        QFile::remove(Path("f.pdf"));
        QFile::remove(Path("f.png"));

        Result r = Run({"--ini", "none.ini", "-o", "f.pdf"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        const QString words = PdfWords(Path("f.pdf"));
        EXPECT_TRUE(words.contains("Comparative Financial Analysis")) << words.toStdString();
        EXPECT_TRUE(words.contains("123 Main Street, Ourtown")) << words.toStdString();

        r = Run({"--ini", "none.ini", "-o", "f.png", "--dpi", "20"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_GT(InkedPixels(QImage(Path("f.png"))), 500);
    }
}

} // namespace
} // namespace porchlit
