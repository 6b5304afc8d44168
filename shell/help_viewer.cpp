/*
 * Runs the help window and its keyword search dialog. Program requests, links, Back and search
 * results all go through ShowTopic, which looks the topic up, records the page being left and puts
 * the new one in the browser. The help file is loaded on first need and then kept. The dialog is
 * built at the first search and reused; it turns a keyword into a list of topics and hands the
 * chosen id back through a signal.
 */
#include "shell/help_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "flyer/settings.h"
#include "resources/commands.h"
#include "resources/images.h"

namespace porchlit {

HelpViewer::HelpViewer(QString helpPath) : Path(std::move(helpPath)) {
    setWindowTitle(QStringLiteral("Porchlit Help"));
    setWindowIcon(FrameIcon());
    auto* contents = new QPushButton(QStringLiteral("&Contents"));
    auto* search = new QPushButton(QStringLiteral("&Search"));
    BackButton = new QPushButton(QStringLiteral("&Back"));
    auto* howTo = new QPushButton(QStringLiteral("&How to Use Help"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {contents, search, BackButton, howTo}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    Browser = new QTextBrowser;
    // The browser must not follow links itself: LinkClicked sends them through ShowTopic, so that
    // Current, History and the window title stay in step with the page.
    Browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser);
    resize(560, 520);

    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(HelpContentsTopic); });
    connect(search, &QPushButton::clicked, this, [this] { OpenSearch(QString()); });
    connect(BackButton, &QPushButton::clicked, this, &HelpViewer::Back);
    connect(howTo, &QPushButton::clicked, this, [this] { ShowTopic(HelpOnHelpTopic); });
    connect(Browser, &QTextBrowser::anchorClicked, this, &HelpViewer::LinkClicked);
    BackButton->setEnabled(false);
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
}

HelpViewer::~HelpViewer() = default;

