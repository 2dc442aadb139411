#include "foundation/settings/settings_values.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings = std::make_unique<QSettings>(m_dir.filePath("s.ini"), QSettings::IniFormat);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

TEST_F(SettingsValuesTest, ValuesWithAndWithoutSettings)
{
    SetSettingsValue(m_settings.get(), "key", 5);
    EXPECT_EQ(SettingsValue(m_settings.get(), "key", 1).toInt(), 5);
    EXPECT_EQ(SettingsValue(m_settings.get(), "other", 1).toInt(), 1);
    SetSettingsValue(nullptr, "key", 6);
    EXPECT_FALSE(SettingsValue(nullptr, "key", 1).isValid());
}

TEST_F(SettingsValuesTest, ReadSkipSections)
{
    const QList<TSkipSection> defaults{{7, 8}};
    struct TCase
    {
        QStringList stored;
        QList<TSkipSection> expected;
    };
    const TCase cases[] = {
        {{"1", "2", "3"}, {{1, 2}}}, // an odd last number is ignored
        {{"1", "2", "-3", "9000000000"}, {{1, 2}, {-3, 9000000000}}},
        {{"x", "2"}, {{0, 2}}},
        {{}, {}},
    };
    for (const TCase& c : cases) {
        m_settings->setValue("skipSections", c.stored);
        EXPECT_EQ(ReadSkipSections(m_settings.get(), defaults), c.expected) << c.stored.join(',').toStdString();
    }
    m_settings->remove("skipSections");
    EXPECT_EQ(ReadSkipSections(m_settings.get(), defaults), defaults);
    EXPECT_EQ(ReadSkipSections(nullptr, defaults), defaults);
}

TEST_F(SettingsValuesTest, SkipSectionsRoundTripThroughTheFile)
{
    const QList<TSkipSection> sections{{0, 44}, {100, -1}};
    WriteSkipSections(m_settings.get(), sections);
    m_settings->sync();
    QSettings reread(m_dir.filePath("s.ini"), QSettings::IniFormat);
    EXPECT_EQ(ReadSkipSections(&reread, {}), sections);
}

TEST_F(SettingsValuesTest, ReadIniValue)
{
    const QString path = m_dir.filePath("Startup.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nhdpi=2\n");
    file.close();
    EXPECT_EQ(ReadIniValue(path, "hdpi", 0).toInt(), 2);
    EXPECT_EQ(ReadIniValue(path, "vhdpi", 3).toInt(), 3);
    EXPECT_EQ(ReadIniValue(m_dir.filePath("missing.ini"), "hdpi", 4).toInt(), 4);
}

} // namespace
