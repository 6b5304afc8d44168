/*
 * Builds the main window around the MDI client and keeps its menus, tool bar and status bar in
 * step with the documents. The popups of both menus are made once, with one QAction per command,
 * and the menu bar is refilled from them as documents come and go. A triggered action goes through
 * Dispatch to whoever handles the command, after which the menu and every action's state are
 * worked out again. A filter on the whole application watches keys and pointer for the lock
 * indicators and the hints.
 */
#include "shell/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include "dialogs/prompts.h"
#include "resources/commands.h"
#include "resources/images.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/app.h"
#include "shell/child.h"
#include "shell/client.h"
#include "shell/file_drop.h"
#include "shell/keyboard_state.h"
#include "shell/window_layout.h"
#include "shell/window_list.h"

namespace porchlit {

namespace {

// The view need not end in a null character, so its length is passed along.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tool bar, left to right; 0 is a gap of six pixels.
constexpr int ToolBarLayout[] = {CM_FILENEW,
                                 CM_FILEOPEN,
                                 CM_FILESAVE,
                                 0,
                                 CM_FILEPRINT,
                                 0,
                                 CM_EDITPROPERTY,
                                 CM_EDITLOANPROGRAMS,
                                 CM_EDITSPECIALAD,
                                 0,
                                 CM_VIEWPAGEWIDTH,
                                 CM_VIEWWHOLEPAGE,
                                 0,
                                 CM_HELPCONTENTS};
constexpr int ToolBarGap = 6;

// UpdateCommands sets a tick for these commands alone; the others have no checked state.
bool IsCheckable(int command) {
    return IsIncludeCommand(command) || IsViewCommand(command);
}

} // namespace

Frame::Frame(App& app, Client* client) : Application(app), MdiClient(client) {
    setWindowTitle(QStringLiteral("Porchlit"));
    setWindowIcon(FrameIcon());
    setCentralWidget(MdiClient);

    // Popups are keyed by the address of their resource, and UpdateMenu looks them up by the same
    // address. They must all be made before its first call, since at() throws on a missing key.
    for (const MenuResource* menu : {&FrameMenu(), &DocumentMenu()})
        for (const MenuPopup& popup : menu->Popups)
            Popups[&popup] = MakePopup(popup);
    // Comes after the popups, because the tool bar reuses the actions made for menu items.
    BuildToolBar();
    BuildStatusBar();
    // A highlighted popup title shows the popup's hint.
    connect(menuBar(), &QMenuBar::hovered, this, [this](QAction* action) {
        // ShowHint resets BarHint, so the flag has to be set after the call.
        ShowHint(action->statusTip());
        BarHint = true;
    });

    connect(MdiClient, &Client::CommandsChanged, this, [this] {
        UpdateMenu();
        UpdateCommands();
    });
    // Installed on the application object, the filter sees key events whichever widget has the
    // focus.
    qApp->installEventFilter(this);
    UpdateMenu();
    UpdateCommands();
    // Large enough on a common screen that a new flyer shows its title.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred in the area that task bars leave free: a window 900 wide on an area 1920 wide
        // starts 510 from its left edge.
        const QRect available = screen->availableGeometry();
        const QSize size = FrameStartSize(available.size());
        setGeometry(QRect(available.topLeft() +
                              QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2),
                          size));
    } else {
        resize(900, 700);
    }
}

Frame::~Frame() {
    qApp->removeEventFilter(this);
    // Closing the window below hides the document windows, which would ask
    // for enablers on members already gone.
    MdiClient->disconnect(this);
}

// A command listed in both menus gets the same action back, with the text it was first made with.
// A second action with the same shortcut would make the key ambiguous to Qt, and neither would
// fire.
QAction* Frame::MakeAction(int command, const QString& text) {
    auto it = Actions.find(command);
    if (it != Actions.end())
        return it->second;
    auto* action = new QAction(text, this);
    action->setData(command);
    action->setStatusTip(Text(HintText(command)));
    action->setCheckable(IsCheckable(command));
    // The tool bar later sets an icon on this same action; menus go on showing text alone.
    action->setIconVisibleInMenu(false);
    // A disabled action ignores its keys, so they follow the enable rule.
    if (const std::string_view keys = ShortcutKeys(command); !keys.empty())
        action->setShortcut(QKeySequence(Text(keys)));
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    Actions[command] = action;
    return action;
}

QMenu* Frame::MakePopup(const MenuPopup& popup) {
    auto* menu = new QMenu(Text(popup.Text), this);
    // A popup without a hint string gets an empty tip, which ShowHint treats as a request to clear
    // the message.
    menu->menuAction()->setStatusTip(Text(LoadString(PopupHintId(popup)).value_or("")));
    for (const MenuItem& item : popup.Items) {
        if (item.IsSeparator())
            menu->addSeparator();
        else
            menu->addAction(MakeAction(item.Command, Text(item.Text)));
    }
    // Every item is brought up to date before its menu shows; the hint goes
    // when the menu closes.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        ShowHint(menu->menuAction()->statusTip());
        // Set before UpdateCommands, so that the enable rules already run with it true.
        Application.PrinterMayLoad = true; // what the menu shows is true from the first time
        UpdateCommands();
        // The window list belongs to the popup that holds CM_CLOSECHILDREN, and is built afresh at
        // each opening.
        if (menu->actions().contains(Action(CM_CLOSECHILDREN)))
            RefreshWindowList(menu);
    });
    connect(menu, &QMenu::aboutToHide, this, [this] { statusBar()->clearMessage(); });
    menu->installEventFilter(this);
    return menu;
}

