/*
 * Reads an HTML help file into topics, one for each section element with an id, and answers
 * lookups by id, context number and keyword. Load reads the file and leaves the work to Parse,
 * which picks the pieces out with regular expressions. The lookups return pointers into the topic
 * list, so these hold only while the HelpFile lives and its list is unchanged. PageHtml joins a
 * topic's body with the shared style sheet for display.
 */
#include "shell/help_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace porchlit {

namespace {

QString PlainText(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
}

// Finds values in double quotes only, and decodes entities in them through PlainText. A missing
// attribute reads as empty.
QString Attribute(const QString& attributes, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(attributes);
    return m.hasMatch() ? PlainText(m.captured(1)) : QString();
}

} // namespace

std::optional<HelpFile> HelpFile::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    HelpFile help = Parse(QString::fromUtf8(file.readAll()));
    // A file without a single topic counts as a failure, like one that cannot be opened.
    if (help.TopicList.isEmpty())
        return std::nullopt;
    return help;
}

HelpFile HelpFile::Parse(const QString& source) {
    HelpFile help;
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    // Comments may mention tags; they are no part of any topic.
    QString html = source;
    html.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), options));

    const QRegularExpressionMatch style =
        QRegularExpression(QStringLiteral("<style[^>]*>(.*?)</style>"), options).match(html);
    if (style.hasMatch())
        help.StyleSheet = style.captured(1);

    // The body ends at the first closing tag, so sections must not be nested.
    const QRegularExpression section(QStringLiteral("<section\\b([^>]*)>(.*?)</section>"), options);
    const QRegularExpression heading(QStringLiteral("<h[12][^>]*>(.*?)</h[12]>"), options);
    for (auto it = section.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        HelpTopic topic;
        topic.Id = Attribute(m.captured(1), QStringLiteral("id"));
        if (topic.Id.isEmpty())
            continue;
        // A missing or non-numeric value becomes 0, which FindContext treats as no context.
        topic.Context = Attribute(m.captured(1), QStringLiteral("data-context")).toULong();
        // "open; save ;" gives the two keywords "open" and "save".
        for (const QString& k : Attribute(m.captured(1), QStringLiteral("data-keywords")).split(QLatin1Char(';')))
            if (!k.trimmed().isEmpty())
                topic.Keywords << k.trimmed();
        topic.Body = m.captured(2);
        const QRegularExpressionMatch h = heading.match(topic.Body);
        // A topic with no heading, or one that reads as nothing, goes by its name.
        topic.Title = h.hasMatch() ? PlainText(h.captured(1)) : QString();
        if (topic.Title.isEmpty())
            topic.Title = topic.Id;
        help.TopicList << topic;
    }
    return help;
}

// Matches case exactly; of topics sharing an id, the first is returned.
const HelpTopic* HelpFile::Find(const QString& id) const {
    for (const HelpTopic& t : TopicList)
        if (t.Id == id)
            return &t;
    return nullptr;
}

const HelpTopic* HelpFile::FindContext(unsigned long context) const {
    if (context == 0)
        return nullptr;
    for (const HelpTopic& t : TopicList)
        if (t.Context == context)
            return &t;
    return nullptr;
}

// Of spellings that differ only in case, the first met in topic order is kept.
QStringList HelpFile::Keywords() const {
    QStringList all;
    for (const HelpTopic& t : TopicList)
        for (const QString& k : t.Keywords)
            if (!all.contains(k, Qt::CaseInsensitive))
                all << k;
    std::sort(all.begin(), all.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return all;
}

// The result is an index into the sorted list Keywords returns. Blank input matches the first
// keyword; -1 means no match.
int HelpFile::FirstKeywordMatching(const QString& partial) const {
    const QStringList all = Keywords();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].startsWith(partial.trimmed(), Qt::CaseInsensitive))
            return static_cast<int>(i);
    return -1;
}

QList<const HelpTopic*> HelpFile::TopicsFor(const QString& keyword) const {
    QList<const HelpTopic*> found;
    for (const HelpTopic& t : TopicList)
        if (t.Keywords.contains(keyword, Qt::CaseInsensitive))
            found << &t;
    return found;
}

QString HelpFile::PageHtml(const HelpTopic& topic) const {
    // Both values go in with one arg call, so a "%2" inside the style sheet is not taken for a
    // placeholder.
    return QStringLiteral("<html><head><style>%1</style></head><body>%2</body></html>").arg(StyleSheet, topic.Body);
}

} // namespace porchlit
