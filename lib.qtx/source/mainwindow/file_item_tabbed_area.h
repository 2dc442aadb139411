#pragma once

// TFileItemTabbedArea: a file tab group of the edit area. Its tabs are the
// file items of one file group of the project, one tab per item placed
// here whether or not the file is open; the document view is made the
// first time its tab shows. An empty area shows a form with buttons to
// create or open a file and to split, close or maximize file tab groups.
// The area keeps one option, the mask of the document types it prefers,
// which travels with the dock layout as its custom data. Main thread only.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <utility>

class QToolButton;
class TActionCacheBA;
class TActionCacheInt;
class TDocView;
class TFileItem;
class TMenu;
class TMetaDocument;
class TPopupWidgetHandler;
struct TDockLayoutNode;

// How well a file tab group suits a document type.
enum class EFileItemTabbedAreaAffinity : int {
    kNoMatch = 0,
    kExactMatch = 1,
    kSharedTypeMatch = 2,
    kAnyTypeMatch = 3,
};

// The widgets of the form an empty area shows ("FileItemTabbedSpace").
struct TFileItemTabbedAreaPlaceholder
{
    QWidget* form = nullptr;
    QToolButton* newButton = nullptr;
    QToolButton* openButton = nullptr;
    QToolButton* splitVertically = nullptr;
    QToolButton* closeButton = nullptr;
    QToolButton* maximize = nullptr;
    QToolButton* splitHorizontally = nullptr;
    QToolButton* centerButton = nullptr;
};

class TFileItemTabbedArea : public TTabGroup
{
    Q_OBJECT

public:
    // Every document type.
    static constexpr int kAllDocumentTypes = -1;

    // parent: the dock space that asks; optionsState: the options record
    // (see writeOptions), empty for the default.
    TFileItemTabbedArea(QWidget* parent, const QByteArray& areaKey, const QByteArray& optionsState);
    ~TFileItemTabbedArea() override;

    // ---- The options record: an archive "FileTabGroupOptions" with a
    // section "sta" holding "flg". Anything else reads as -1, a section
    // without "flg" as 0.
    static QByteArray writeOptions(int options);
    static int readOptions(const QByteArray& state);
    // Whether the state is an options record (the custom data of a file tab
    // group in a saved layout).
    static bool isOptionsRecord(const QByteArray& state);

    // The saved layout's file tab group that suits the document-type mask
    // best, depth first: equal options, then overlapping options (not -1),
    // then, when allowed, any file tab group. An empty key and kNoMatch
    // when none does.
    static std::pair<QByteArray, EFileItemTabbedAreaAffinity> findAreaForDocumentType(const TDockLayoutNode& node,
                                                                                     int typeMask, bool allowAny);

    // ---- ATabGroup
    // The content key is the file item id in decimal; an item missing from
    // the area's file group gets no tab (the resolved index is returned).
    int tg_insertTabContent(int code, const TContent& content, bool restoring) override;
    TContent tg_contentAt(int index) const override;
    void tg_updateTab(int index) override;
    QByteArray tg_customData() const override;

    // ---- TTabGroup
    QMimeData* createDragMimeData(int index) override;
    // Also shows the placeholder exactly while the area is empty.
    void updateTabBar() override;
    QWidget* createTabContent(int index) override;

    // ---- The file items
    // The file group's items that have a tab here, in tab order; only
    // those of the type when one is given.
    QList<TFileItem*> fileItemsInTabOrder(const TMetaDocument* type = nullptr) const;
    TFileItemId fileItemIdAt(int index) const;
    // 0 without a current tab.
    TFileItemId currentFileItemId() const;
    TDocView* currentDocView() const;
    TDocView* docViewAt(int index) const;
    // -1 when the view has no tab here.
    int indexOfDocView(const TDocView* view) const;
    // The project makes the current tab's item its current one.
    void activateCurrentFile(int mode);
    // The check-box selection of tabs is never switched on: nothing to clear.
    void clearTabSelection();

    TFileGroupId fileGroupId() const { return m_fileGroupId; }
    void setFileGroupId(TFileGroupId id) { m_fileGroupId = id; }

    // The document-type mask: bit n for document type n; -1 for all.
    int options() const { return m_options; }
    void setOptions(int options) { m_options = options; }
    // The options when they name exactly one type, else 0.
    int dedicatedDocumentType() const;

    // ---- Widgets
    QToolButton* placeholderCenterButton() const { return m_placeholder.centerButton; }
    const TFileItemTabbedAreaPlaceholder& placeholder() const { return m_placeholder; }
    // Shown only while the dock space holds two or more tab groups.
    void setGroupCountWidget(QWidget* widget);
    QWidget* groupCountWidget() const { return m_groupCountWidget.data(); }
    QWidget* ownerWidget() const { return m_ownerWidget.data(); }
    TActionCacheInt* actionCacheInt() const { return m_actionCacheInt; }
    TActionCacheBA* actionCacheBA() const { return m_actionCacheBA; }

    // How many file tab groups the application allows (two here).
    static int maxFileTabGroups();

    // The menu of an empty area or of empty bar space; the caller owns it.
    TMenu* createEmptyAreaMenu(QWidget* parent);
    // Runs it at the global position; the handler, when given, keeps its
    // pop-up alive meanwhile.
    void execEmptyAreaMenu(const QPoint& globalPosition, TPopupWidgetHandler* popupHandler);

signals:
    void signalUpdatedTabSelection(const QVector<QVariant>& selection);

public slots:
    void _NewNumberOfTabGroups(int count);
    void _TabBarCheckBoxClicked();
    void _FileItemCheckBoxClicked(bool checked);
    void _TabCloseRequested(int index);
    void _TabBarClicked(int index);
    void _postedDropEvent(TMimeDataPtr mimeData);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPlaceholder();
    void connectPlaceholder();
    void updatePlaceholder();
    void updateTabOrder();
    void makeActiveArea();
    void handleDrop(QDropEvent* event);
    // The content of a tab's page (lazy pages are found by identity), or null.
    QWidget* contentAt(int index) const;

    TActionCacheInt* m_actionCacheInt = nullptr;
    TActionCacheBA* m_actionCacheBA = nullptr;
    QPointer<QWidget> m_groupCountWidget;
    TFileItemTabbedAreaPlaceholder m_placeholder;
    int m_options = kAllDocumentTypes;
    TFileGroupId m_fileGroupId;
    QPointer<QWidget> m_ownerWidget;
    bool m_tabsMoved = false;
    // While set no tab content is made: an insertion never opens a file.
    bool m_inserting = false;
};

// The dock spaces' hooks that concern file tab areas: which groups are
// ones and their items in tab order (for renumbering on reorder).
void InstallFileItemTabbedAreaDockHooks();

// The menu of file tabs: the shared instance serves every file tab bar.
class TFileItemTabbedAreaContextMenuHandler : public TContextMenuHandler
{
public:
    static TFileItemTabbedAreaContextMenuHandler* instance();

    void showTabMenu(QWidget* parent, TTabBar* tabBar, int index, const QPoint& globalPosition,
                     TPopupWidgetHandler* popupHandler) override;
};
