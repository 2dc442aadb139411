// The file item on its own: its archive form inside project files (paths
// relative to the project, the colour as project files hold it), damaged
// item sections, its change snapshot, its tab colour and opening on demand.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

class FileItemTest : public DocumentsTest
{
protected:
    // An item of the test type for a file made below the folder.
    std::unique_ptr<TFileItem> fileItemFor(const QString& relativePath)
    {
        auto result = std::make_unique<TFileItem>(type.get());
        result->paths = TFilePathUnion(makeNestedFile(relativePath));
        return result;
    }
    QString makeNestedFile(const QString& relativePath)
    {
        QDir().mkpath(QFileInfo(folder.filePath(relativePath)).path());
        return makeFile(relativePath);
    }
    // The item written as a project writes it: section "itm" 0 with the
    // project folder on the scope stack.
    static QByteArray fileItemProjectBytes(const TFileItem& item, const QString& projectFolder)
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("Project"));
        const TArchiveScopeGuard scope =
            PushArchiveScope(writer, TAny(TProjectSerializerHelper{{}, TPath(projectFolder), std::nullopt}));
        item.write(writer, TArchiveKey("itm", 0));
        return writer.data();
    }
    // Reads section "itm" 0 as a project reads it, for a project in that folder.
    static bool readFileItemAsProject(TFileItem& item, const QByteArray& bytes, const QString& projectFolder)
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        const TArchiveScopeGuard scope = PushArchiveScope(reader, TAny(TFileItemContext{TPath(projectFolder)}));
        return item.read(reader, TArchiveKey("itm", 0));
    }
};

TEST_F(FileItemTest, ArchiveFormRoundTripsEveryStoredField)
{
    const QString projectFolder = folder.filePath(QStringLiteral("project"));
    auto written = fileItemFor(QStringLiteral("project/takes/pair.L.tst"));
    written->paths.names.append(QStringLiteral("pair.R.tst"));
    written->paths.title = QStringLiteral("pair.tst");
    written->id = TFileItemId(0x1234567890LL);
    written->isOpen = true;
    written->isTemporary = true;
    written->setTabColor({3, QColor(10, 20, 30, 40)});

    TFileItem read(nullptr);
    ASSERT_TRUE(readFileItemAsProject(read, fileItemProjectBytes(*written, projectFolder), projectFolder));
    EXPECT_EQ(read.paths, written->paths);
    EXPECT_EQ(read.paths.title, written->paths.title);
    EXPECT_EQ(read.id, written->id);
    EXPECT_TRUE(read.isOpen);
    EXPECT_TRUE(read.isTemporary);
    EXPECT_EQ(read.metaDocument, type.get());
    // The colour travels; its index is not stored.
    EXPECT_EQ(read.colour, written->colour);
    EXPECT_EQ(read.colourIndex, 0);
}

TEST_F(FileItemTest, FilesMovedWithTheirProjectAreFoundThere)
{
    const QString oldProject = folder.filePath(QStringLiteral("old"));
    auto written = fileItemFor(QStringLiteral("old/audio/take.tst"));
    const QByteArray bytes = fileItemProjectBytes(*written, oldProject);

    // The project folder was copied elsewhere with its files.
    const QString newProject = folder.filePath(QStringLiteral("new"));
    makeNestedFile(QStringLiteral("new/audio/take.tst"));
    TFileItem moved(nullptr);
    ASSERT_TRUE(readFileItemAsProject(moved, bytes, newProject));
    EXPECT_EQ(TPath(moved.paths.folder), TPath(newProject, QStringLiteral("audio")));

    // Where the relative place holds no such file the absolute one stands.
    TFileItem stayed(nullptr);
    ASSERT_TRUE(readFileItemAsProject(stayed, bytes, folder.filePath(QStringLiteral("elsewhere"))));
    EXPECT_EQ(stayed.paths.folder, written->paths.folder);
}

TEST_F(FileItemTest, ProjectFilesOfEarlierVersionsStillRead)
{
    // Earlier project files hold the folder as plain text and the colour
    // as its RGBA value under "TCo".
    auto written = fileItemFor(QStringLiteral("plain/one.tst"));
    TArchiveSerializer writer(0, QByteArrayLiteral("Project"));
    {
        const TArchiveWriteSection section(writer, TArchiveKey("itm", 0));
        written->paths.write(writer, "Fnu");
        writer.writeBool(true, "vis");
        writer.writeBool(false, "out");
        writer.writeCString(QByteArray("TestDoc"), "typ");
        writer.writeInt64(991, "oid");
        writer.writeUInt32(QColor(200, 100, 50).rgba(), "TCo");
    }
    TFileItem read(nullptr);
    ASSERT_TRUE(readFileItemAsProject(read, writer.data(), folder.path()));
    EXPECT_EQ(read.paths, written->paths);
    EXPECT_EQ(read.id, TFileItemId(991));
    EXPECT_EQ(read.colour, QColor(200, 100, 50));

    // And an item writes its colour exactly so.
    read.colour = QColor(1, 2, 3, 4);
    TArchiveDeserializer reader(0, fileItemProjectBytes(read, folder.path()), false, false);
    const TArchiveReadSection section(reader, TArchiveKey("itm", 0));
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(reader.valueSize("TCo"), 4);
    EXPECT_EQ(reader.readUInt32(0, "TCo"), QColor(1, 2, 3, 4).rgba());
}