void Frame::BuildToolBar() {
    Tools = addToolBar(QStringLiteral("Tools"));
    Tools->setObjectName(QStringLiteral("ToolBar"));
    Tools->setMovable(false);
    Tools->setFloatable(false);
    Tools->setIconSize(QSize(ToolGlyphSize, ToolGlyphSize));
    Tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Tools->setContextMenuPolicy(Qt::PreventContextMenu);
    for (int command : ToolBarLayout) {
        if (command == 0) {
            auto* gap = new QWidget;
            gap->setFixedWidth(ToolBarGap);
            Tools->addWidget(gap);
            continue;
        }
        // Action returns null for a command no popup lists, so each command in ToolBarLayout must
        // also be a menu item.
        QAction* action = Action(command);
        action->setIcon(LoadGlyphIcon(command));
        Tools->addAction(action);
    }
}

void Frame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    // The order must match the array of states in UpdateIndicators, which pairs labels and states
    // by index.
    const char* names[] = {"CAPS", "NUM", "SCRL", "OVR"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel;
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for the name even while the label is blank, so the status bar does not shift
        // when a lock changes.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1String(names[i])) + 12);
        // The name is kept as a property because the text itself is emptied while the indicator is
        // off.
        label->setProperty("indicator", QLatin1String(names[i]));
        bar->addPermanentWidget(label);
        IndicatorLabels[i] = label;
    }
    UpdateIndicators();
}

QAction* Frame::Action(int command) const {
    auto it = Actions.find(command);
    return it == Actions.end() ? nullptr : it->second;
}

// Searches the popups now on the menu bar, not all that were made. The text must match exactly,
// with any ampersand that marks its shortcut letter.
QMenu* Frame::Popup(const QString& text) const {
    for (QAction* action : menuBar()->actions())
        if (action->menu() && action->text() == text)
            return action->menu();
    return nullptr;
}

void Frame::ShowHint(const QString& text) {
    BarHint = false;
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text.left(static_cast<qsizetype>(HintMaxLength)));
}

QString Frame::Hint() const {
    return statusBar()->currentMessage();
}

// ---- commands -------------------------------------------------------------------

void Frame::Dispatch(int command) {
    // The first taker wins: the frame for CM_EXIT, then the application, then the client. A
    // command none of them handles just causes the refresh below. Exit goes through close(), so
    // closeEvent can still refuse it.
    if (command == CM_EXIT)
        close();
    else if (App::Handles(command))
        Application.Command(command);
    else if (Client::Handles(command))
        MdiClient->Command(command);
    UpdateMenu();
    UpdateCommands();
}

void Frame::UpdateCommands() {
    for (auto& [command, action] : Actions) {
        // Commands the client does not handle keep this default and stay enabled.
        CommandState state{true, std::nullopt};
        if (Client::Handles(command))
            state = MdiClient->Enable(command);
        action->setEnabled(state.Enabled);
        // No checked value counts as unticked. setChecked does not emit triggered, so the refresh
        // never dispatches a command.
        if (action->isCheckable())
            action->setChecked(state.Checked.value_or(false));
    }
}

void Frame::UpdateMenu() {
    const bool documents = !MdiClient->Children().isEmpty();
    const int wanted = documents ? DocumentMenuId : FrameMenuId;
    // MenuId starts at 0, which is neither menu, so the constructor's call fills the bar. Later
    // calls stop here unless the first document has appeared or the last has gone.
    if (wanted == MenuId)
        return;
    MenuId = wanted;
    const MergedMenu merged = MergeMenus(FrameMenu(), documents ? &DocumentMenu() : nullptr);
    QMenuBar* bar = menuBar();
    // Takes the popups off the bar without deleting them, since the frame owns them; they are
    // added again below.
    bar->clear();
    for (int i = 0; i < merged.Count; ++i)
        bar->addMenu(Popups.at(merged.Popups[i]));
}

