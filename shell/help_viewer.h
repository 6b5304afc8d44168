#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "shell/help_file.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace porchlit {

class HelpSearch;

// Our help viewer: a window of its own that shows one topic of porchlit.hlp
// at a time, with contents, a keyword search and a way back.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QString helpPath);
    ~HelpViewer() override;

    // The requests the program makes (HELP_CONTEXT, HELP_QUIT, HELP_INDEX,
    // HELP_HELPONHELP, HELP_PARTIALKEY). False when the help file or the
    // topic asked for is missing; then nothing is shown.
    bool Request(unsigned command, unsigned long data);

    // The help file next to the running program.
    static QString DefaultHelpPath();

    QString CurrentTopic() const { return Current; }
    HelpSearch* SearchWindow() const { return Search; }
    const QString& HelpPath() const { return Path; }

    bool ShowTopic(const QString& id);

private:
    bool EnsureLoaded();
    void OpenSearch(const QString& partial);
    void Back();
    void LinkClicked(const QUrl& url);

    QString Path;
    std::optional<HelpFile> File;
    QString Current;
    QStringList History;
    QTextBrowser* Browser;
    QPushButton* BackButton;
    HelpSearch* Search = nullptr;
};

// The keyword search: type the start of a word, pick a keyword, then one of
// the topics it leads to.
class HelpSearch : public QDialog {
    Q_OBJECT
public:
    HelpSearch(const HelpFile& file, QWidget* parent);

    void SetPartialKey(const QString& text);
    // Puts the focus in the keyword box with its text selected.
    void FocusKey();
    QString SelectedKeyword() const;
    QStringList TopicTitles() const;
    // Shows the selected topic; false when there is none.
    bool GoTo();

signals:
    void TopicChosen(const QString& id);

private:
    void KeywordChanged();

    const HelpFile& File;
    QLineEdit* Key;
    QListWidget* KeywordList;
    QListWidget* TopicList;
};

} // namespace porchlit
