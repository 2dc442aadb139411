#pragma once

// TFilePickerMenu: every place where files of one document type can be
// found (the project's file groups, the recent and favourite files, the
// clipboard, a text list of file names, recent folders and the file
// selector), built on each show, delivering the choice to the caller's
// function later from the event loop. Main thread.

#include "lib.qtx/source/documents/picked_stuff.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtWidgets/QMenu>

#include <functional>

class TFileGroup;
class TFileItem;
class TMetaDocument;
struct TFileItemQuery;
class TFilePathUnion;

class TFilePickerMenu : public QMenu
{
    Q_OBJECT

public:
    enum EPurpose : int32_t {
        kBuildOnce = 1,
        kInsert = 2,
        kReplace = 4,
    };
    static constexpr int kMaxFileGroups = 15;
    static constexpr int kMaxGroupFiles = 25;

    TFilePickerMenu(QWidget* parent, const QByteArray& typeKey, int32_t selectionMode, int32_t purpose,
                    TPickedStuffFunction deliver);
    ~TFilePickerMenu() override;

    // Called with the menu at the end of every build.
    void setCustomizer(std::function<void(TFilePickerMenu*)> customizer) { m_customizer = std::move(customizer); }
    void buildMenu();
    bool isBuilt() const { return m_built; }
    const QList<QVariant>& groupActionData() const { return m_groupActionData; }

    bool addFileGroupFiles(TFileGroup* group, bool asSubMenu, bool probing);
    bool addRecentFiles(bool asSubMenu);
    bool addFavoriteFiles(bool asSubMenu);

private slots:
    void _SelectAllClosedFilesInGroup();
    void _SelectAllOpenFilesInGroup();
    void _SelectAllFilesIGroup();
    void _PickOpenedFiles();
    void _PickClosedFiles();
    void _PickFromFileGroup();
    void _PickFromAllFileGroups();
    void _Browse(const QString& in_defPath = QString());
    void _PickFavoriteFile();
    void _PickFavoriteFiles();
    void _PickRecentFile();
    void _PickRecentFiles();
    void _PickFileGroupFileItem();
    void _PickcurrentTabSelection();
    void _PickClipboard();
    void _AboutToShow();

private:
    bool addFileItemActions(QMenu* target, QList<TFileItem*> items, const QString& sectionTitle);
    QAction* addGroupAction(QMenu* target, const char* icon, const QString& text, TFileGroupId group,
                            void (TFilePickerMenu::*slot)());
    bool addHistoryFiles(bool asSubMenu, int list);
    void addSelectFromProject();
    void addTabSelection();
    void addListOfFileNames();
    void addFilesFromClipboard();
    void addBrowseActions();
    void pickFromProjectDialog(const TFileItemQuery& query);
    void pickFromTextFileList();
    void pickHistoryEntry(int list);
    void pickHistoryFiles(int list);
    TFileGroup* senderGroup() const;
    void deliver(const TPickedStuff& stuff);

    QByteArray m_typeKey;
    int32_t m_selectionMode = 0;
    TMetaDocument* m_type = nullptr;
    TPickedStuffFunction m_deliver;
    QList<TFilePathUnion> m_recentEntries;
    QList<TFilePathUnion> m_favouriteEntries;
    int32_t m_purpose = 0;
    std::function<void(TFilePickerMenu*)> m_customizer;
    QList<QVariant> m_groupActionData;
    bool m_built = false;
};

// The menu with a placeholder entry; the first show builds it.
TFilePickerMenu* createFilePickerMenu(QWidget* parent, const QByteArray& typeKey, int32_t selectionMode,
                                      int32_t purpose, TPickedStuffFunction deliver);

// The file names of a union joined by " | ", then its folder in parentheses.
QString PathUnionDisplayText(const TFilePathUnion& paths);
