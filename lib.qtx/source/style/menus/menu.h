#pragma once

// TMenu: the program's menu, used for every pop-up, context, menu-bar and
// inline menu. On top of QMenu it assigns keyboard accelerators on every
// showing, executes modally so that the chosen entry runs only after the
// menu has closed (with the entries in their state from before), guards
// against reopening a context menu by the click that closed it, filters its
// entries through an optional search field, binds checkable and radio
// entries to program variables and keeps "live" entries that act at once.
// Main thread only.

#include "lib.qtx/source/widgets/menu_caption.h"

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

#include <cstdint>
#include <functional>
#include <memory>

class QActionGroup;
class TAction;
class TLineEdit;

enum class EEventProcessing : int {
    NotHandled = 0,
    Handled = 1,
};

// The action data values that a search keeps visible or hides.
inline constexpr const char* kPersistentMenuEntry = "PersistentMenuEntry";
inline constexpr const char* kHiddenMenuEntry = "HiddenMenuEntry";
// In the entry lists of line-edit context menus this text makes a separator.
inline constexpr const char* kMenuSeparatorMarker = "$$---$$";

class TMenu : public QMenu
{
    Q_OBJECT

public:
    enum EKind : int {
        MainMenuBarMenu = 0,
        PopupMenu = 1,
        InlineMenu = 2,
    };
    using TItemRightClickHandler = std::function<EEventProcessing(TMenu* menu, const QPoint& pos, QAction* action)>;

    TMenu(int kind, QWidget* parent);
    ~TMenu() override;

    // Executes modally at a global position; the chosen entry when it is a
    // TAction, null when nothing was chosen, the entry is a plain QAction
    // or the menu was deleted meanwhile.
    TAction* exec(const QPoint& pos);

    TMenu* addSubMenu(const QString& title);
    TMenu* addSubMenu(const QIcon& icon, const QString& title, QAction** outAction = nullptr);

    TAction* AddAndConnectCheckableAction(const QString& text, bool* value);
    TAction* AddAndConnectRadioAction(const QString& text, int* value, int id, QActionGroup* group);

    void setAboutToShowCallback(std::function<void()> callback) { m_aboutToShowCallback = std::move(callback); }
    void setItemRightClickHandler(TItemRightClickHandler handler) { m_itemRightClickHandler = std::move(handler); }
    void setNonModal() { m_nonModal = true; }
    void setRecordCheckFunctions() { m_recordCheckFunctions = true; }
    void clearCheckFunctions() { m_checkFunctions.clear(); }
    void addLiveAction(QAction* action) { m_liveActions.insert(action); }
    bool isLiveAction(const QAction* action) const { return m_liveActions.contains(action); }

    void noteScreenSizeAt(const QPoint& pos);
    TLineEdit* searchField() const;
    void focusSearchField();

    int64_t id() const { return m_id; }
    int kind() const { return m_kind; }
    QSize screenSize() const { return m_screenSize; }
    bool isNonModal() const { return m_nonModal; }
    bool isExecuting() const { return m_executing; }
    bool whatsThisEntered() const { return m_whatsThisEntered; }
    bool searchMatchesTitles() const { return m_searchMatchesTitles; }
    QWidgetAction* searchAction() const { return m_searchAction.data(); }
    // The number of entries whose states a running modal execution keeps.
    int savedStateCount() const;

    QSize minimumSizeHint() const override;

    // Public members, set by the code that creates the menu and read by the style.
    TMenuCaption caption; // reserves its room in the contents margins
    int iconColumnWidth = 0;      // 0: the style computes it
    int inlineItemHeight = 8;     // kind 2: below 10000 added, from 10000 on the height + 10000
    int extraItemHeight = 0;
    int separatorExtraLength = 0; // may be negative
    bool screenSizeChanged = false;
    bool showShortcutText = true;
    bool hoverHelpEnabled = true;
    bool dropDown = false;        // opened below a button

signals:
    void signalAboutToBeAutoEnabled(bool* canEnable);
    void signalAboutToShowModalMenu();

public slots:
    void _ExecuteCheckFunctions();
    void _EnableParent();

protected slots:
    virtual void _AboutToShow();
    virtual void _AboutToHide();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    friend void AddSearchField(TMenu*, const QVariantList&, const QVariantList&, QAction*, bool);
    friend void RunMenuSearch(TMenu*, const QString&, const QVariantList&, const QVariantList&);
    struct TSavedStates;

    // The outermost TMenu of the menu and its ancestors.
    TMenu* outermostMenu();
    bool hasSearchFieldHere() const { return !m_searchAction.isNull(); }
    // Whether the menu or a TMenu among its ancestors has a search field.
    bool searchFieldInChain() const;
    void saveStates();

    int64_t m_id;
    int m_kind;
    QSize m_screenSize{-1, -1};
    std::function<void()> m_aboutToShowCallback;
    QList<std::function<void()>> m_checkFunctions;
    QPointer<QWidgetAction> m_searchAction;
    // Owned by the running exec, which outlives a deletion of the menu.
    TSavedStates* m_savedStates = nullptr;
    TSortedPointerSet m_liveActions;
    TItemRightClickHandler m_itemRightClickHandler;
    bool m_searchMatchesTitles = false;
    bool m_whatsThisEntered = false;
    bool m_nonModal = false;
    bool m_keepOpen = false;
    bool m_recordCheckFunctions = false;
    bool m_filtering = false;
    bool m_executing = false;
};

// True only while a TMenu passes a mouse release on to QMenu: a command
// that runs now comes from a menu click.
bool IsMenuClickInProgress();

// Gives the menu its search field, inserted before the given action (at the
// end when null). The values extend the data that a search keeps visible
// and hides; matchTitles lets an entry match by the title of its menu.
void AddSearchField(TMenu* menu, const QVariantList& keepValues, const QVariantList& hideValues, QAction* before,
                    bool matchTitles);
// Runs the search of the menu for the text as the field does on every edit.
void RunMenuSearch(TMenu* menu, const QString& text, const QVariantList& keepValues, const QVariantList& hideValues);
// Filters the entries of the menu and its sub-menus; true when nothing of the
// menu is left visible. Empty text shows and enables every hidden entry.
bool FilterMenuEntries(QMenu* menu, const QString& text, const QVariantList& keep, const QVariantList& hide,
                       bool matchTitles);

// Gives every entry of the menu and, recursively, of its sub-menus that has
// no mnemonic one, where a free character allows. Texts change for good.
void AssignMenuAccelerators(QMenu* menu);
// Whether the character counts as an accelerator: digits, A to Z and the
// Latin-1 letters from U+00C0, case ignored.
bool IsAcceleratorCharacter(QChar c);
