#include "foundation/paths/file_path_union.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_scope.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

TFilePathUnion Union(const QString& folder, const QStringList& names, const QString& title)
{
    TFilePathUnion result;
    result.folder = folder;
    result.names = names;
    result.title = title;
    return result;
}

void ExpectFields(const TFilePathUnion& u, const QString& folder, const QStringList& names, const QString& title)
{
    EXPECT_EQ(u.folder, folder);
    EXPECT_EQ(u.names, names);
    EXPECT_EQ(u.title, title);
}

TEST(FilePathUnionTest, BuildsFromOnePathOrABareName)
{
    ExpectFields(TFilePathUnion(QStringLiteral("C:\\a\\b.wav")), "C:\\a", {"b.wav"}, "b.wav");
    ExpectFields(TFilePathUnion(QStringLiteral("/rec/b.wav")), "\\rec", {"b.wav"}, "b.wav");
    ExpectFields(TFilePathUnion::fromFileName(QStringLiteral("b.wav")), "", {"b.wav"}, "b.wav");
    ExpectFields(TFilePathUnion(), "", {}, "");
    EXPECT_EQ(FilePathUnionsFromPaths({"C:\\a\\x.wav", "C:\\b\\y.wav"}),
              (QList<TFilePathUnion>{Union("C:\\a", {"x.wav"}, "x.wav"), Union("C:\\b", {"y.wav"}, "y.wav")}));
}