void Frame::RefreshWindowList(QMenu* menu) {
    // WindowList holds exactly what the last opening added, separator included, so the menu's
    // fixed items stay untouched. It is emptied before the early return, so no deleted action
    // stays in it.
    for (QAction* action : WindowList) {
        menu->removeAction(action);
        delete action;
    }
    WindowList.clear();
    const QList<Child*> children = MdiClient->Children();
    if (children.isEmpty())
        return;
    WindowList << menu->addSeparator();
    Child* active = MdiClient->ActiveChild();
    constexpr int listed = CM_LASTWINDOW - CM_FIRSTWINDOW + 1; // nine
    const qsizetype activeAt = children.indexOf(active);
    // With twelve windows and the active one at index 10, places 1 to 8 show the first eight and
    // place 9 shows the active one. With no active window activeAt is -1 and the plain order
    // holds.
    for (int i = 0; i < children.size() && i < listed; ++i) {
        // An active window beyond the first nine takes the ninth place.
        Child* child = i == listed - 1 && activeAt >= listed ? active : children[i];
        // An ampersand in the title is doubled, or Qt would take it as the mark of a shortcut
        // letter.
        QString title = child->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Owned by the frame like every item, so that highlighting one
        // clears the hint there, from the keyboard too.
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title), this);
        menu->addAction(entry);
        // The number lets eventFilter recognise the entry as one without a hint. The entry is not
        // in Actions, so it bypasses Dispatch and acts through its own connection.
        entry->setData(CM_FIRSTWINDOW + i);
        entry->setCheckable(true);
        entry->setChecked(child == active);
        // The window may have closed since the list was built, so the pointer is looked up among
        // the present children before it is used.
        connect(entry, &QAction::triggered, this, [this, child] {
            if (MdiClient->Children().contains(child))
                MdiClient->setActiveSubWindow(child);
        });
        WindowList << entry;
    }
    if (children.size() > listed) {
        auto* more = new QAction(QStringLiteral("&More Windows..."), this);
        menu->addAction(more);
        connect(more, &QAction::triggered, this, &Frame::MoreWindows);
        WindowList << more;
    }
}

void Frame::MoreWindows() {
    // The captions are made from this copy in the same order, so the index the dialog returns fits
    // it even if windows close while the dialog is up.
    const QList<Child*> children = MdiClient->Children();
    QStringList captions;
    for (Child* child : children)
        captions << child->windowTitle();
    WindowListDialog dialog(this, captions, static_cast<int>(children.indexOf(MdiClient->ActiveChild())));
    if (Application.Ui().Exec(dialog) != QDialog::Accepted)
        return;
    const int chosen = dialog.Chosen();
    // The list is the one shown: a window closed meanwhile is not chosen.
    if (chosen >= 0 && chosen < children.size() && MdiClient->Children().contains(children[chosen]))
        MdiClient->setActiveSubWindow(children[chosen]);
}

// ---- events ------------------------------------------------------------------------

void Frame::closeEvent(QCloseEvent* event) {
    // Reached by the window's close button and by CM_EXIT alike; a refusal keeps the window open
    // and Closed is not emitted.
    if (!Application.CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

bool Frame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Hints of items, popups and buttons; an empty tip clears the message.
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Handled here instead of by QMainWindow, so that each hint passes through ShowHint, which
        // limits its length and resets BarHint.
        return true;
    }
    return QMainWindow::event(event);
}

// The filter just observes: every case goes on to the base class, and no event is swallowed here.
bool Frame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        // Over a separator (or nothing) no item is highlighted: no hint.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* under = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!under || under->isSeparator() || IsWindowListCommand(under->data().toInt()))
                statusBar()->clearMessage();
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key press passes the filter once per receiver on its way up;
        // the first widget to get it counts.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        // Auto-repeat is ignored, so holding Insert down toggles the mode once.
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat() && watched == target)
            Overtype = !Overtype;
        if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock || key->key() == Qt::Key_ScrollLock ||
            key->key() == Qt::Key_Insert)
            UpdateIndicators();
        break;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Lock keys are read again on release, since the state may change only then. Insert is
        // left out because Overtype changes on the press.
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            UpdateIndicators();
        break;
    }
    case QEvent::Leave:
    case QEvent::FocusOut:
        // A popup title is highlighted only while the pointer or the
        // keyboard is on the menu bar; with no menu open its hint goes too.
        if (watched == menuBar() && BarHint && !QApplication::activePopupWidget())
            ShowHint(QString());
        break;
    case QEvent::ApplicationActivate:
        // A lock key pressed while another application was active sent no event here, so the state
        // is read afresh.
        UpdateIndicators();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Frame::UpdateIndicators() {
    const std::optional<LockState> locks = QueryLockState();
    // When the lock state cannot be read, the three lock labels stay blank; Overtype is the
    // frame's own and shows regardless.
    const bool on[4] = {locks && locks->Caps, locks && locks->Num, locks && locks->Scroll, Overtype};
    for (int i = 0; i < 4; ++i)
        if (IndicatorLabels[i])
            IndicatorLabels[i]->setText(on[i] ? IndicatorLabels[i]->property("indicator").toString() : QString());
}

QStringList Frame::Indicators() const {
    QStringList shown;
    for (QLabel* label : IndicatorLabels)
        shown << (label ? label->text() : QString());
    return shown;
}

void Frame::dragEnterEvent(QDragEnterEvent* event) {
    // The same test as in dropEvent, so a drag without local files is not accepted on entry.
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Frame::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // The point is already in the frame's coordinates; drops on the client area are mapped to them
    // before they reach DropFiles.
    const QPoint point = event->position().toPoint();
    Application.DropFiles(files, point, rect().contains(point));
}

} // namespace porchlit
