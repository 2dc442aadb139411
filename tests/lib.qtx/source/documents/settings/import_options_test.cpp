// The import and archive option groups: defaults kept for missing keys,
// the media filter's audio bit, the backup folder's default, and passwords
// that never reach the written settings.

#include "lib.qtx/source/documents/settings/import_options.h"
#include "platform/secrets/secret_store.h"
#include "tests/support/memory_secret_store.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

namespace {

class ImportOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedImport = ImportFileOptions();
        savedClip = ClipMediaType();
        savedBackup = ProjectCreateBackupOptions();
        savedUnzip = UnzipOptions();
        SetSecretStore(std::make_unique<TMemorySecretStore>(&secrets));
    }
    void TearDown() override
    {
        ImportFileOptions() = savedImport;
        ClipMediaType() = savedClip;
        ProjectCreateBackupOptions() = savedBackup;
        UnzipOptions() = savedUnzip;
        SetSecretStore(nullptr);
    }
    static TAutoSetting& group(const char* name)
    {
        TAutoSetting* found = FindAutoSettingGroup(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    QHash<QString, QString> secrets;
    TImportFileOptions savedImport;
    int32_t savedClip = 0;
    TProjectCreateBackupOptions savedBackup;
    TUnzipOptions savedUnzip;
};

TEST_F(ImportOptionsTest, GroupsRoundTripAndMissingKeysKeepTheValues)
{
    ImportFileOptions() = {false, QStringLiteral("takes")};
    const QByteArray written = WrittenGroup(group("ImportFileOptions"));
    ImportFileOptions() = {};
    ReadGroup(group("ImportFileOptions"), written);
    EXPECT_FALSE(ImportFileOptions().copy);
    EXPECT_EQ(ImportFileOptions().subFolder, QStringLiteral("takes"));

    // Without the nested section nothing is read.
    ImportFileOptions() = {};
    ReadGroup(group("ImportFileOptions"), WrittenGroup(group("ClipMediaType")));
    EXPECT_TRUE(ImportFileOptions().copy);
    EXPECT_EQ(ImportFileOptions().subFolder, QStringLiteral("audio"));
    ReadGroup(group("ImportFileOptions"), QByteArray("damaged"));
    EXPECT_EQ(ImportFileOptions().subFolder, QStringLiteral("audio"));
}

TEST_F(ImportOptionsTest, TheClipFilterAlwaysShowsAudio)
{
    for (const auto& [stored, loaded] : {std::pair{0x2, 0x3}, std::pair{0x0, 0x1}, std::pair{0x1000F, 0x1000F}}) {
        ClipMediaType() = stored;
        const QByteArray written = WrittenGroup(group("ClipMediaType"));
        ClipMediaType() = 0;
        ReadGroup(group("ClipMediaType"), written);
        EXPECT_EQ(ClipMediaType(), loaded) << stored;
    }
}

TEST_F(ImportOptionsTest, AnEmptyBackupFolderBecomesTheProjectsFolder)
{
    ProjectCreateBackupOptions().folder.clear();
    const QByteArray written = WrittenGroup(group("ProjectCreateBackupDialog"));
    ReadGroup(group("ProjectCreateBackupDialog"), written);
    EXPECT_EQ(ProjectCreateBackupOptions().folder, DefaultProjectsFolder());
    EXPECT_FALSE(DefaultProjectsFolder().isEmpty());
}

TEST_F(ImportOptionsTest, NoWrittenSettingHoldsAPassword)
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    for (const char* name : {"ProjectCreateBackupDialog", "UnzipDialog"}) {
        ProjectCreateBackupOptions().password = password;
        UnzipOptions().password = password;
        const QByteArray written = WrittenGroup(group(name));
        EXPECT_FALSE(written.contains(password.toUtf8())) << name;
        EXPECT_FALSE(written.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()),
                                                 password.size() * 2)))
            << name;
        ProjectCreateBackupOptions().password.clear();
        UnzipOptions().password.clear();
        ReadGroup(group(name), written);
        EXPECT_EQ(std::string(name) == "UnzipDialog" ? UnzipOptions().password : ProjectCreateBackupOptions().password,
                  password)
            << name;
    }

    // Without a store the password is dropped, never written in clear.
    SetSecretStore(std::make_unique<TMemorySecretStore>(nullptr));
    UnzipOptions().password = password;
    const QByteArray written = WrittenGroup(group("UnzipDialog"));
    EXPECT_FALSE(written.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)));
    EXPECT_FALSE(written.contains(password.toUtf8()));
}

TEST_F(ImportOptionsTest, AnOlderClearPasswordIsReadAndProtectedWhenWritten)
{
    const QString password = QStringLiteral("old secret");
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    writer.writeBool(true, "usePassword");
    writer.writeBool(false, "showPassword");
    writer.writeString(password, "password");
    ReadGroup(group("UnzipDialog"), writer.data());
    EXPECT_EQ(UnzipOptions().password, password);
    const QByteArray rewritten = WrittenGroup(group("UnzipDialog"));
    EXPECT_FALSE(rewritten.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)));
    EXPECT_EQ(secrets.value(QStringLiteral("UnzipDialog/password")), password);
}

} // namespace
