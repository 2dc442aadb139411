#pragma once

// The dock model: the abstract parts through which the docking engine sees
// what can be docked (panels, tab groups, the centre) and where it can go
// (dock areas: tab groups, splitters, the centre, the dock space), the
// identity of dockable contents, and the place of a new tab inside a tab
// group. Each concrete class is a QWidget first and one of these second.
// Main thread only.

#include "lib.qtx/source/documents/dock_place.h"
// TTabColor: the colour of a panel's tab; document views take their file item's.
#include "lib.qtx/source/documents/tab_color.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtGui/QIcon>

class QWidget;
class APanel;
class ASplitter;
class ATabGroup;

// Dock flags of a dockable (an int). A tab group holds the low seven bits
// that all of its panels hold; 0x010 is carried along without a meaning here.
constexpr int kDockFitsWide = 0x001;      // may become wider than tall (above, below, or a tab of a wide area)
constexpr int kDockFitsTall = 0x002;      // may become taller than wide
constexpr int kDockTransposable = 0x004;  // the size check is tried once more with the size hint transposed
constexpr int kDockFloatable = 0x008;
constexpr int kDockMaximizableInControlWindow = 0x020;
constexpr int kDockMaximizable = 0x040;
constexpr int kDockAutoCaptionBar = 0x080;
constexpr int kDockTitleMenu = 0x100;
constexpr int kDockPropagatesLayout = 0x200;

// The bits a tab group intersects over its panels; an empty group has all.
constexpr int kDockGroupFlagMask = 0x7F;

// Identity of a dockable content: its dock classes ("Common", "Wave",
// "Center", ...) kept sorted in byte order without duplicates, and its key.
class TContentId
{
public:
    TContentId() = default;
    TContentId(const QByteArray& tag, const QByteArray& key);
    TContentId(const QList<QByteArray>& tags, const QByteArray& key);

    // Keeps the list sorted; a tag already present is not added again.
    void addTag(const QByteArray& tag);
    bool hasTag(const QByteArray& tag) const;

    bool isEmpty() const { return tags.isEmpty() && key.isEmpty(); }

    bool operator==(const TContentId& other) const { return tags == other.tags && key == other.key; }
    bool operator!=(const TContentId& other) const { return !(*this == other); }

    QList<QByteArray> tags;
    QByteArray key;
};

// A content with its own saved state (what saveContentState returned): the
// unit in which layouts, the content registry and tab groups name contents.
class TContent
{
public:
    TContent() = default;
    TContent(const QByteArray& tag, const QByteArray& key);
    TContent(const QList<QByteArray>& tags, const QByteArray& key);
    TContent(const TContentId& id, const QByteArray& custom);

    bool isEmpty() const { return id.isEmpty() && custom.isEmpty(); }

    bool operator==(const TContent& other) const { return id == other.id && custom == other.custom; }
    bool operator!=(const TContent& other) const { return !(*this == other); }

    TContentId id;
    QByteArray custom;
};

// ---- The abstract parts

class AContent
{
public:
    explicit AContent(const TContentId& id = {}) : m_contentId(id) {}
    virtual ~AContent();

    // 0 the caption (tab text), 1 the description (tool tip).
    virtual QString contentText(int which) const = 0;
    // Document views give their own hint, which their file item shows.
    virtual QString contentHint() const { return {}; }
    virtual QIcon contentIcon() const = 0;
    // Tool windows 2, the master section 1, document views 0; meters and
    // the inspector answer their mode or page.
    virtual int contentMode() const = 0;
    virtual void setContentMode(int) {}
    virtual QByteArray saveContentState() const { return {}; }
    virtual void restoreContentState(const QByteArray&) {}

    // The identity with custom = saveContentState().
    TContent content() const { return TContent(m_contentId, saveContentState()); }

    const TContentId& contentId() const { return m_contentId; }
    void setContentId(const TContentId& id) { m_contentId = id; }

private:
    TContentId m_contentId;
};

