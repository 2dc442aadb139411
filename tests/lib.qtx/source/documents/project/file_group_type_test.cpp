// The file-group document type: group files opening as new groups, never
// bound to a file, and saving a group as a template with or without links
// to its files.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"

#include <QtCore/QFile>

namespace {

class FileGroupTypeTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        saved = DocumentUiHooks();
    }
    void TearDown() override
    {
        DocumentUiHooks() = saved;
        DocumentsTest::TearDown();
    }
    // A group named "Session" with two items, written to a group file.
    QString writeSessionFile()
    {
        TFileGroup* source = project->createFileGroup(2, TFileGroupId(), false);
        source->setUntitledName({QStringLiteral("Session"), false});
        for (const char* name : {"a.tst", "b.tst"}) {
            auto* item = new TFileItem(type.get());
            item->paths = TFilePathUnion(makeFile(QString::fromLatin1(name)));
            source->addItem(item);
        }
        const QString path = TPath(TPath(folder.path()).text(), QStringLiteral("Session.wfg")).text();
        EXPECT_TRUE(source->writeGroupFileAt(path));
        sourceGroup = source;
        return path;
    }
    // Whether the group file's record holds an "ele" section.
    static bool holdsItems(const QString& path)
    {
        TArchiveDeserializer reader(0, path, true, false);
        if (!reader.hasData())
            return false;
        const TArchiveReadSection state(reader, "sta");
        return state.exists() && reader.hasKey("ele");
    }

    TDocumentUiHooks saved;
    TFileGroup* sourceGroup = nullptr;
};

TEST_F(FileGroupTypeTest, AGroupFileOpensAsANewGroupEachTime)
{
    const QString path = writeSessionFile();
    TMetaDocument* groupType = FileGroupMetaDocument();
    const qsizetype before = project->fileGroups().size();
    const TRetainPtr<TDocument> first = groupType->openDocument(nullptr, path, {}, false, false, false, {}, nullptr);
    const TRetainPtr<TDocument> second = groupType->openDocument(nullptr, path, {}, false, false, false, {}, nullptr);
    auto* a = qobject_cast<TFileGroup*>(first.get());
    auto* b = qobject_cast<TFileGroup*>(second.get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(project->fileGroups().size(), before + 2);
    EXPECT_NE(a->groupId(), b->groupId());
    EXPECT_NE(a->groupId(), sourceGroup->groupId());
    EXPECT_EQ(a->items().size(), 2);
    EXPECT_NE(a->items().first()->id, sourceGroup->items().first()->id);
    for (TFileGroup* group : {a, b}) {
        EXPECT_EQ(TFileGroup::displayTitleOf(group), QStringLiteral("[Session]"));
        EXPECT_FALSE(group->hasFilePath());
    }
    EXPECT_EQ(project->activeFileGroupId(), b->groupId());
}

TEST_F(FileGroupTypeTest, UnreadableGroupFilesGiveNoGroup)
{
    const QString foreign = TPath(TPath(folder.path()).text(), QStringLiteral("foreign.wfg")).text();
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("Project"), foreign);
        writer.writeInt(1, "x");
        ASSERT_TRUE(writer.saveAs(foreign));
    }
    const QString garbage = TPath(TPath(folder.path()).text(), QStringLiteral("garbage.wfg")).text();
    ASSERT_TRUE(PutFile(garbage, QByteArray(100, 'z')));
    const qsizetype before = project->fileGroups().size();
    for (const QString& path : {foreign, garbage, TPath(TPath(folder.path()).text(), QStringLiteral("gone.wfg")).text()}) {
        EXPECT_FALSE(FileGroupMetaDocument()->openDocument(nullptr, path, {}, false, false, false, {}, nullptr))
            << path.toStdString();
    }
    EXPECT_EQ(project->fileGroups().size(), before);
}

TEST_F(FileGroupTypeTest, AGroupIsNeverBoundToAFile)
{
    for (const QString& path : {QString(), QStringLiteral("\\x\\a.wfg"), makeFile(QStringLiteral("real.wfg"))})
        EXPECT_FALSE(FileGroupMetaDocument()->createBoundToPath(nullptr, path)) << path.toStdString();

    // Removing a group leaves the group file it was saved to on disk.
    const QString path = writeSessionFile();
    sourceGroup->bindToPath(path, true);
    ASSERT_TRUE(sourceGroup->hasFilePath());
    ASSERT_GT(project->fileGroups().size(), 1);
    DocumentUiHooks().questionsSuppressed = [] { return true; };
    project->deleteFileGroup(sourceGroup);
    EXPECT_TRUE(QFile::exists(TPath(path).toSystemPath()));
}

TEST_F(FileGroupTypeTest, TemplatesKeepItemsOnlyWhenAsked)
{
    const QString path = writeSessionFile();
    (void)path;
    for (const bool includeFiles : {false, true}) {
        DocumentUiHooks().runFileGroupTemplateDialog = [includeFiles](QWidget*, TDocument*, QString* name,
                                                                      bool* include) {
            *name = QStringLiteral("Tpl");
            *include = includeFiles;
            return true;
        };
        QString name;
        bool fromDialog = true;
        const TRetainPtr<TDocument> made = sourceGroup->doc_createTemplateDocument(nullptr, &name, &fromDialog);
        EXPECT_EQ(made.get(), sourceGroup);
        EXPECT_EQ(name, QStringLiteral("Tpl"));
        EXPECT_FALSE(fromDialog);
        EXPECT_EQ(project->templateMode(), includeFiles ? 2 : 3);
        const QString templatePath =
            TPath(TPath(folder.path()).text(), QStringLiteral("tpl%1.wfg").arg(int(includeFiles))).text();
        ASSERT_TRUE(sourceGroup->writeGroupFileAt(templatePath));
        EXPECT_EQ(holdsItems(templatePath), includeFiles);
        sourceGroup->doc_onTemplateSaved();
        EXPECT_EQ(project->templateMode(), 0);
    }

    // A cancelled dialog changes nothing.
    DocumentUiHooks().runFileGroupTemplateDialog = [](QWidget*, TDocument*, QString*, bool*) { return false; };
    QString name = QStringLiteral("kept");
    EXPECT_FALSE(sourceGroup->doc_createTemplateDocument(nullptr, &name, nullptr));
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(project->templateMode(), 0);
}

} // namespace
