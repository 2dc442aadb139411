// The XDG base folders and the settings folder the application hands down.
#include "foundation/settings/settings_folder.h"
#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

namespace {

// Sets an environment variable for its lifetime.
class TEnvironmentValue
{
public:
    TEnvironmentValue(const char* name, const QByteArray* value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvironmentValue()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

TEST(SettingsFolder, XdgBasesIgnoreUnsetEmptyAndRelativeValues)
{
    const QByteArray home = "/home/tester";
    const QByteArray absolute = "/srv/base";
    const QByteArray empty = "";
    const QByteArray relative = "relative/base";
    const QByteArray list = "relative/xdg::/srv/first:/srv/second";
    const QByteArray onlyRelative = "a:b";
    const struct
    {
        const char* label;
        EXdgBase base;
        const char* variable;
        const QByteArray* value;
        QString expected;
    } cases[] = {
        {"config absolute", EXdgBase::ConfigHome, "XDG_CONFIG_HOME", &absolute, "/srv/base"},
        {"config unset", EXdgBase::ConfigHome, "XDG_CONFIG_HOME", nullptr, "/home/tester/.config"},
        {"config empty", EXdgBase::ConfigHome, "XDG_CONFIG_HOME", &empty, "/home/tester/.config"},
        {"config relative", EXdgBase::ConfigHome, "XDG_CONFIG_HOME", &relative, "/home/tester/.config"},
        {"cache absolute", EXdgBase::CacheHome, "XDG_CACHE_HOME", &absolute, "/srv/base"},
        {"cache relative", EXdgBase::CacheHome, "XDG_CACHE_HOME", &relative, "/home/tester/.cache"},
        {"state absolute", EXdgBase::StateHome, "XDG_STATE_HOME", &absolute, "/srv/base"},
        {"state unset", EXdgBase::StateHome, "XDG_STATE_HOME", nullptr, "/home/tester/.local/state"},
        {"dirs first absolute entry", EXdgBase::ConfigDirs, "XDG_CONFIG_DIRS", &list, "/srv/first"},
        {"dirs only relative", EXdgBase::ConfigDirs, "XDG_CONFIG_DIRS", &onlyRelative, "/etc/xdg"},
        {"dirs unset", EXdgBase::ConfigDirs, "XDG_CONFIG_DIRS", nullptr, "/etc/xdg"},
    };
    TEnvironmentValue homeValue("HOME", &home);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TEnvironmentValue value(c.variable, c.value);
        EXPECT_EQ(XdgBaseFolder(c.base), c.expected);
    }
}

TEST(SettingsFolder, DefaultFollowsXdgConfigHomeUntilTheApplicationDecides)
{
    const QByteArray home = "/home/tester";
    const QByteArray absolute = "/srv/config";
    const QByteArray relative = "relative/config";
    TEnvironmentValue homeValue("HOME", &home);
    {
        TEnvironmentValue configHome("XDG_CONFIG_HOME", &absolute);
        EXPECT_EQ(SettingsFolder().toSystemPath(), "/srv/config/Korvane Zentho");
    }
    TEnvironmentValue configHome("XDG_CONFIG_HOME", &relative);
    EXPECT_EQ(SettingsFolder().toSystemPath(), "/home/tester/.config/Korvane Zentho");

    SetSettingsFolder(TPath(QStringLiteral("/data/custom settings")));
    EXPECT_EQ(SettingsFolder().toSystemPath(), "/data/custom settings");
    SetSettingsFolder(TPath());
    EXPECT_EQ(SettingsFolder().toSystemPath(), "/home/tester/.config/Korvane Zentho");
}

} // namespace
