#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace porchlit {

// One page of the help file.
struct HelpTopic {
    QString Id;
    QString Title;
    unsigned long Context = 0; // the number dialogs ask for; 0 for none
    QStringList Keywords;
    QString Body; // HTML of the topic
};

// The help file: one HTML document whose <section id=... data-context=...
// data-keywords="a;b"> elements are its topics. "contents" is the table of
// contents and "howtouse" explains the viewer.
class HelpFile {
public:
    static std::optional<HelpFile> Load(const QString& path);
    static HelpFile Parse(const QString& html);

    const QList<HelpTopic>& Topics() const { return TopicList; }
    const HelpTopic* Find(const QString& id) const;
    const HelpTopic* FindContext(unsigned long context) const;

    // Every keyword once, sorted without regard to case.
    QStringList Keywords() const;
    // The first keyword that starts with the typed text (case ignored), or -1.
    int FirstKeywordMatching(const QString& partial) const;
    // The topics a keyword leads to, in file order.
    QList<const HelpTopic*> TopicsFor(const QString& keyword) const;

    // A topic as a page of its own, with the file's style sheet.
    QString PageHtml(const HelpTopic& topic) const;

private:
    QList<HelpTopic> TopicList;
    QString StyleSheet;
};

inline const QString HelpContentsTopic = QStringLiteral("contents");
inline const QString HelpOnHelpTopic = QStringLiteral("howtouse");

} // namespace porchlit
