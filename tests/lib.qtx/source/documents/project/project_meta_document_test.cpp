// The project as a document type (opening project files, new groups,
// importing a list of files) and the pseudo-project that stands for it in
// lists of documents.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project_meta_document.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

class ProjectMetaDocumentTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        SetCacheFolder(TPath(cache.path()));
        projectType = ProjectMetaDocument();
    }
    void TearDown() override
    {
        SetCacheFolder(TPath());
        DocumentsTest::TearDown();
    }
    // A text file listing the paths, one a line.
    QString listFile(const QString& name, const QStringList& lines)
    {
        const QString path = makeFile(name);
        Put(TPath(path).toSystemPath(), lines.join(u'\n').toUtf8());
        return path;
    }

    QTemporaryDir cache;
    TMetaDocument* projectType = nullptr;
};

TEST_F(ProjectMetaDocumentTest, TheTypeIsRegisteredAndRecordedInRecentFiles)
{
    EXPECT_EQ(manager->findMetaDocument("Project"), projectType);
    EXPECT_EQ(manager->metaDocumentById(int32_t(0x80000000)), projectType);
    EXPECT_TRUE(projectType->acceptsFile(QStringLiteral("/a/b.zpj"), 0));
    EXPECT_FALSE(projectType->acceptsFile(QStringLiteral("/a/b.tst"), 0));
    EXPECT_EQ(projectType->order(), 2000);
    EXPECT_EQ(projectType->recentListName(), QByteArray("Recent Projects"));
    EXPECT_EQ(projectType->templatePath(QStringLiteral("Mine")).right(9), QStringLiteral("\\Mine.zpj"));
}

TEST_F(ProjectMetaDocumentTest, PseudoProjectStandsForTheProject)
{
    const TRetainPtr<TDocument> ofDefault(new TPseudoProject(project.get()));
    EXPECT_TRUE(ofDefault->isUntitled());
    EXPECT_TRUE(ofDefault->doc_displayName(0).isEmpty());
    EXPECT_FALSE(ofDefault->recordsInRecentFiles());

    const QString path = TPath(folder.path(), QStringLiteral("Named.zpj")).text();
    TProject named(nullptr, true);
    named.startUpProject(nullptr, QString());
    ASSERT_TRUE(named.saveAsExplicit(path));
    const TRetainPtr<TDocument> ofNamed(new TPseudoProject(&named));
    EXPECT_EQ(ofNamed->filePath(0), path);
    EXPECT_EQ(ofNamed->doc_displayName(0), QStringLiteral("Named"));
}

TEST_F(ProjectMetaDocumentTest, WritingThePseudoProjectMakesTheProjectNamed)
{
    project.reset();
    project = std::make_unique<TProject>(nullptr, true);
    project->startUpProject(nullptr, QString());
    const TRetainPtr<TDocument> pseudo(new TPseudoProject(project.get()));
    const QString path = TPath(folder.path(), QStringLiteral("Saved.zpj")).text();
    ASSERT_TRUE(pseudo->saveTo(nullptr, {}, path, TSaveRequest(path), {}, {0, 0}, true));
    EXPECT_FALSE(project->isDefaultProject());
    EXPECT_EQ(project->projectFilePath(), path);
    EXPECT_TRUE(QFileInfo::exists(TPath(path).toSystemPath()));
    // The project keeps the path; the stand-in is untitled again.
    EXPECT_TRUE(pseudo->isUntitled());
}

TEST_F(ProjectMetaDocumentTest, NewProjectDocumentIsANewFileGroup)
{
    const qsizetype groups = project->fileGroups().size();
    const TRetainPtr<TDocument> made = projectType->createDocument(nullptr, nullptr, 0, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(project->fileGroups().size(), groups + 1);
    EXPECT_EQ(made.get(), project->fileGroups().last());
}

TEST_F(ProjectMetaDocumentTest, ImportingAListOfFiles)
{
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(makeFile(QStringLiteral("listed%1.tst").arg(i)));
    const QString unknown = makeFile(QStringLiteral("unknown.xyz"));
    struct TCase
    {
        const char* name;
        QStringList lines;
        int items; // 0: no group is added
        int opened;
        bool message;
    } cases[] = {
        {"an empty list", {}, 0, 0, false},
        {"files of no type", {unknown, QStringLiteral("/no/such/file.tst")}, 0, 0, false},
        {"two files", {eleven[0], unknown, eleven[1]}, 2, 2, false},
        {"eleven files", eleven, 11, 10, true},
    };
    for (const TCase& c : cases) {
        const qsizetype groups = project->fileGroups().size();
        const QString list = listFile(QStringLiteral("Imported.txt"), c.lines);
        TLogCapture capture;
        EXPECT_FALSE(projectType->openFile(nullptr, list, 1)) << c.name;
        const QStringList boxes = MessageBoxTexts(capture.take());
        if (c.items == 0) {
            EXPECT_EQ(project->fileGroups().size(), groups) << c.name;
            continue;
        }
        ASSERT_EQ(project->fileGroups().size(), groups + 1) << c.name;
        TFileGroup* imported = project->fileGroups().last();
        EXPECT_EQ(imported->doc_displayName(0), QStringLiteral("Imported")) << c.name;
        EXPECT_EQ(imported->items().size(), c.items) << c.name;
        EXPECT_EQ(imported->openedItems(nullptr).size(), c.opened) << c.name;
        EXPECT_EQ(project->activeFileGroupId(), imported->groupId()) << c.name;
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1) << c.name;
            EXPECT_EQ(boxes.first(), QStringLiteral("11 files successfully imported.\nThe first 10 files are opened "
                                                    "in the edit area.\nThe other files can be accessed in the "
                                                    "Project tool window."));
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << c.name;
        }
    }
}

} // namespace
