// The project as the model of the project window: tool tips and header,
// rows in both display modes, the drag payloads of its rows, and the cells
// that follow renamed and modified documents.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_item.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QSignalSpy>

#include <memory>

namespace {

class ProjectModelTest : public DocumentsTest
{
protected:
    TRetainPtr<TDocument> document(const QString& name)
    {
        return TRetainPtr<TDocument>(new TTestDocument(type.get(), makeFile(name)));
    }
    TFileItemId insert(const TRetainPtr<TDocument>& doc, EVisibility visibility = EVisibility::Temporary)
    {
        return project->insertDoc(doc, visibility, TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    }
    TFileItem* item(TFileItemId id) const { return project->findFileItem(id, TFileGroupId()); }
    QModelIndex cell(TFileItemId id, int column) const
    {
        return project->indexOfFileItem(item(id)).siblingAtColumn(column);
    }
    QString toolTip(const QModelIndex& index) const { return project->data(index, Qt::ToolTipRole).toString(); }
};

TEST_F(ProjectModelTest, ToolTipsOfTheStatusColumns)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("tip.tst"));
    const TFileItemId id = insert(doc, EVisibility::Persistent);
    struct TCase
    {
        const char* name;
        bool open;
        bool temporary;
        bool modified;
        QString tips[4];
    } cases[] = {
        {"open, persistent, modified", true, false, true,
         {QString(), QStringLiteral("The file is open (it has a tab).<br>Click to close it."),
          QStringLiteral("Persistent in Project"), QStringLiteral("The file has been modified.")}},
        {"closed, temporary, clean", false, true, false,
         {QString(), QStringLiteral("The file is <b>not</b> opened.<br>Click to open it."),
          QStringLiteral("Session File, not persistent in Project"), QString()}},
    };
    for (const TCase& c : cases) {
        item(id)->isOpen = c.open;
        item(id)->isTemporary = c.temporary;
        doc->setDataChanged(c.modified);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(toolTip(cell(id, column)), c.tips[column]) << c.name << " column " << column;
    }
    // Group rows have no tip; other roles are the cells' own.
    const QModelIndex groupIndex = project->indexOfFileGroup(activeGroup());
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(toolTip(groupIndex.siblingAtColumn(column)), QString());
    EXPECT_EQ(project->data(cell(id, 0), Qt::DisplayRole).toString(), QStringLiteral("tip"));
    item(id)->modelItem->setData(QStringLiteral("mine"), Qt::UserRole + 3);
    EXPECT_EQ(project->data(cell(id, 0), Qt::UserRole + 3).toString(), QStringLiteral("mine"));
}

