#include "lib.qtx/source/widgets/logical_location.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// Documents as the hooks report them; nullopt: none active, empty: unsaved.
class LogicalLocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LogicalLocationHooks().activeProjectFolder = [this] { return project; };
        LogicalLocationHooks().montageFilePath = [this](QObject*) { return montage; };
        LogicalLocationHooks().activeWaveFilePath = [this] { return wave; };
    }
    void TearDown() override { LogicalLocationHooks() = TLogicalLocationHooks(); }

    std::optional<QString> project;
    std::optional<QString> montage;
    std::optional<QString> wave;
};

TLogicalLocation Location(const QByteArray& key, const char* subFolder, const char* folder = "")
{
    return TLogicalLocation{key, QString::fromLatin1(subFolder), QString::fromLatin1(folder), QStringLiteral("x")};
}

TEST_F(LogicalLocationTest, ResolvesAgainstTheActiveDocuments)
{
    montage = QStringLiteral("/songs/set.mon");
    project = QStringLiteral("/projects/p1");
    const TLogicalLocation resolved = GetResolvedLogicalLocation(Location("Montage", "renderings"));
    EXPECT_EQ(resolved.folder, TPath(QStringLiteral("/songs/renderings")).text());
    EXPECT_EQ(resolved.subFolder, QStringLiteral("renderings"));
    EXPECT_EQ(resolved.extraText, QStringLiteral("x"));
    EXPECT_EQ(GetResolvedLogicalLocation(Location("Project", "out")).folder,
              TPath(QStringLiteral("/projects/p1/out")).text());
    // Only a montage is active: an audio file's location stays unresolved.
    EXPECT_TRUE(GetResolvedLogicalLocation(Location("Wave", "mods")).folder.isEmpty());
    // A plain folder is itself.
    EXPECT_EQ(GetResolvedLogicalLocation(Location("", "ignored", "/plain")).folder, QStringLiteral("/plain"));
}

TEST_F(LogicalLocationTest, UnknownKeyResolvesToNothingAndWarnsOnce)
{
    TLogCapture capture;
    EXPECT_TRUE(GetResolvedLogicalLocation(Location("Other", "a")).folder.isEmpty());
    EXPECT_TRUE(GetResolvedLogicalLocation(Location("Other", "a")).folder.isEmpty());
    int warnings = 0;
    for (const QString& text : capture.texts())
        warnings += text.contains(QStringLiteral("GetResolvedLogicalLocation")) ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(LogicalLocationTest, CheckNamesWhatIsMissing)
{
    struct Case
    {
        TLogicalLocation location;
        std::optional<QString> montage;
        const char* message; // the start of it; empty: usable
    };
    const Case cases[] = {
        {Location("", "", ""), std::nullopt, "The destination folder is empty."},
        {Location("", "", "/a?b"), std::nullopt, "The destination folder has an improper format"},
        {Location("", "", "/music/out"), std::nullopt, ""},
        {Location("Project", "r"), std::nullopt, "The destination refers to the project's folder, but no project"},
        {Location("Montage", "r"), std::nullopt, "The destination refers to the Audio Montage's folder, but no"},
        {Location("Montage", "r"), QString(), "The destination refers to the Audio Montage's folder, but the Audio "
                                              "Montage is unsaved"},
        {Location("Wave", "r"), std::nullopt, "The destination refers to the Audio File's folder, but no Audio File"},
    };
    for (const Case& c : cases) {
        montage = c.montage;
        const QString message = CheckLogicalLocation(c.location);
        if (*c.message == 0)
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        else
            EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << message.toStdString();
    }
}

TEST(DefaultLocationSubFolder, ByKey)
{
    EXPECT_EQ(DefaultLocationSubFolder("Project").text(), QStringLiteral("renderings"));
    EXPECT_EQ(DefaultLocationSubFolder("Montage").text(), QStringLiteral("renderings"));
    EXPECT_EQ(DefaultLocationSubFolder("Wave").text(), QStringLiteral("modifications"));
    EXPECT_TRUE(DefaultLocationSubFolder("Other").isEmpty());
}

TEST(LogicalLocationTable, ShortAndLongTablesFindTheSameEntriesInByteOrder)
{
    for (int count : {8, 9}) {
        TLogicalLocationTable table;
        // Inserted out of order; "\xE9" sorts after ASCII as an unsigned byte.
        for (int i = count - 1; i >= 0; --i) {
            TLogicalLocationEntry entry;
            entry.number = i;
            table.insertOrAssign(i == 0 ? QByteArray("\xE9") : QByteArray(1, char('a' + i)), entry);
        }
        ASSERT_EQ(table.size(), count);
        EXPECT_EQ(table.at(count - 1).first, QByteArray("\xE9"));
        for (int i = 1; i < count; ++i) {
            EXPECT_TRUE(table.contains(QByteArray(1, char('a' + i))));
            EXPECT_EQ(table.entry(QByteArray(1, char('a' + i))).number, i);
        }
        EXPECT_FALSE(table.contains("zz"));
        EXPECT_EQ(table.entry("\xE9").number, 0);
        // entry() makes a missing key; insertOrAssign replaces a present one.
        table.entry("zz").title = QStringLiteral("new");
        EXPECT_EQ(table.size(), count + 1);
        TLogicalLocationEntry replaced;
        replaced.number = 99;
        table.insertOrAssign("zz", replaced);
        EXPECT_EQ(table.size(), count + 1);
        EXPECT_EQ(table.entry("zz").number, 99);
        EXPECT_TRUE(table.entry("zz").title.isEmpty());
    }
}

TEST_F(LogicalLocationTest, RefreshFollowsMontageAndWaveButNotTheProject)
{
    TLogicalLocationTable table;
    table.entry("Montage").folderText = QStringLiteral("old");
    table.entry("Wave").folderText = QStringLiteral("old");
    table.entry("Project").folderText = QStringLiteral("kept");
    montage = QStringLiteral("/songs/set.mon");
    RefreshLogicalLocationFolders(&table);
    EXPECT_EQ(table.entry("Montage").folderText, TPath(QStringLiteral("/songs")).text());
    EXPECT_TRUE(table.entry("Wave").folderText.isEmpty());
    EXPECT_EQ(table.entry("Project").folderText, QStringLiteral("kept"));
    RefreshLogicalLocationFolders(nullptr);
}

} // namespace
