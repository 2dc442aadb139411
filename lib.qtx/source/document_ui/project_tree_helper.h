#pragma once

// TProjectTreeHelper: fills a tree widget with file groups and file items
// of the project, with check boxes (mode 1) or as a single selection
// (mode 0), keeps the marks of group rows and of the "All Files" row in
// line with their file rows, and reports the check state. A click on a
// file row's text toggles it like a click on its box. Main thread only.

#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <cstdint>
#include <utility>

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;
class TFileItem;

class TProjectTreeHelper : public QObject
{
    Q_OBJECT

public:
    enum EItemsCheckState : int32_t {
        kNoRows = 0,
        kNoneChecked = 1,
        kAllChecked = 2,
        kSomeChecked = 3,
    };
    enum EMode : int32_t {
        kSingleSelection = 0,
        kCheckBoxes = 1,
    };

    TProjectTreeHelper(QTreeWidget* tree, int32_t mode, bool showPaths);
    ~TProjectTreeHelper() override;

    void fill(const TFileItemSelection& selection);

    std::pair<EItemsCheckState, int> checkStateOfItems() const;
    QList<TFileItemId> checkedFileItemIds() const;
    QList<TFileItem*> chosenFileItems() const;
    void setAllChecked(Qt::CheckState state);
    void checkIds(const QList<TFileItemId>& ids);
    void checkId(TFileItemId id);

    static bool isFileItemRow(const QTreeWidgetItem* row);
    static bool isFileGroupRow(const QTreeWidgetItem* row);
    static bool isRootRow(const QTreeWidgetItem* row);
    static TFileItemId fileItemIdOf(const QTreeWidgetItem* row);
    static TFileGroupId fileGroupIdOf(const QTreeWidgetItem* row);

    bool isMultiGroup() const { return m_multiGroup; }

signals:
    void signalSomeCheckStateChange(TProjectTreeHelper::EItemsCheckState state, int nChecked);

private:
    void updateParentCheckStates();
    void onItemCheckChanged(const QModelIndex& index);
    void onItemClicked(QTreeWidgetItem* row);
    void onItemDoubleClicked(QTreeWidgetItem* row);
    QList<QTreeWidgetItem*> groupRows() const;
    QList<QTreeWidgetItem*> fileRows() const;

    QTreeWidget* m_tree;
    int32_t m_mode;
    bool m_checkMode;
    bool m_suppressNextClick = false;
    bool m_showPaths;
    bool m_multiGroup = false;
};
