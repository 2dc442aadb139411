#pragma once

// Command bars: tool bars of a window's commands built from the menu seed
// list. The items of one menu become tool buttons, drop-down buttons and
// separators, spread over several bars by each command's bar assignment;
// adjacent buttons are marked as groups so that the style draws them
// joined. A second builder fills the user's custom command bars. The bars
// live in the window's bar list and are rebuilt in place: a rebuild clears
// and refills them, places those with content and drops those left empty.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtWidgets/QToolBar>

class QAbstractButton;
class QSpacerItem;
class TActionRegistry;
class TMainWindow;

class TCommandBar : public QToolBar
{
    Q_OBJECT

public:
    // Kinds, in the order the bars menu lists them.
    static constexpr int kMenuKind = 0;
    static constexpr int kToolWindowKind = 1;
    static constexpr int kCustomKind = 100;
    // The bar group of custom command bars.
    static constexpr int kCustomGroup = 10;

    TCommandBar(QWidget* parent, const QByteArray& menuKey, int kind, int group, int index, int position,
                Qt::ToolBarArea area);
    ~TCommandBar() override;

    const QByteArray& menuKey() const { return m_menuKey; }
    int kind() const { return m_kind; }
    // Custom bars: the bar's number in its group; 0 otherwise.
    int position() const { return m_position; }
    int group() const { return m_group; }
    int index() const { return m_index; }
    Qt::ToolBarArea area() const { return m_area; }
    // Received content during the current build.
    bool used = false;
    // Placed by a build before.
    bool placed = false;

private:
    QByteArray m_menuKey;
    int m_kind;
    int m_position;
    int m_group;
    int m_index;
    Qt::ToolBarArea m_area;
};

// Builds the bars of one menu: everything into bar when bars is null,
// otherwise into the bars of the list (bar, when given, is where the walk
// starts). menuContext is the window builder's menu kind, given to the
// drop-down menus.
void BuildCommandBars(TCommandBar* bar, QList<TCommandBar*>* bars, const QByteArray& menuKey, TMainWindow* window,
                      TActionRegistry& registry, int menuContext);
// The user's custom bars (kind 100) of the menu key.
void BuildCustomCommandBars(QList<TCommandBar*>* bars, const QByteArray& menuKey, TMainWindow* window,
                            TActionRegistry& registry);
// The bar of the item's command (or, for kind 100, of the position); null
// when the command has no bar assignment or the position is negative.
TCommandBar* FindOrCreateCommandBar(const QByteArray& menuKey, const QByteArray& itemKey, TMainWindow* window,
                                    QList<TCommandBar*>* bars, TActionRegistry& registry, int kind, int position);
// Clears the bars of the key and kind (or bar alone when bars is null);
// whether any had actions.
bool BeginCommandBarUpdate(TCommandBar* bar, QList<TCommandBar*>* bars, const QByteArray& menuKey, int kind);
// Places the bars that got content, breaking the top area into rows, and
// takes the empty ones off the window.
void EndCommandBarUpdate(QList<TCommandBar*>* bars, const QByteArray& menuKey, int kind, TMainWindow* window);
// Sets "_cm_Group" and "_cm_GroupPosition" on the button of the seed list
// item itemIndex from its shown neighbours in the menu.
void MarkButtonGroup(const QByteArray& menuKey, QObject* button, int itemIndex);
// The button's icon at 12 x 12 tinted for the colour group.
void SetGroupColorIcon(QAbstractButton* button, int colorGroup);
// A fixed 5 x 1 spacer.
QSpacerItem* NewFixedSpacer();

// The window builders' command-bar entries (CommandBarHooks): a TMainWindow's
// bars are built by BuildCommandBars and BuildCustomCommandBars into the
// builder's bar list. Installed once at start.
void InstallCommandBarHooks();