TEST_F(ProjectModelTest, HeaderNamesTheFirstColumnAndShowsIconsOverTheOthers)
{
    QStringList asked;
    DocumentUiHooks().namedIcon = [&asked](const QString& name) {
        asked.append(name);
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    };
    EXPECT_EQ(project->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(project->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    const char* tips[] = {"Open Status", "File Persistence in Project", "Modification Status"};
    for (int section = 1; section < 4; ++section) {
        EXPECT_EQ(project->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
        EXPECT_FALSE(project->headerData(section, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(project->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  QString::fromLatin1(tips[section - 1]));
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("window_itemviewheader 12"), QStringLiteral("locked_itemviewheader 12"),
                                  QStringLiteral("pen_itemviewheader 16")}));
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(project->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
}

TEST_F(ProjectModelTest, ItemsKeepTheirCreationOrder)
{
    const TRetainPtr<TDocument> b = document(QStringLiteral("b.tst"));
    const TRetainPtr<TDocument> a = document(QStringLiteral("a.tst"));
    const TRetainPtr<TDocument> c = document(QStringLiteral("c.tst"));
    // The items are made in the order c, b, a.
    for (const TRetainPtr<TDocument>& doc : {c, b, a})
        insert(doc);
    project->rebuildModel();
    const QStandardItem* groupCell = activeGroup()->modelItem();
    QStringList names;
    for (int row = 0; row < groupCell->rowCount(); ++row)
        names.append(groupCell->child(row)->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(ProjectModelTest, SwitchingTheDisplayModeRegroupsAndKeepsTheActiveItem)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    const TRetainPtr<TDocument> first = document(QStringLiteral("first.tst"));
    const TRetainPtr<TDocument> second(new TTestDocument(&other, makeFile(QStringLiteral("second.oth"))));
    const TFileItemId firstId = insert(first);
    const TFileItemId secondId = insert(second);
    ASSERT_TRUE(project->activateFileItem(firstId, true, BTakeFocus(true)));

    project->setDisplayMode(1);
    project->rebuildModel();
    QStandardItem* groupCell = activeGroup()->modelItem();
    ASSERT_EQ(groupCell->rowCount(), 2);
    // Folders follow the order values of their types (both the default here: registry order).
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(groupCell->child(row)->type(), 1003);
        EXPECT_EQ(groupCell->child(row)->rowCount(), 1);
    }
    EXPECT_EQ(project->selectionModel()->currentIndex(), project->indexOfFileItem(item(firstId)));
    EXPECT_EQ(project->fileItemOfIndex(cell(secondId, 2)), item(secondId));
    // Folder cells carry no icon of the item; the folder itself shows the type.
    EXPECT_FALSE(item(firstId)->modelItem->data(Qt::DecorationRole).isValid());

    project->setDisplayMode(0);
    project->rebuildModel();
    groupCell = activeGroup()->modelItem();
    ASSERT_EQ(groupCell->rowCount(), 2);
    EXPECT_EQ(groupCell->child(0)->type(), 1004);
    EXPECT_EQ(project->selectionModel()->currentIndex(), project->indexOfFileItem(item(firstId)));
}

TEST_F(ProjectModelTest, PersistenceBoxOfAClosedItemIsDisabled)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("box.tst"));
    const TFileItemId id = insert(doc, EVisibility::Persistent);
    EXPECT_TRUE(project->itemFromIndex(cell(id, 2))->isEnabled());
    project->closeFileItem(id, false, 0);
    ASSERT_NE(item(id), nullptr); // persistent: kept closed
    EXPECT_FALSE(project->itemFromIndex(cell(id, 2))->isEnabled());
    // The default project keeps the item as it is.
    project->setData(cell(id, 2), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(item(id)->isTemporary);
}

TEST_F(ProjectModelTest, DraggingRows)
{
    const TRetainPtr<TDocument> open = document(QStringLiteral("open.tst"));
    const TFileItemId openId = insert(open, EVisibility::Persistent);
    const QString closedPath = makeFile(QStringLiteral("closed.tst"));
    TFileItemId closedId;
    {
        const TRetainPtr<TDocument> closing(new TTestDocument(type.get(), closedPath));
        closedId = insert(closing, EVisibility::Persistent);
        project->closeFileItem(closedId, false, 0);
    }
    ASSERT_NE(item(closedId), nullptr);
    const QByteArray groupDigits = QByteArray::number(quint64(activeGroup()->groupId().value()));

    EXPECT_EQ(project->mimeTypes(), (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("application/doc")}));
    EXPECT_EQ(project->mimeData({}), nullptr);

    const std::unique_ptr<QMimeData> closedPayload(project->mimeData({cell(closedId, 0), cell(openId, 0)}));
    const auto* closedDoc = dynamic_cast<const TDocMimeData*>(closedPayload.get());
    ASSERT_NE(closedDoc, nullptr);
    EXPECT_EQ(closedDoc->filePaths(), QStringList{closedPath});
    EXPECT_EQ(closedDoc->document(), nullptr);
    EXPECT_EQ(closedDoc->data(QStringLiteral("application/filegroup")), groupDigits);

    const std::unique_ptr<QMimeData> openPayload(project->mimeData({cell(openId, 0)}));
    const auto* openDoc = dynamic_cast<const TDocMimeData*>(openPayload.get());
    ASSERT_NE(openDoc, nullptr);
    EXPECT_EQ(openDoc->document(), open.get());
    EXPECT_TRUE(openDoc->hasUrls());
    EXPECT_EQ(openDoc->data(QStringLiteral("application/filegroup")), groupDigits);

    const std::unique_ptr<QMimeData> groupPayload(project->mimeData({project->indexOfFileGroup(activeGroup())}));
    ASSERT_NE(groupPayload, nullptr);
    EXPECT_EQ(groupPayload->urls().size(), 2);

    // Status cells and an empty group give nothing.
    EXPECT_EQ(project->mimeData({cell(openId, 1)}), nullptr);
    TFileGroup* empty = project->createFileGroup(2, TFileGroupId(), false);
    EXPECT_EQ(project->mimeData({project->indexOfFileGroup(empty)}), nullptr);
    EXPECT_TRUE(project->dropMimeData(groupPayload.get(), Qt::CopyAction, 0, 0, {}));
}

TEST_F(ProjectModelTest, FolderPayloadHoldsTheFilesOfItsType)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    const TRetainPtr<TDocument> mine = document(QStringLiteral("mine.tst"));
    const TRetainPtr<TDocument> theirs(new TTestDocument(&other, makeFile(QStringLiteral("theirs.oth"))));
    insert(mine);
    insert(theirs);
    project->setDisplayMode(1);
    project->rebuildModel();
    QStandardItem* folder = project->folderItemForType(activeGroup(), type.get());
    ASSERT_NE(folder, nullptr);
    const std::unique_ptr<QMimeData> payload(project->mimeData({folder->index()}));
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->urls().size(), 1);
    EXPECT_EQ(TPath::fromUrl(payload->urls().first()).text(), mine->filePath(0));
}

