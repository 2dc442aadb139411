// The settings groups of the paths and special folders.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/paths/path.h"
#include "foundation/folders/temp_folders.h"
#include "tests/foundation/settings/auto_setting_lookup.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

TEST(SettingsGroups, RegisteredWithTheirKeysAndKinds)
{
    const struct
    {
        const char* name;
        int32_t sortKey;
        int32_t kind;
    } cases[] = {
        {"SpecialFolders", 100, 4},
        {"GeneralPref", 200, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAutoSetting* group = FindAutoSetting(c.name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->sortKey, c.sortKey);
        EXPECT_EQ(group->kind, c.kind);
    }
}

TEST(SettingsGroups, SpecialFoldersFindsTheReliableFoldersAtStart)
{
    TAutoSetting* group = FindAutoSetting("SpecialFolders");
    ASSERT_NE(group, nullptr);
    group->load(nullptr);
    TArchiveSerializer writer(0, "GlobalObjects");
    group->save(false, &writer);
    writer.finish();
    EXPECT_TRUE(writer.isEmpty()) << "the group stores nothing";
    EXPECT_FALSE(GetReliableGenericTempFolder().isEmpty());
    EXPECT_FALSE(GetReliableGenericCacheFolder().isEmpty());
}

class LastDialogFolderSetting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group = FindAutoSetting("GeneralPref");
        ASSERT_NE(group, nullptr);
    }
    void TearDown() override { SetLastDialogFolder(TPath()); }

    QByteArray saved(int mode)
    {
        TArchiveSerializer writer(mode, "GlobalObjects");
        group->save(false, &writer);
        return writer.data();
    }
    void load(int mode, const QByteArray& bytes)
    {
        TArchiveDeserializer reader(mode, bytes, true, true);
        group->load(&reader);
    }

    TAutoSetting* group = nullptr;
};

TEST_F(LastDialogFolderSetting, RoundTripInBothForms)
{
    const QString folders[] = {
        QStringLiteral("/home/user/Audio Projects/Ünïcode ☃"),
        QStringLiteral("C:\\Recordings\\Session 1"),
        QString(),
    };
    for (int mode : {0, 1}) {
        for (const QString& folder : folders) {
            // The XML form cannot hold an empty value.
            if (mode == 1 && folder.isEmpty())
                continue;
            SCOPED_TRACE(folder.toStdString() + (mode ? " xml" : " binary"));
            SetLastDialogFolder(TPath(folder));
            const QByteArray bytes = saved(mode);
            SetLastDialogFolder(TPath(QStringLiteral("/elsewhere")));
            load(mode, bytes);
            EXPECT_EQ(LastDialogFolder(), TPath(folder));
        }
    }
}

TEST_F(LastDialogFolderSetting, StoredUnderLastPathAsAPath)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "GeneralPref");
        writer.writeString(QStringLiteral("/mnt/media/takes"), "lastPath");
    }
    load(0, writer.data());
    EXPECT_EQ(LastDialogFolder().text(), QStringLiteral("\\mnt\\media\\takes")) << "separators normalised";

    TArchiveDeserializer reader(0, saved(0), true, true);
    TArchiveReadSection section(reader, "GeneralPref");
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(reader.readPath(TPath(), "lastPath"), LastDialogFolder());
}

TEST_F(LastDialogFolderSetting, AbsentKeyKeepsTheCurrentFolder)
{
    SetLastDialogFolder(TPath(QStringLiteral("/kept")));
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "GeneralPref");
        writer.writeInt(1, "otherKey");
    }
    load(0, writer.data());
    EXPECT_EQ(LastDialogFolder(), TPath(QStringLiteral("/kept")));
}

} // namespace
