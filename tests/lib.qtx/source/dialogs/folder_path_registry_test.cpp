#include "lib.qtx/source/dialogs/folder_path_registry.h"

#include "foundation/archives/archive_serializer.h"
#include "tests/support/setting_groups.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kOpen = int(EFolderContextKind::Open);
constexpr int kSave = int(EFolderContextKind::Save);
constexpr int kOpenSave = int(EFolderContextKind::OpenSave);

class FolderPathRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FolderPathRegistry().clear();
        SetDocumentTypeFolderHandler({});
        ASSERT_TRUE(m_temp.isValid());
    }
    void TearDown() override
    {
        FolderPathRegistry().clear();
        SetDocumentTypeFolderHandler({});
    }

    QString folder(const QString& name) const
    {
        const QString path = m_temp.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir m_temp;
};

void WriteEntry(TArchiveSerializer& writer, int index, const QByteArray& key, int kind, const QString& startup,
                const QString& lastUsed, bool resetApp)
{
    const TArchiveWriteSection section(writer, TArchiveKey("Path", index));
    writer.writeBytes(key, TArchiveKey("Key"));
    writer.writeString(startup, TArchiveKey("InitPath"));
    writer.writeString(lastUsed, TArchiveKey("LuPath"));
    writer.writeInt(kind, TArchiveKey("Context"));
    writer.writeBool(resetApp, TArchiveKey("ResetApp"));
}

QByteArray GroupWith(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    fill(writer);
    return writer.data();
}

TEST(FolderContextKindName, NamesTheThreeKindsOnly)
{
    EXPECT_EQ(FolderContextKindName(0), QByteArray("Open"));
    EXPECT_EQ(FolderContextKindName(1), QByteArray("Save"));
    EXPECT_EQ(FolderContextKindName(2), QByteArray("OpenSave"));
    EXPECT_TRUE(FolderContextKindName(3).isEmpty());
    EXPECT_TRUE(FolderContextKindName(-1).isEmpty());
}

TEST_F(FolderPathRegistryTest, RegisteringTwiceKeepsOneEntryWithTheLatestFolder)
{
    RegisterFolderPath("Picture", kOpen, QStringLiteral("/a"));
    RegisterFolderPath("Picture", kOpen, QStringLiteral("/b"));
    ASSERT_EQ(FolderPathRegistry().size(), 1);
    const TFolderPathEntry& entry = FolderPathRegistry().first();
    EXPECT_EQ(entry.lastUsedPath, QStringLiteral("/b"));
    EXPECT_TRUE(entry.keepLastUsed);
    EXPECT_TRUE(entry.changeWithOther);
    EXPECT_EQ(entry.order, -1);
    EXPECT_TRUE(entry.use);
    EXPECT_EQ(entry.titleSource, nullptr);
}

TEST_F(FolderPathRegistryTest, CreatingAnEntryLeavesTheCounterpartAlone)
{
    RegisterFolderPath("Picture", kOpen, QStringLiteral("/open"));
    RegisterFolderPath("Picture", kSave, QStringLiteral("/save"));
    ASSERT_EQ(FolderPathRegistry().size(), 2);
    EXPECT_EQ(FindFolderPathEntry("Picture", EFolderContextKind::Open)->lastUsedPath, QStringLiteral("/open"));
    EXPECT_EQ(FindFolderPathEntry("Picture", EFolderContextKind::Save)->lastUsedPath, QStringLiteral("/save"));
}

TEST_F(FolderPathRegistryTest, UpdatesFollowTheEntriesOptions)
{
    struct Case
    {
        const char* name;
        bool openKeeps;
        bool saveFollows;
        const char* openAfter;
        const char* saveAfter;
    };
    const Case cases[] = {
        {"both follow", true, true, "/new", "/new"},
        {"open keeps nothing", false, true, "/open", "/new"},
        {"save follows nothing", true, false, "/new", "/save"},
    };
    for (const Case& c : cases) {
        FolderPathRegistry().clear();
        RegisterFolderPath("Key", kOpen, QStringLiteral("/open"));
        RegisterFolderPath("Key", kSave, QStringLiteral("/save"));
        FindFolderPathEntry("Key", EFolderContextKind::Open)->keepLastUsed = c.openKeeps;
        FindFolderPathEntry("Key", EFolderContextKind::Save)->changeWithOther = c.saveFollows;
        RegisterFolderPath("Key", kOpen, QStringLiteral("/new"));
        EXPECT_EQ(FindFolderPathEntry("Key", EFolderContextKind::Open)->lastUsedPath, QLatin1String(c.openAfter))
            << c.name;
        EXPECT_EQ(FindFolderPathEntry("Key", EFolderContextKind::Save)->lastUsedPath, QLatin1String(c.saveAfter))
            << c.name;
    }
}

TEST_F(FolderPathRegistryTest, ADocumentTypeTakesItsOwnFolders)
{
    QList<std::pair<bool, QString>> handed;
    SetDocumentTypeFolderHandler([&](const QByteArray& key, bool save, const QString& path) {
        if (key != "Wave")
            return false;
        handed.append({save, path});
        return true;
    });
    RegisterFolderPath("Wave", kSave, QStringLiteral("/w"));
    RegisterFolderPath("Picture", kOpen, QStringLiteral("/p"));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].first);
    EXPECT_EQ(handed[0].second, QStringLiteral("/w"));
    ASSERT_EQ(FolderPathRegistry().size(), 1);
    EXPECT_EQ(FolderPathRegistry().first().key, QByteArray("Picture"));
}

