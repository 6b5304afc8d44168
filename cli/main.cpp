#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

#include "cli/render_command.h"
#include "flyer/atomic_file.h"

namespace {

QtMessageHandler QtDefaultHandler = nullptr;

// Run headless (CI, a root shell) there is often no runtime directory; Qt
// says so on every start, which is noise between our own messages.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    QtDefaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    using namespace porchlit;
    FailWritesPastTheSizeLimit(); // a write past ulimit -f is told as "PATH: File too large"

    // Our arguments are parsed before Qt sees any, so a document named like
    // one of Qt's own options is still a document.
    QStringList args;
    int undecodable = 0; // the first argument that is not UTF-8, if any
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        args << QString::fromLocal8Bit(raw);
        if (i > 0 && undecodable == 0 && args.constLast().toLocal8Bit() != raw)
            undecodable = i;
    }
    QCoreApplication::setApplicationName(QStringLiteral("porchlit-render"));

    RenderOptions options;
    ParseResult parsed = ParseRenderArgs(args, options);
    // Qt keeps file names as Unicode text: a name that is not UTF-8 would
    // open, create or write a file of another name.
    if (undecodable != 0 && parsed.Status == ParseStatus::Ok) {
        parsed.Status = ParseStatus::UsageError;
        parsed.Error = QStringLiteral("argument %1 is not UTF-8 text (%2)").arg(undecodable).arg(args[undecodable]);
    }
    if (parsed.Status == ParseStatus::Help) {
        std::fputs(parsed.HelpText.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.Status == ParseStatus::Version) {
        std::fputs("porchlit-render " PORCHLIT_VERSION "\n", stdout);
        return 0;
    }
    if (parsed.Status == ParseStatus::UsageError) {
        std::fprintf(stderr, "porchlit-render: %s\n\n%s", parsed.Error.toLocal8Bit().constData(),
                     parsed.HelpText.toLocal8Bit().constData());
        return 2;
    }

    QtDefaultHandler = qInstallMessageHandler(QuietHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    if (options.NeedsFonts()) {
        // Headless by nature: no display server is needed or asked for,
        // whatever platform the environment names. Another one could abort
        // without its display (xcb) or draw pages without text (minimal).
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(qtArgc, qtArgv);
        return RunRender(options);
    }
    QCoreApplication app(qtArgc, qtArgv);
    return RunRender(options);
}
