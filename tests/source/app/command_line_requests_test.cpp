#include "source/app/command_line_requests.h"

#include "foundation/paths/path.h"
#include "source/app/command_line_switches.h"
#include "source/app/startup_switches.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace {

class EarlyPass : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        commandLineStartupSetup = 0;
        gCommandLineLayoutName.clear();
        AcceptanceTestOptions() = TAcceptanceTestOptions();
    }
};

TEST_F(EarlyPass, SwitchesRecordTheirRequests)
{
    RecordEarlySwitch(QStringLiteral("resetFactLay"));
    EXPECT_EQ(commandLineStartupSetup, 5);
    RecordEarlySwitch(QStringLiteral("resetDefLay"));
    EXPECT_EQ(commandLineStartupSetup, 4);
    for (const char* name : {"silentTesting", "profilerContext", "noTestUi", "quit", "xjex", "ResetFactLay"})
        RecordEarlySwitch(QString::fromLatin1(name));
    const TAcceptanceTestOptions& testing = AcceptanceTestOptions();
    EXPECT_TRUE(testing.silentTesting);
    EXPECT_TRUE(testing.profilerContext);
    EXPECT_FALSE(testing.openTestUi);
    EXPECT_EQ(commandLineStartupSetup, 4) << "names are compared exactly";
}

TEST_F(EarlyPass, ServiceLaunchAcceptsOnlyAlone)
{
    const std::pair<const char*, ECommandLineResults> cases[] = {
        {"alone", kCommandLineGoOn}, {"ALONE", kCommandLineGoOn}, {"master", kCommandLineError},
        {"slave", kCommandLineError}, {"", kCommandLineError}};
    for (const auto& [value, result] : cases)
        EXPECT_EQ(RecordEarlyParameter(QStringLiteral("serviceLaunch"), QString::fromLatin1(value)), result) << value;
}

TEST_F(EarlyPass, QuitAfterTestingModes)
{
    const std::pair<const char*, int> cases[] = {{"always", 1}, {"IfSuccess", 2}, {"never", 2}, {"ALWAYS", 1}};
    for (const auto& [value, mode] : cases) {
        RecordEarlyParameter(QStringLiteral("quitAfterTesting"), QString::fromLatin1(value));
        EXPECT_EQ(AcceptanceTestOptions().quitAfterTesting, mode) << value << ": anything else keeps the mode";
    }
}

TEST_F(EarlyPass, TestsAccumulateFromOptionsAndListFiles)
{
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("tests.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("c\n\n   \n  d  \r\ne\n");
    file.close();
    RecordEarlyParameter(QStringLiteral("test"), QStringLiteral("a"));
    RecordEarlyParameter(QStringLiteral("test"), QStringLiteral("b"));
    RecordEarlyParameter(QStringLiteral("@test"), list);
    RecordEarlyParameter(QStringLiteral("@test"), folder.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(AcceptanceTestOptions().tests, (QStringList{"a", "b", "c", "d", "e"}));
}

TEST_F(EarlyPass, PathsLayoutAndLoggingAreRecorded)
{
    RecordEarlyParameter(QStringLiteral("testingSource"), QStringLiteral("/tests//root/"));
    RecordEarlyParameter(QStringLiteral("testingDest"), QStringLiteral("/out"));
    RecordEarlyParameter(QStringLiteral("layout"), QStringLiteral("Mastering"));
    RecordEarlyParameter(QStringLiteral("persistentTestLogging"), QStringLiteral("ignored"));
    RecordEarlyParameter(QStringLiteral("serviceStatus"), QStringLiteral("/x"));
    const TAcceptanceTestOptions& testing = AcceptanceTestOptions();
    EXPECT_EQ(testing.sourceRoot, TPath(QStringLiteral("/tests//root/")).text());
    EXPECT_EQ(testing.destinationRoot, TPath(QStringLiteral("/out")).text());
    EXPECT_EQ(gCommandLineLayoutName, QStringLiteral("Mastering"));
    EXPECT_TRUE(testing.persistentTestLogging);
}

// Only what the parser takes for a file becomes absolute: option values,
// switches and absolute paths stay as given.
TEST(FileArguments, BecomeAbsoluteAgainstTheStartFolder)
{
    const QDir folder(QStringLiteral("/home/u/work"));
    struct TCase
    {
        QStringList arguments;
        QStringList expected;
    };
    const TCase cases[] = {
        {{"a.wav"}, {"/home/u/work/a.wav"}},
        {{"../b.wav", "/abs/c.wav"}, {"/home/u/b.wav", "/abs/c.wav"}},
        {{"--layout", "My Layout", "d.wav"}, {"--layout", "My Layout", "/home/u/work/d.wav"}},
        {{"-y", "L", "e.wav"}, {"-y", "L", "/home/u/work/e.wav"}},
        {{"--layout=x", "f.wav"}, {"--layout=x", "/home/u/work/f.wav"}},
        {{"--quit", "g.wav"}, {"--quit", "/home/u/work/g.wav"}},
        {{"-q", "h.wav"}, {"-q", "/home/u/work/h.wav"}},
        {{"--layout", "--quit", "i.wav"}, {"--layout", "--quit", "/home/u/work/i.wav"}},
        {{"my \"quoted\" file.wav"}, {"/home/u/work/my \"quoted\" file.wav"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WithAbsoluteFileArguments(c.arguments, folder), c.expected) << c.arguments.join(u' ').toStdString();
}

TEST(StartupSwitchesOfTheApplication, ReadWithTheirDefaults)
{
    const TStartupSwitches defaults = ReadStartupSwitches(nullptr, false);
    EXPECT_EQ(defaults.sampleRateMethod, 0);
    EXPECT_TRUE(defaults.check64BitVst3);
    EXPECT_FALSE(defaults.helperPlugins);
    EXPECT_FALSE(defaults.noExchange);
    EXPECT_TRUE(defaults.videoThumbnailCache);

    QTemporaryDir folder;
    QSettings file(folder.filePath(QStringLiteral("Startup.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("SampleRateMethod"), 2);
    file.setValue(QStringLiteral("NoMontageImport"), true);
    file.setValue(QStringLiteral("Check64bit_Vst3"), false);
    file.setValue(QStringLiteral("HelperPlugins"), false);
    file.setValue(QStringLiteral("NoExchange"), true);
    file.setValue(QStringLiteral("PluginReplacementScope"), 3);
    file.setValue(QStringLiteral("PluginReplacementOpcode"), 4);
    file.setValue(QStringLiteral("VideoThumbnailCache"), false);
    file.setValue(QStringLiteral("PlugScan"), 5);
    const TStartupSwitches read = ReadStartupSwitches(&file, false);
    EXPECT_EQ(read.sampleRateMethod, 2);
    EXPECT_TRUE(read.noMontageImport);
    EXPECT_FALSE(read.check64BitVst3);
    EXPECT_FALSE(read.helperPlugins);
    EXPECT_TRUE(read.noExchange);
    EXPECT_EQ(read.pluginReplacementScope, 3);
    EXPECT_EQ(read.pluginReplacementOpcode, 4);
    EXPECT_FALSE(read.videoThumbnailCache);
    EXPECT_EQ(read.plugScan, 5);
    EXPECT_TRUE(ReadStartupSwitches(&file, true).helperPlugins) << "acceptance tests always use the helpers";
    EXPECT_TRUE(ReadStartupSwitches(nullptr, true).helperPlugins);
}

} // namespace
