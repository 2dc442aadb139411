#include "platform/ipc/system_information.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

using namespace Halvorn;

namespace {

TEST(SystemInformation, IdentifiersStayAndNamesAreFilled)
{
    const SystemInformation& info = systemInformation();
    EXPECT_EQ(&info, &systemInformation()) << "one record per process";
    EXPECT_EQ(info.platform, "Win64");
    EXPECT_EQ(info.platformCode, 2);
    if (const passwd* entry = getpwuid(geteuid())) {
        EXPECT_EQ(info.userName, entry->pw_name);
    }
    EXPECT_EQ(info.accountName, info.userName);
    EXPECT_EQ(info.userName, queryUserName());
    EXPECT_EQ(info.computerName, queryComputerName());
    EXPECT_FALSE(info.osName.empty());
    EXPECT_GT(info.majorVersion, 0) << "the kernel's release numbers";
}

TEST(SystemInformation, OsReleaseNamePrefersThePrettyName)
{
    const struct
    {
        const char* text;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"ID=arch\nNAME=Arch\n", "Arch"},
        {"NAME='Single quoted'", "Single quoted"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"ID=nothing\n", ""},
        {"", ""},
        {"PRETTY_NAME=\"unterminated", "\"unterminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(osReleaseName(c.text), c.name) << c.text;
}

class DarkThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTheme = qgetenv("GTK_THEME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("GTK_THEME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    void TearDown() override
    {
        restore("GTK_THEME", savedTheme);
        restore("XDG_CONFIG_HOME", savedConfig);
    }
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    void writeSettings(const QByteArray& text)
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gtk-3.0")));
        QFile file(dir.filePath(QStringLiteral("gtk-3.0/settings.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    QByteArray savedTheme;
    QByteArray savedConfig;
};

TEST_F(DarkThemeTest, FalseWithoutAnySetting)
{
    EXPECT_FALSE(isDarkAppTheme());
}

TEST_F(DarkThemeTest, SettingsFileDecides)
{
    const struct
    {
        const char* text;
        bool dark;
    } cases[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme=1\n", true},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\n", true},
        {"[Settings]\ngtk-application-prefer-dark-theme=0\n", false},
        {"[Settings]\ngtk-theme-name=Adwaita\n", false},
        {"[Other]\ngtk-application-prefer-dark-theme=1\n", false},
        {"\x01\x02 garbage", false},
    };
    for (const auto& c : cases) {
        writeSettings(c.text);
        EXPECT_EQ(isDarkAppTheme(), c.dark) << c.text;
    }
}

TEST_F(DarkThemeTest, ThemeVariableOverridesTheSettingsFile)
{
    writeSettings("[Settings]\ngtk-application-prefer-dark-theme=1\n");
    qputenv("GTK_THEME", "Adwaita");
    EXPECT_FALSE(isDarkAppTheme());
    qputenv("GTK_THEME", "Adwaita:dark");
    EXPECT_TRUE(isDarkAppTheme());
}

} // namespace