TEST_F(FileItemTest, GroupFilesReadWithTheItemContextKeepTheirFolders)
{
    // A group saves itself with its file's folder on the scope stack; its
    // type reads the file with a TFileItemContext.
    auto written = fileItemFor(QStringLiteral("group/in/g.tst"));
    TArchiveSerializer writer(0, QByteArrayLiteral("WFileGroup"));
    {
        const TArchiveScopeGuard scope = PushArchiveScope(writer, TAny(TPath(folder.filePath(QStringLiteral("group")))));
        written->write(writer, TArchiveKey("itm", 0));
    }
    TFileItem read(nullptr);
    ASSERT_TRUE(readFileItemAsProject(read, writer.data(), folder.filePath(QStringLiteral("group"))));
    EXPECT_EQ(TPath(read.paths.folder), TPath(written->paths.folder));
    // Without any folder on the stack the absolute folder is read.
    TFileItem plain(nullptr);
    TArchiveDeserializer reader(0, writer.data(), false, false);
    ASSERT_TRUE(plain.read(reader, TArchiveKey("itm", 0)));
    EXPECT_EQ(TPath(plain.paths.folder), TPath(written->paths.folder));
}

TEST_F(FileItemTest, ItemsWithoutFolderOrNameWriteAnEmptySection)
{
    for (const bool withFolder : {false, true}) {
        TFileItem item(type.get());
        item.paths.names = {QStringLiteral("a.tst")};
        item.paths.folder = withFolder ? folder.path() : QString();
        item.paths.title = withFolder ? QString() : QStringLiteral("a.tst");
        item.isOpen = true;
        TArchiveDeserializer reader(0, fileItemProjectBytes(item, folder.path()), false, false);
        const TArchiveReadSection section(reader, TArchiveKey("itm", 0));
        ASSERT_TRUE(section.exists()) << withFolder;
        EXPECT_FALSE(reader.hasKey("Fnu") || reader.hasKey("vis") || reader.hasKey("typ")) << withFolder;
    }
}

TEST_F(FileItemTest, MissingIdsAndTypesAndSections)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("Project"));
    {
        const TArchiveWriteSection section(writer, TArchiveKey("itm", 0));
        TFilePathUnion(makeFile(QStringLiteral("k.tst"))).write(writer, "Fnu");
        writer.writeCString(QByteArray("NoSuchType"), "typ");
    }
    TFileItem read(type.get());
    read.isOpen = true;
    ASSERT_TRUE(readFileItemAsProject(read, writer.data(), folder.path()));
    EXPECT_TRUE(read.id.isValid()); // no "oid": a new id
    EXPECT_EQ(read.metaDocument, nullptr);
    EXPECT_TRUE(read.isOpen); // absent flags keep their values

    TFileItem untouched(type.get());
    untouched.id = TFileItemId(5);
    TArchiveDeserializer reader(0, writer.data(), false, false);
    EXPECT_FALSE(untouched.read(reader, TArchiveKey("itm", 1)));
    EXPECT_EQ(untouched.id, TFileItemId(5));
    EXPECT_EQ(untouched.metaDocument, type.get());
}