QString HelpViewer::DefaultHelpPath() {
    // Beside the program, else in the package's data folder. Beside it the
    // name is matched without regard to case: the installer puts the file in
    // place as PORCHLIT.HLP.
    const QDir dir(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("porchlit.hlp");
    const QStringList found = dir.entryList({name}, QDir::Files);
    if (found.isEmpty()) {
        const std::filesystem::path data = PackageDataDir(QFile::encodeName(dir.path()).toStdString());
        if (!data.empty())
            return QFile::decodeName((data / "porchlit.hlp").c_str());
    }
    // The lower-case spelling wins if several are found; PORCHLIT.HLP alone is taken as it is.
    // With nothing found the path still names porchlit.hlp here, and EnsureLoaded tries it on
    // later requests.
    return dir.filePath(found.isEmpty() || found.contains(name) ? name : found.first());
}

// Once set, File is not replaced. HelpSearch relies on that, because it keeps a reference to the
// HelpFile inside.
bool HelpViewer::EnsureLoaded() {
    // Read again on every request until it works, so a help file put in
    // place while the program runs is found.
    if (!File)
        File = HelpFile::Load(Path);
    return File.has_value();
}

bool HelpViewer::Request(unsigned command, unsigned long data) {
    // Quitting comes before the load, so it succeeds even with no help file in place.
    if (command == HELP_QUIT) {
        if (Search)
            Search->close();
        close();
        return true;
    }
    if (!EnsureLoaded())
        return false;
    switch (command) {
    case HELP_CONTEXT: {
        // An unknown context number returns false before anything on screen changes.
        const HelpTopic* topic = File->FindContext(data);
        return topic && ShowTopic(topic->Id);
    }
    case HELP_INDEX:
        return ShowTopic(HelpContentsTopic);
    case HELP_HELPONHELP:
        return ShowTopic(HelpOnHelpTopic);
    case HELP_PARTIALKEY:
        // The data would point at a key to start with; the program always
        // sends 0, which opens the search with nothing typed.
        if (Current.isEmpty() && !ShowTopic(HelpContentsTopic))
            return false;
        OpenSearch(QString());
        return true;
    default:
        return false;
    }
}

// Both checks come before any change, so a failed lookup leaves the page, title and history as
// they were.
bool HelpViewer::ShowTopic(const QString& id) {
    if (!EnsureLoaded())
        return false;
    const HelpTopic* topic = File->Find(id);
    if (!topic)
        return false;
    // Showing the current topic again adds no step: going from contents to howtouse makes the
    // history [contents], and asking for howtouse once more leaves it so. This must run before
    // Current is overwritten.
    if (!Current.isEmpty() && Current != id)
        History << Current;
    Current = id;
    BackButton->setEnabled(!History.isEmpty());
    Browser->setHtml(File->PageHtml(*topic));
    setWindowTitle(QStringLiteral("Porchlit Help - %1").arg(topic->Title));
    show();
    raise();
    activateWindow();
    return true;
}

void HelpViewer::Back() {
    if (History.isEmpty())
        return;
    const QString previous = History.takeLast();
    // Otherwise ShowTopic would record the page being left, and Back would swing between two
    // pages. A history of [contents, howtouse] with a third topic on show becomes [contents] with
    // howtouse on show.
    Current.clear();
    ShowTopic(previous);
    // ShowTopic put nothing on the history because Current was empty.
    BackButton->setEnabled(!History.isEmpty());
}

void HelpViewer::LinkClicked(const QUrl& url) {
    // Links between topics are "#id"; nothing leaves the help file.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
        ShowTopic(url.fragment());
}

void HelpViewer::OpenSearch(const QString& partial) {
    if (!EnsureLoaded())
        return;
    if (!Search) {
        Search = new HelpSearch(*File, this);
        connect(Search, &HelpSearch::TopicChosen, this, [this](const QString& id) { ShowTopic(id); });
    }
    // The key is set before FocusKey runs, so that the selection covers the text that ends up in
    // the box.
    Search->SetPartialKey(partial);
    Search->show();
    Search->raise();
    Search->activateWindow();
    Search->FocusKey();
}

// ---- search ------------------------------------------------------------------

HelpSearch::HelpSearch(const HelpFile& file, QWidget* parent) : QDialog(parent), File(file) {
    setWindowTitle(QStringLiteral("Search"));
    auto* prompt = new QLabel(QStringLiteral("Type a &word, or select one from the list.\n"
                                             "Then choose Show Topics."));
    Key = new QLineEdit;
    prompt->setBuddy(Key);
    KeywordList = new QListWidget;
    // SetPartialKey uses the result of FirstKeywordMatching as a row number here, so the list must
    // keep the order Keywords() gives and not be sorted or filtered on its own.
    KeywordList->addItems(File.Keywords());
    auto* show = new QPushButton(QStringLiteral("&Show Topics"));
    auto* topicsLabel = new QLabel(QStringLiteral("Select a &topic, then choose Go To."));
    TopicList = new QListWidget;
    topicsLabel->setBuddy(TopicList);
    auto* goTo = new QPushButton(QStringLiteral("&Go To"));
    auto* cancel = new QPushButton(QStringLiteral("Close"));
    // Enter in the box or the keyword list shows the topics; a button with
    // the focus still takes Enter itself. Esc closes the search (QDialog).
    show->setDefault(true);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(prompt);
    left->addWidget(Key);
    left->addWidget(KeywordList);
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(cancel);
    right->addWidget(show);
    right->addStretch();
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    auto* bottomLeft = new QVBoxLayout;
    bottomLeft->addWidget(topicsLabel);
    bottomLeft->addWidget(TopicList);
    bottom->addLayout(bottomLeft);
    auto* bottomRight = new QVBoxLayout;
    bottomRight->addWidget(goTo);
    bottomRight->addStretch();
    bottom->addLayout(bottomRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(bottom, 2);
    resize(420, 400);

    // textEdited fires for the user's typing but not for setText, so text the code puts in the box
    // does not start another search.
    connect(Key, &QLineEdit::textEdited, this, [this](const QString& text) { SetPartialKey(text); });
    connect(Key, &QLineEdit::returnPressed, this, &HelpSearch::KeywordChanged);
    connect(KeywordList, &QListWidget::currentRowChanged, this, [this] {
        // While the user types, the row follows the box and the text is left alone: typing "fo"
        // may select "fonts" but must not complete it. With the focus elsewhere, the box follows
        // the row.
        if (KeywordList->currentItem() && !Key->hasFocus())
            Key->setText(KeywordList->currentItem()->text());
        KeywordChanged();
    });
    connect(KeywordList, &QListWidget::itemActivated, this, &HelpSearch::KeywordChanged);
    connect(show, &QPushButton::clicked, this, &HelpSearch::KeywordChanged);
    connect(goTo, &QPushButton::clicked, this, &HelpSearch::GoTo);
    connect(TopicList, &QListWidget::itemActivated, this, &HelpSearch::GoTo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void HelpSearch::FocusKey() {
    // Selected, so that typing replaces the keyword the box starts with.
    Key->setFocus(Qt::OtherFocusReason);
    Key->selectAll();
}

void HelpSearch::SetPartialKey(const QString& text) {
    // setText would move the cursor to the end, so it is skipped when the text came from the box
    // itself.
    if (Key->text() != text)
        Key->setText(text);
    // Empty text goes to the top of the list. Text that no keyword starts with gives -1, and the
    // row selected before stays.
    const int row = text.isEmpty() ? 0 : File.FirstKeywordMatching(text);
    if (row >= 0) {
        KeywordList->setCurrentRow(row);
        KeywordList->scrollToItem(KeywordList->item(row), QAbstractItemView::PositionAtTop);
    }
    // Setting the row that is already current emits no signal, so the topics are refreshed here
    // too. A second refresh after a row change does no harm, as KeywordChanged rebuilds the list
    // from nothing.
    KeywordChanged();
}

QString HelpSearch::SelectedKeyword() const {
    return KeywordList->currentItem() ? KeywordList->currentItem()->text() : QString();
}

void HelpSearch::KeywordChanged() {
    TopicList->clear();
    for (const HelpTopic* topic : File.TopicsFor(SelectedKeyword())) {
        auto* item = new QListWidgetItem(topic->Title, TopicList);
        // The id travels with the item, so GoTo does not depend on titles being unique.
        item->setData(Qt::UserRole, topic->Id);
    }
    if (TopicList->count() > 0)
        TopicList->setCurrentRow(0);
}

QStringList HelpSearch::TopicTitles() const {
    QStringList titles;
    for (int i = 0; i < TopicList->count(); ++i)
        titles << TopicList->item(i)->text();
    return titles;
}

bool HelpSearch::GoTo() {
    QListWidgetItem* item = TopicList->currentItem();
    if (!item)
        return false;
    // The viewer's handler runs inside this emit, so the topic is looked up and shown before the
    // dialog closes.
    emit TopicChosen(item->data(Qt::UserRole).toString());
    close();
    return true;
}

} // namespace porchlit
