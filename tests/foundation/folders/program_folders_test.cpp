// Program folders from the system-wide registry file, with their fall-backs.

#include "foundation/folders/program_folders.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_folder.path());
    }
    void TearDown() override { QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/etc/xdg")); }

    void setValue(const QString& key, const QVariant& value)
    {
        QSettings registry(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Korvane Zentho"),
                           QStringLiteral("registry"));
        registry.setValue(key, value);
    }
    static QString currentVersion(const char* name)
    {
        return QStringLiteral("HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/") + QString::fromUtf8(name);
    }

    QTemporaryDir m_folder;
};

TEST_F(ProgramFoldersTest, WithoutValuesTheFallBacksServe)
{
    bool found = true;
    EXPECT_EQ(ReadCurrentVersionString("ProgramFilesDir", &found), QString());
    EXPECT_FALSE(found);
    EXPECT_EQ(ProgramFilesFolder().toSystemPath(), QStringLiteral("/opt"));
    EXPECT_EQ(CommonFilesFolder().toSystemPath(), QStringLiteral("/usr/local/lib"));
    EXPECT_TRUE(ReadVendorSharedPath(&found).isEmpty());
    EXPECT_FALSE(found);
}

TEST_F(ProgramFoldersTest, ValuesOfTheRegistryFileAreUsed)
{
    const QString programs = m_folder.path() + QStringLiteral("/programs");
    ASSERT_TRUE(QDir().mkpath(programs));
    setValue(currentVersion("ProgramFilesDir"), programs);
    setValue(currentVersion("CommonFilesDir"), QStringLiteral("/nowhere/common"));
    setValue(currentVersion("(Default)"), QStringLiteral("default text"));
    setValue(QStringLiteral("HKEY_LOCAL_MACHINE/SOFTWARE/Rudireru Systems/SharedPath"), QStringLiteral("/srv/shared"));
    EXPECT_EQ(ProgramFilesFolder().toSystemPath(), programs);
    EXPECT_EQ(CommonFilesFolder().toSystemPath(), QStringLiteral("/nowhere/common")); // not checked
    bool found = false;
    EXPECT_EQ(ReadCurrentVersionString(nullptr, &found), QStringLiteral("default text"));
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadVendorSharedPath(&found), "/srv/shared");
    EXPECT_TRUE(found);
}

TEST_F(ProgramFoldersTest, AProgramFolderThatDoesNotExistGivesTheFallBack)
{
    setValue(currentVersion("ProgramFilesDir"), m_folder.path() + QStringLiteral("/missing"));
    bool found = false;
    EXPECT_FALSE(ReadCurrentVersionString("ProgramFilesDir", &found).isEmpty());
    EXPECT_TRUE(found);
    EXPECT_EQ(ProgramFilesFolder().toSystemPath(), QStringLiteral("/opt"));
}

TEST_F(ProgramFoldersTest, OnlyASingleTextIsATextValue)
{
    setValue(currentVersion("ProgramFilesDir"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    bool found = true;
    EXPECT_EQ(ReadCurrentVersionString("ProgramFilesDir", &found), QString());
    EXPECT_FALSE(found);
    setValue(currentVersion("Long"), QString(2000, u'x'));
    EXPECT_EQ(ReadCurrentVersionString("Long", &found).size(), 998); // the registry's buffer
}

} // namespace