TEST_F(FileItemTest, DamagedItemSectionsNeverCrashNorInventValues)
{
    auto good = fileItemFor(QStringLiteral("d/good.tst"));
    good->id = TFileItemId(77);
    good->colour = QColor(9, 8, 7);
    const QByteArray bytes = fileItemProjectBytes(*good, folder.path());

    // Values of the wrong size.
    TArchiveSerializer odd(0, QByteArrayLiteral("Project"));
    {
        const TArchiveWriteSection section(odd, TArchiveKey("itm", 0));
        good->paths.write(odd, "Fnu");
        odd.writeCString(QByteArray("TestDoc"), "typ");
        const char two[2] = {1, 2};
        odd.writeRaw(two, 2, "TCo");
        odd.writeRaw(two, 2, "oid");
        const QByteArray noNul("TestDocTestDoc");
        odd.writeRaw(noNul.constData(), quint32(noNul.size()), "out");
    }
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool sectionRead;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"header only", bytes.left(12), false},
        {"cut in half", bytes.left(bytes.size() / 2), false},
        {"last byte missing", bytes.left(bytes.size() - 1), false},
        {"noise", QByteArray(256, char(0x5a)), false},
        {"flipped body", QByteArray(bytes).replace(bytes.size() / 2, 8, QByteArray(8, char(0xff))), false},
        {"odd sizes", odd.data(), true},
    };
    for (const TCase& c : cases) {
        TFileItem read(nullptr);
        read.colour = QColor(Qt::red);
        const bool ok = readFileItemAsProject(read, c.bytes, folder.path());
        if (c.sectionRead) {
            EXPECT_TRUE(ok) << c.name;
        }
        if (!ok) {
            EXPECT_EQ(read.metaDocument, nullptr) << c.name;
            EXPECT_FALSE(read.id.isValid()) << c.name;
        }
        // A colour is taken only from a whole RGBA value.
        EXPECT_TRUE(read.colour == QColor(Qt::red) || read.colour == good->colour) << c.name;
    }
}

TEST_F(FileItemTest, ChangeSnapshotIsTheIdAndTwoFlags)
{
    TFileItem item(type.get());
    item.paths = TFilePathUnion(makeFile(QStringLiteral("s.tst")));
    item.id = TFileItemId(0x0102030405060708LL);
    item.isTemporary = true;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        item.writeToStream(stream);
    }
    EXPECT_EQ(bytes, QByteArray::fromHex("01020304050607080100"));
}

TEST_F(FileItemTest, TabColorChangesOnlyWhenIndexOrColourDiffer)
{
    TFileItem item(type.get());
    EXPECT_EQ(item.tabColor(), TTabColor());
    EXPECT_FALSE(item.setTabColor({}));
    EXPECT_TRUE(item.setTabColor({2, QColor(Qt::blue)}));
    EXPECT_FALSE(item.setTabColor({2, QColor(Qt::blue)}));
    EXPECT_TRUE(item.setTabColor({3, QColor(Qt::blue)}));
    EXPECT_TRUE(item.setTabColor({3, QColor(Qt::green)}));
    EXPECT_EQ(item.tabColor(), (TTabColor{3, QColor(Qt::green)}));
}

// Gives its title and, when asked, a document or none.
class TFileItemTestRestorer : public IFileItemRestorer
{
public:
    TFileItemTestRestorer(TTestMetaDocument* type, bool produces)
        : m_type(type)
        , m_produces(produces)
    {
    }
    QString title() const override { return QStringLiteral("Restored take"); }
    TRetainPtr<TDocument> restore(TFileItem& item) override
    {
        if (!m_produces)
            return {};
        return TRetainPtr<TDocument>(new TTestDocument(m_type, item.filePaths().value(0)));
    }

private:
    TTestMetaDocument* m_type;
    bool m_produces;
};

TEST_F(FileItemTest, RestorerNamesTheItemAndGoesOnceItProducedTheDocument)
{
    auto item = fileItemFor(QStringLiteral("r/restored.tst"));
    item->restorer = std::make_unique<TFileItemTestRestorer>(type.get(), true);
    EXPECT_EQ(item->listName(), QStringLiteral("Restored take"));
    TRetainPtr<TDocument> document = item->openDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(item->restorer, nullptr);
    EXPECT_EQ(item->document(), document.get());
    EXPECT_TRUE(type->opened.isEmpty());
}

TEST_F(FileItemTest, RestorerThatGivesNothingLeavesTheItemToOpenItsFiles)
{
    auto item = fileItemFor(QStringLiteral("r/fallback.tst"));
    item->restorer = std::make_unique<TFileItemTestRestorer>(type.get(), false);
    TRetainPtr<TDocument> document = item->openDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(type->opened, item->filePaths());
    EXPECT_EQ(item->document(), document.get());

    // A file that cannot be opened, of a type that makes no documents: null.
    auto failing = fileItemFor(QStringLiteral("r/failing.tst"));
    type->failing.append(failing->filePaths().first());
    EXPECT_FALSE(failing->openDocument());
    EXPECT_FALSE(failing->documentId.isValid());
}

TEST_F(FileItemTest, AssigningAnIdTakesTheGroupAndANewId)
{
    TFileItem item(type.get());
    const TFileItemId first = item.assignNewId(TFileGroupId(8));
    EXPECT_TRUE(first.isValid());
    EXPECT_EQ(item.fileGroupId, TFileGroupId(8));
    EXPECT_NE(item.assignNewId(TFileGroupId(8)), first);
    EXPECT_FALSE(item.parentIndex().isValid());
}

} // namespace