class ADockable
{
public:
    ADockable(QWidget* widget, int flags) : m_dockWidget(widget), m_dockFlags(flags) {}
    virtual ~ADockable();

    virtual int dockFlags() const { return m_dockFlags; }
    virtual QWidget* dockWidget() const { return m_dockWidget; }
    // Meter windows re-orient themselves after a move.
    virtual void placementChanged() {}

    void setDockFlags(int flags) { m_dockFlags = flags; }

private:
    QWidget* m_dockWidget = nullptr;
    int m_dockFlags = 0;
};

class ADockArea
{
public:
    ADockArea(QWidget* widget, const QByteArray& key) : m_areaKey(key), m_areaWidget(widget) {}
    virtual ~ADockArea();

    const QByteArray& areaKey() const { return m_areaKey; }
    void setAreaKey(const QByteArray& key) { m_areaKey = key; }
    QWidget* areaWidget() const { return m_areaWidget; }

    // The splitter that the area's widget sits in, or null.
    ASplitter* parentSplitter() const;

    // A simulated insertion, for the dock space's check whether a drop
    // still fits: setPending(nullptr, -1, false) clears it.
    void setPending(QWidget* dockable, int position, bool transposed);
    QWidget* pendingDockable() const { return m_pendingDockable; }
    int pendingPosition() const { return m_pendingPosition; }
    bool pendingTransposed() const { return m_pendingTransposed; }
    // The size grown by the pending dockable: beside (0, 1), above or below
    // (2, 3) or as a tab (4); unchanged without one.
    QSize adjustForPending(QSize size) const;

private:
    QWidget* m_pendingDockable = nullptr;
    int m_pendingPosition = -1;
    bool m_pendingTransposed = false;
    QByteArray m_areaKey;
    QWidget* m_areaWidget = nullptr;
};

// A tool window, a document view or the fake panel.
class APanel : public ADockable, public AContent
{
public:
    APanel(QWidget* widget, int flags, const TContentId& id);
    ~APanel() override;

    virtual TTabColor tabColor(bool) const { return {}; }
    virtual bool panelQuery() const { return false; }
    virtual bool wantsTitleMenu() const { return false; }
    virtual bool commandsHidden() const { return false; }
    virtual void setCommandsHidden(bool) {}
    virtual void setBestFocus() {}
    // 0 no parent widget, 1 docked, 2 in an auto-hide frame, 3 in a
    // floating frame.
    virtual int dockState() const = 0;

    int indexInHost() const;

    ATabGroup* hostGroup() const { return m_hostGroup; }
    void setHostGroup(ATabGroup* group) { m_hostGroup = group; }
    // 0 left, 1 right, 2 top, 3 bottom when auto-hidden; 4 otherwise.
    int edgeSide() const { return m_edgeSide; }
    void setEdgeSide(int side) { m_edgeSide = side; }
    const QUuid& panelUuid() const { return m_panelUuid; }
    // The tab shows neither icon nor text.
    bool labelHidden() const { return m_labelHidden; }
    void setLabelHidden(bool hidden) { m_labelHidden = hidden; }

private:
    ATabGroup* m_hostGroup = nullptr;
    int m_edgeSide = 4;
    QUuid m_panelUuid;
    bool m_labelHidden = false;
};

// The edit area: an area, a dockable and a content at once.
class ACenter : public ADockArea, public ADockable, public AContent
{
public:
    ACenter(QWidget* widget, const QByteArray& key, const TContentId& id)
        : ADockArea(widget, key), ADockable(widget, kDockFitsWide | kDockFitsTall), AContent(id)
    {
    }
    ~ACenter() override;
};

class ASplitter : public ADockArea
{
public:
    using ADockArea::ADockArea;
    ~ASplitter() override;

