// The settings folder follows the XDG base directories.
#include "foundation/settings/settings_folder.h"
#include "foundation/threads_files/path.h"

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

TEST(SettingsFolder, FollowsXdgConfigHome)
{
    const QByteArray home = "/home/tester";
    const QByteArray absolute = "/srv/config";
    const QByteArray empty = "";
    const QByteArray relative = "relative/config";
    const struct
    {
        const char* label;
        const QByteArray* configHome;
        QString expected;
    } cases[] = {
        {"absolute", &absolute, QStringLiteral("/srv/config/Korvane Zentho")},
        {"unset", nullptr, QStringLiteral("/home/tester/.config/Korvane Zentho")},
        {"empty", &empty, QStringLiteral("/home/tester/.config/Korvane Zentho")},
        {"relative is ignored", &relative, QStringLiteral("/home/tester/.config/Korvane Zentho")},
    };
    TEnvironmentValue homeValue("HOME", &home);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TEnvironmentValue configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(SettingsFolder().toSystemPath(), c.expected);
    }
}

} // namespace