TEST_F(FolderPathRegistryTest, LookupFallsBackOnTheOtherKindThenOnTheDefault)
{
    const QString open = folder(QStringLiteral("open"));
    const QString save = folder(QStringLiteral("save"));
    RegisterFolderPath("Picture", kOpen, open);
    RegisterFolderPath("Report", kSave, save);
    // Save falls back on Open, OpenSave on Save.
    EXPECT_EQ(GetRegisteredFolderPath("Picture", kSave, QString()), open);
    EXPECT_EQ(GetRegisteredFolderPath("Report", kOpenSave, QString()), save);

    // A folder that went away gives the default, which is made.
    RegisterFolderPath("Gone", kOpen, m_temp.path() + QStringLiteral("/gone"));
    const QString fallback = m_temp.path() + QStringLiteral("/default/deeper");
    EXPECT_EQ(GetRegisteredFolderPath("Gone", kOpen, fallback), fallback);
    EXPECT_TRUE(QDir(fallback).exists());
    // Without a default the stored text comes back; the registry keeps it.
    EXPECT_EQ(GetRegisteredFolderPath("Gone", kOpen, QString()), m_temp.path() + QStringLiteral("/gone"));
    EXPECT_TRUE(GetRegisteredFolderPath("Unknown", kOpen, QString()).isEmpty());
}

TEST_F(FolderPathRegistryTest, LoadPathsRoundTripsAndStopsAtTheFirstEmptyKey)
{
    ReadGroup(LoadPathsGroup(), GroupWith([](TArchiveSerializer& writer) {
                  WriteEntry(writer, 0, "Picture", kOpen, "/start", "/last", false);
                  WriteEntry(writer, 1, "Batch", kSave, "/out", "/out/last", true);
                  WriteEntry(writer, 2, QByteArray(), kOpen, "/x", "/x", false);
                  WriteEntry(writer, 3, "Later", kOpen, "/y", "/y", false);
              }));
    ASSERT_EQ(FolderPathRegistry().size(), 2);
    const TFolderPathEntry& first = FolderPathRegistry()[0];
    EXPECT_EQ(first.lastUsedPath, QStringLiteral("/last"));
    EXPECT_EQ(first.startupPath, QStringLiteral("/start"));
    // Missing options read as their defaults.
    EXPECT_TRUE(first.keepLastUsed);
    EXPECT_FALSE(first.useForFileBrowser);
    EXPECT_TRUE(first.changeWithOther);
    // "ResetApp" starts again from the start-up folder, and keeps doing so.
    EXPECT_EQ(FolderPathRegistry()[1].lastUsedPath, QStringLiteral("/out"));
    EXPECT_EQ(FolderPathRegistry()[1].kind, EFolderContextKind::Save);

    FolderPathRegistry()[0].keepLastUsed = false;
    FolderPathRegistry()[0].useForFileBrowser = true;
    FolderPathRegistry()[0].changeWithOther = false;
    const QByteArray saved = WrittenGroup(LoadPathsGroup());
    FolderPathRegistry().clear();
    ReadGroup(LoadPathsGroup(), saved);
    ASSERT_EQ(FolderPathRegistry().size(), 2);
    EXPECT_FALSE(FolderPathRegistry()[0].keepLastUsed);
    EXPECT_TRUE(FolderPathRegistry()[0].useForFileBrowser);
    EXPECT_FALSE(FolderPathRegistry()[0].changeWithOther);
    EXPECT_TRUE(FolderPathRegistry()[1].resetWhenAppOpens);
    EXPECT_EQ(WrittenGroup(LoadPathsGroup()), saved);
}

TEST_F(FolderPathRegistryTest, LoadingKeepsEntriesTheProgramMadeAndTheNextGroupIntact)
{
    RegisterFolderPath("Picture", kOpen, QStringLiteral("/now"));
    const QByteArray stored = GroupWith([](TArchiveSerializer& writer) {
        WriteEntry(writer, 0, "Picture", kOpen, QString(), "/stored", false);
        WriteEntry(writer, 1, "Picture", kSave, QString(), "/stored-save", false);
    });
    ReadGroup(LoadPathsGroup(), stored);
    ASSERT_EQ(FolderPathRegistry().size(), 2);
    EXPECT_EQ(FolderPathRegistry()[0].lastUsedPath, QStringLiteral("/now"));
    EXPECT_EQ(FolderPathRegistry()[1].lastUsedPath, QStringLiteral("/stored-save"));

    // The group's sections are balanced: a value written after it reads back.
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    {
        const TArchiveWriteSection section(writer, TArchiveKey("LoadPaths"));
        LoadPathsGroup().write(writer);
    }
    writer.writeString(QStringLiteral("after"), TArchiveKey("Next"));
    TArchiveDeserializer reader(0, writer.data(), false, false);
    EXPECT_EQ(reader.readString(QString(), TArchiveKey("Next")), QStringLiteral("after"));
}

TEST_F(FolderPathRegistryTest, DamagedGroupsLeaveTheRegistryEmpty)
{
    const QByteArray good = GroupWith([](TArchiveSerializer& writer) {
        WriteEntry(writer, 0, "Picture", kOpen, "/a", "/b", false);
    });
    for (const QByteArray& damaged : {QByteArray(), good.left(good.size() / 2), QByteArray(good.size(), '\x7f')}) {
        FolderPathRegistry().clear();
        ReadGroup(LoadPathsGroup(), damaged);
        EXPECT_TRUE(FolderPathRegistry().isEmpty());
    }
}

} // namespace