    virtual ADockArea* areaAt(int i) const = 0;
    virtual ADockable* dockableAt(int i) const = 0;
    virtual int count() const = 0;
    // physical: the child index; otherwise the position among the children
    // that are not explicitly hidden.
    virtual int indexOfArea(ADockArea* area, bool physical) const = 0;
    // -1 appends.
    virtual void insertArea(int i, ADockArea* area) = 0;
    // 1 horizontal, 2 vertical.
    virtual int orientation() const = 0;
    virtual QList<int> sizes() const = 0;
    // Ignored unless the list has exactly count() entries.
    virtual void setSizes(const QList<int>& sizes) = 0;
    virtual int handleWidth() const = 0;
};

class ATabGroup : public ADockArea, public ADockable
{
public:
    ATabGroup(QWidget* widget, const QByteArray& key, int flags = kDockGroupFlagMask)
        : ADockArea(widget, key), ADockable(widget, flags)
    {
    }
    ~ATabGroup() override;

    // The low bits that every panel of the group holds.
    int dockFlags() const override;

    // A tab for a content whose panel does not exist yet.
    virtual int tg_insertTabContent(int code, const TContent& content, bool restoring) = 0;
    // Code kPlaceUnset appends; returns the index.
    virtual int tg_insertPanel(int code, APanel* panel) = 0;
    virtual APanel* tg_removeTabAt(int index) = 0;
    virtual void tg_removePanel(APanel* panel) = 0;
    virtual void tg_setCurrentIndex(int index) = 0;
    virtual int tg_currentIndex() const = 0;
    virtual QWidget* tg_tabBar() const = 0;
    virtual bool tg_isTabEnabled(int index) const = 0;
    virtual int tg_numTabs() const = 0;
    virtual int tg_indexOfPanel(APanel* panel) const = 0;
    virtual TContent tg_contentAt(int index) const = 0;
    virtual TContentId tg_contentIdAt(int index) const = 0;
    virtual bool tg_isTabPending(int index) const = 0;
    virtual APanel* tg_panelAt(int index) const = 0;
    virtual APanel* tg_currentPanel() const = 0;
    virtual QByteArray tg_customData() const { return {}; }
    virtual void tg_updateTab(int index) = 0;
    virtual void tg_setTabEnabled(int index, bool enabled, bool labelHidden) = 0;
    virtual void tg_setTabLabelHidden(int index, bool hidden) = 0;

    QList<APanel*> panelList() const;
    QList<TContent> contents() const;
    void removeAllTabs();
    // The first tab with a lower content order than the content's, where
    // the content would keep the order; -1 appends.
    int sortedInsertIndex(const TContentId& id) const;

    // True from the start of the destructor: dying panels then leave the
    // group alone.
    bool isDestroying() const { return m_destroying; }

protected:
    // For subclasses whose own destructor already takes the tabs apart.
    void markDestroying() { m_destroying = true; }

private:
    bool m_destroying = false;
};

// ---- Places in tab groups

// Where a place puts a content in the group: the code's tab index, 0 for
// kPlaceStart, the neighbour's index (kPlaceBefore) or the one after it
// (kPlaceAfter), the sorted index for kPlaceSorted; -1 appends, also for a
// neighbour that is not there, for a null group and for unknown negative
// codes (kPlaceUnset among them).
int ResolveDockPlace(const TDockPlace& place, const ATabGroup* group, const TContentId& inserted);

template <typename TTabGroup, typename TContentIdentity>
int TDockPlace::resolve(const TTabGroup* group, const TContentIdentity& inserted) const
{
    return ResolveDockPlace(*this, group, inserted);
}

// ---- Lists of panels and tab groups

// The dock spaces keep lists of their panels and tab groups; a panel or a
// group that dies leaves every list that holds it. Each dock space
// registers itself here for its lifetime.
class IDockLists
{
public:
    virtual ~IDockLists() = default;
    virtual void forgetPanel(APanel* panel) = 0;
    virtual void forgetTabGroup(ATabGroup* group) = 0;
};

void RegisterDockLists(IDockLists* lists);
void UnregisterDockLists(IDockLists* lists);