TEST(FilePathUnionTest, SeveralPathsShareTheFirstFolderAndTheCommonBeginning)
{
    const struct
    {
        QStringList paths;
        QString folder;
        QStringList names;
        QString title;
    } cases[] = {
        {{"C:\\rec\\Take.L.wav", "C:\\rec\\take.R.wav"}, "C:\\rec", {"Take.L.wav", "take.R.wav"}, "Take."},
        // Only the first path's folder counts.
        {{"C:\\rec\\Mix.wav", "D:\\other\\MIX.wav"}, "C:\\rec", {"Mix.wav", "MIX.wav"}, "Mix.wav"},
        {{"\\r\\abc.wav", "\\r\\abd.wav", "\\r\\a.wav"}, "\\r", {"abc.wav", "abd.wav", "a.wav"}, "a"},
        {{"\\r\\x.wav", "\\r\\y.wav"}, "\\r", {"x.wav", "y.wav"}, ""},
        {{"\\r\\only.wav"}, "\\r", {"only.wav"}, "only.wav"},
        {{}, "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.paths.join(u' ')));
        ExpectFields(TFilePathUnion(c.paths), c.folder, c.names, c.title);
    }
}

TEST(FilePathUnionTest, EqualityAndHash)
{
    const TFilePathUnion base = Union("\\rec", {"Take.L.wav", "Take.R.wav"}, "Take.");
    const struct
    {
        const char* what;
        TFilePathUnion other;
        bool equal;
    } cases[] = {
        {"same", Union("\\rec", {"Take.L.wav", "Take.R.wav"}, "Take."), true},
        {"title case", Union("\\rec", {"Take.L.wav", "Take.R.wav"}, "TAKE."), true},
        // Files that differ in case are different files here.
        {"folder case", Union("\\Rec", {"Take.L.wav", "Take.R.wav"}, "Take."), false},
        {"name case", Union("\\rec", {"take.L.wav", "Take.R.wav"}, "Take."), false},
        {"fewer names", Union("\\rec", {"Take.L.wav"}, "Take."), false},
        {"other title", Union("\\rec", {"Take.L.wav", "Take.R.wav"}, "Take"), false},
        {"other folder", Union("\\rec2", {"Take.L.wav", "Take.R.wav"}, "Take."), false},
        {"name order", Union("\\rec", {"Take.R.wav", "Take.L.wav"}, "Take."), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.what;
        EXPECT_EQ(base != c.other, !c.equal) << c.what;
        if (c.equal) {
            EXPECT_EQ(base.hash(), c.other.hash()) << c.what;
        }
    }
    // The folder's case does not change the hash; names take part with their case.
    EXPECT_EQ(base.hash(), Union("\\REC", base.names, base.title).hash());
    EXPECT_NE(base.hash(), Union("\\rec", {"Take.L.wav"}, base.title).hash());
    EXPECT_EQ(qHash(base, 0x55), size_t(0x55 ^ base.hash()));

    QHash<TFilePathUnion, int> table;
    table.insert(base, 1);
    table.insert(Union("\\rec", base.names, "take."), 2); // equal: replaces
    table.insert(Union("\\Rec", base.names, base.title), 3);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(base), 2);
}

TEST(FilePathUnionTest, PathsUrlsAndExistence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"L.wav", "R.wav"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = TPath(dir.path()).text();
    TFilePathUnion u(QStringList{dir.filePath("L.wav"), dir.filePath("R.wav")});
    EXPECT_EQ(u.folder, folder);
    EXPECT_TRUE(u.allFilesExist());
    EXPECT_EQ(u.filePaths(), (QStringList{TPath(folder, "L.wav").text(), TPath(folder, "R.wav").text()}));
    EXPECT_EQ(u.nativeFilePaths(), (QList<TPath>{TPath(folder, "L.wav"), TPath(folder, "R.wav")}));
    EXPECT_EQ(u.urls(), (QList<QUrl>{QUrl::fromLocalFile(dir.filePath("L.wav")), QUrl::fromLocalFile(dir.filePath("R.wav"))}));
    EXPECT_EQ(u.filePath(1), TPath(folder, "R.wav").text());
    for (qsizetype outside : {qsizetype(-1), qsizetype(2), qsizetype(100)})
        EXPECT_EQ(u.filePath(outside), QString()) << outside;

    u.names.append("missing.wav");
    EXPECT_FALSE(u.allFilesExist());
    u.names = {"l.wav"}; // another file on a case-sensitive system
    EXPECT_FALSE(u.allFilesExist());
    EXPECT_FALSE(Union(folder, {}, "").allFilesExist());
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(Union(folder, {"sub"}, "sub").allFilesExist());
}

class FilePathUnionArchive : public ::testing::TestWithParam<int>
{
protected:
    int mode() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(BothForms, FilePathUnionArchive, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Xml" : "Binary"; });

TEST_P(FilePathUnionArchive, RoundTripWithoutAScopeFolder)
{
    const QList<TFilePathUnion> unions = {
        Union("C:\\rec", {"Take.L.wav", "Take.R.wav", "Täke 3.wav"}, "T"),
        Union("", {"solo.wav"}, "solo.wav"),
        TFilePathUnion(),
    };
    TArchiveSerializer writer(mode(), "Unions");
    for (qsizetype i = 0; i < unions.size(); ++i)
        unions[i].write(writer, TArchiveKey("U", qint32(i + 1)));
    TArchiveDeserializer reader(mode(), writer.data(), false, true);
    for (qsizetype i = 0; i < unions.size(); ++i) {
        TFilePathUnion back = Union("keep", {"keep"}, "keep");
        ASSERT_TRUE(back.read(reader, TArchiveKey("U", qint32(i + 1)))) << i;
        ExpectFields(back, unions[i].folder, unions[i].names, unions[i].title);
    }
}

TEST_P(FilePathUnionArchive, AMissingSectionLeavesTheUnionUnchanged)
{
    TArchiveSerializer writer(mode(), "Unions");
    writer.writeString("stray", "Mod");
    TArchiveDeserializer reader(mode(), writer.data(), false, true);
    TFilePathUnion u = Union("\\f", {"a.wav"}, "a.wav");
    EXPECT_FALSE(u.read(reader, "U"));
    ExpectFields(u, "\\f", {"a.wav"}, "a.wav");
}

TEST_P(FilePathUnionArchive, OlderKeysReadLikeTheNewerOnes)
{
    TArchiveSerializer writer(mode(), "Old");
    {
        TArchiveWriteSection section(writer, "U");
        writer.writeCString(QString("Täke").toUtf8(), "mod");
        writer.writeCString(QString("Täke.L.wav").toUtf8(), TArchiveKey("tit", 0));
        writer.writeString("Täke.R.wav", TArchiveKey("Tit", 1)); // the two kinds mixed
        writer.writeCString("Take.C.wav", TArchiveKey("tit", 2));
        writer.writeString("\\rec", "ipa");
    }
    TArchiveDeserializer reader(mode(), writer.data(), false, true);
    TFilePathUnion u;
    ASSERT_TRUE(u.read(reader, "U"));
    ExpectFields(u, "\\rec", {"Täke.L.wav", "Täke.R.wav", "Take.C.wav"}, "Täke");
}

TEST_P(FilePathUnionArchive, AScopeFolderMakesTheFolderRelocatable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TPath oldBase(dir.filePath("old"));
    const TPath newBase(dir.filePath("new"));
    QDir().mkpath(dir.filePath("new/audio"));
    QFile file(dir.filePath("new/audio/L.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    TArchiveSerializer writer(mode(), "Doc");
    {
        const TArchiveScopeGuard scope = PushArchiveScope(writer, TAny(oldBase));
        Union(TPath(oldBase, "audio").text(), {"L.wav"}, "L.wav").write(writer, "U");
        Union(TPath(oldBase, "gone").text(), {"X.wav"}, "X.wav").write(writer, "V");
    }
    TArchiveDeserializer reader(mode(), writer.data(), false, true);
    const TArchiveScopeGuard scope = PushArchiveScope(reader, TAny(newBase));
    TFilePathUnion moved;
    ASSERT_TRUE(moved.read(reader, "U"));
    EXPECT_EQ(moved.folder, TPath(newBase, "audio").text());
    // Where the first file is not found beside the new base, the stored absolute folder stays.
    TFilePathUnion kept;
    ASSERT_TRUE(kept.read(reader, "V"));
    EXPECT_EQ(kept.folder, TPath(oldBase, "gone").text());
}

TEST(FilePathUnionArchiveScope, OnlyATPathOnTheInnermostEntryCounts)
{
    TArchiveSerializer writer(0, "A");
    EXPECT_FALSE(ArchiveScopePath(writer).has_value());
    const TArchiveScopeGuard path = PushArchiveScope(writer, TAny(TPath(QStringLiteral("/doc"))));
    ASSERT_TRUE(ArchiveScopePath(writer).has_value());
    EXPECT_EQ(ArchiveScopePath(writer)->text(), QStringLiteral("\\doc"));
    {
        const TArchiveScopeGuard other = PushArchiveScope(writer, TAny(QStringLiteral("/doc")));
        EXPECT_FALSE(ArchiveScopePath(writer).has_value());
    }
    EXPECT_TRUE(ArchiveScopePath(writer).has_value());
}

TEST(FilePathUnionArchiveDamage, DamagedDataReadsAsAbsent)
{
    TArchiveSerializer writer(0, "Unions");
    Union("\\rec", {"a.wav", "b.wav"}, "a").write(writer, "U");
    const QByteArray bytes = writer.data();
    for (qsizetype cut : {qsizetype(0), qsizetype(8), bytes.size() / 2, bytes.size() - 1}) {
        TArchiveDeserializer reader(0, bytes.left(cut), false, false);
        TFilePathUnion u = Union("\\keep", {}, "");
        const bool found = u.read(reader, "U");
        if (!found)
            ExpectFields(u, "\\keep", {}, "");
    }
    QByteArray garbage = bytes;
    for (qsizetype i = 16; i < garbage.size(); i += 3)
        garbage[i] = char(0xA5);
    TArchiveDeserializer reader(0, garbage, false, false);
    TFilePathUnion u;
    u.read(reader, "U"); // must simply not crash
}

} // namespace