TEST_F(ProjectModelTest, RenamedDocumentGivesItsItemsTheNewPaths)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("before.tst"));
    const TFileItemId id = insert(doc);
    project->saveDefaultProjectIfDirty(); // marks the groups clean
    ASSERT_FALSE(activeGroup()->isDirty());
    QSignalSpy changes(project.get(), &QAbstractItemModel::dataChanged);
    const QString after = TPath(folder.path(), QStringLiteral("after.tst")).text();
    doc->bindToPath(after, true);
    {
        // While busy the default project is not saved, and the dirty group shows.
        const TProject::TBusyScope busy(*project);
        emit manager->signalRenamedDocument(doc.get());
        EXPECT_TRUE(activeGroup()->isDirty());
    }
    EXPECT_EQ(item(id)->paths.filePath(0), after);
    emit manager->signalRenamedDocument(doc.get());
    EXPECT_FALSE(activeGroup()->isDirty()); // the default project saved it
    EXPECT_FALSE(changes.isEmpty());
}

TEST_F(ProjectModelTest, ChangeStatusRepaintsTheModifiedCellAndTheGroupState)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("dirty.tst"));
    const TFileItemId id = insert(doc);
    QSignalSpy groups(project.get(), &TProject::signalUpdatedFileGroupChangeStatus);
    QSignalSpy changes(project.get(), &QAbstractItemModel::dataChanged);
    doc->setDataChanged(true); // the manager relays the change status of project-tracked types
    EXPECT_EQ(project->data(cell(id, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(activeGroup()->doc_isModified());
    EXPECT_EQ(groups.size(), 1);
    bool modifiedCellRepainted = false;
    for (const QList<QVariant>& change : std::as_const(changes))
        modifiedCellRepainted = modifiedCellRepainted || change.at(0).toModelIndex() == cell(id, 3);
    EXPECT_TRUE(modifiedCellRepainted);
    doc->resetChangeStatus();
    EXPECT_FALSE(activeGroup()->doc_isModified());
    EXPECT_EQ(groups.size(), 2);
}

} // namespace

namespace {

TEST_F(ProjectModelTest, UncheckingPersistenceOfAnOpenItemOfANamedProject)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("named.tst"));
    const TFileItemId id = insert(doc, EVisibility::Persistent);
    ASSERT_TRUE(project->saveAsExplicit(TPath(folder.path(), QStringLiteral("Named.zpj")).text()));
    ASSERT_TRUE(activeGroup()->writeGroupFileAt(TPath(folder.path(), QStringLiteral("group.wfg")).text()));
    ASSERT_FALSE(activeGroup()->isDirty());
    project->setData(cell(id, 2), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(item(id)->isTemporary);
    EXPECT_TRUE(activeGroup()->isDirty());
    EXPECT_EQ(project->data(cell(id, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

} // namespace
