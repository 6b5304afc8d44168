// The help file on any bytes: the reader never fails, and what it gives
// holds together. Every topic has a name and a title; a name and a context
// number find their first topic; the keyword list is every keyword once,
// sorted without regard to case, and each of its keywords is found by
// typing it and leads to a topic. Loading the bytes from a file reads the
// same help.
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "shell/help_file.h"

using namespace porchlit;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The headings are read as HTML, which takes a GUI application.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HelpFile help = HelpFile::Parse(html);

    for (qsizetype i = 0; i < help.Topics().size(); ++i) {
        const HelpTopic& topic = help.Topics()[i];
        FUZZ_CHECK(!topic.Id.isEmpty());
        FUZZ_CHECK(!topic.Title.isEmpty());
        const HelpTopic* byName = help.Find(topic.Id);
        FUZZ_CHECK(byName != nullptr && byName <= &topic && byName->Id == topic.Id);
        if (topic.Context != 0) {
            const HelpTopic* byContext = help.FindContext(topic.Context);
            FUZZ_CHECK(byContext != nullptr && byContext <= &topic && byContext->Context == topic.Context);
        }
        for (const QString& k : topic.Keywords)
            FUZZ_CHECK(!k.isEmpty() && k == k.trimmed());
        FUZZ_CHECK(help.PageHtml(topic).contains(topic.Body));
    }
    FUZZ_CHECK(help.FindContext(0) == nullptr);

    const QStringList keywords = help.Keywords();
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        const QString& k = keywords[i];
        if (i > 0)
            FUZZ_CHECK(QString::compare(keywords[i - 1], k, Qt::CaseInsensitive) < 0); // sorted, each once
        const int first = help.FirstKeywordMatching(k);
        FUZZ_CHECK(first >= 0 && first <= i && keywords[first].startsWith(k, Qt::CaseInsensitive));
        FUZZ_CHECK(!help.TopicsFor(k).isEmpty());
    }
    for (const HelpTopic& topic : help.Topics())
        for (const QString& k : topic.Keywords)
            FUZZ_CHECK(keywords.contains(k, Qt::CaseInsensitive));

    const std::filesystem::path file = fuzz::ScratchDir() / "porchlit.hlp";
    fuzz::WriteBytes(file, data, size);
    const std::optional<HelpFile> loaded = HelpFile::Load(QString::fromStdString(file.string()));
    FUZZ_CHECK(loaded.has_value() == !help.Topics().isEmpty());
    if (loaded) {
        FUZZ_CHECK(loaded->Topics().size() == help.Topics().size());
        for (qsizetype i = 0; i < help.Topics().size(); ++i)
            FUZZ_CHECK(loaded->Topics()[i].Id == help.Topics()[i].Id &&
                       loaded->Topics()[i].Body == help.Topics()[i].Body);
    }
    return 0;
}
