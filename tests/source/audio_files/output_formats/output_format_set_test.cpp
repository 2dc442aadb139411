#include "source/audio_files/output_formats/output_format_set.h"

#include "tests/source/audio_files/output_formats/format_test_entries.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Format presets by path, as the preset layer would load them.
std::map<QString, TAudioFileFormatConfig>& Presets()
{
    static std::map<QString, TAudioFileFormatConfig> presets;
    return presets;
}

QString g_warning;

class OutputFormatSetTest : public WithFormatEntries
{
protected:
    void SetUp() override
    {
        WithFormatEntries::SetUp();
        Presets().clear();
        TAudioFileFormatConfig wave;
        wave.sampleRate = 48000;
        wave.sampleRateAsSource = false;
        Presets()["%factory%/Wav 16 bit.dat"] = wave;
        TAudioFileFormatConfig mp3;
        mp3.fileType = mp3.audioFormat = 8;
        mp3.sampleRate = 44100;
        mp3.sampleRateAsSource = false;
        mp3.updateDerived();
        Presets()["mp3.dat"] = mp3;
        TAudioFileFormatConfig follows;
        Presets()["follows.dat"] = follows;
        SetFormatPresetLoader(
            [](const QString& path) -> std::optional<TAudioFileFormatConfig> {
                const auto it = Presets().find(path);
                if (it == Presets().end())
                    return std::nullopt;
                return it->second;
            },
            [](const QString& path) { return QStringLiteral("/presets/") + path; });
        g_warning.clear();
        SetOutputWarningHook([](const QString& text) { g_warning = text; });
    }
    void TearDown() override
    {
        SetFormatPresetLoader(nullptr, nullptr);
        SetOutputWarningHook(nullptr);
        WithFormatEntries::TearDown();
    }

    static TMultiFormatEntry Entry(const char* path, const char* subfolder = "", const char* suffix = "",
                                   bool active = true)
    {
        TMultiFormatEntry entry;
        entry.presetPath = QString::fromUtf8(path);
        entry.subfolder = QString::fromUtf8(subfolder);
        entry.suffix = QString::fromUtf8(suffix);
        entry.active = active;
        return entry;
    }

    static TOutputFormatSet Multi(std::initializer_list<TMultiFormatEntry> entries)
    {
        TMultiAudioFileFormatConfig formats;
        for (const TMultiFormatEntry& entry : entries)
            formats.appendFormat(entry);
        return TOutputFormatSet(formats);
    }
};

TEST_F(OutputFormatSetTest, NewEntriesAndEmptyLists)
{
    const TMultiFormatEntry entry;
    EXPECT_TRUE(entry.active);
    EXPECT_TRUE(entry.presetPath.isEmpty() && entry.subfolder.isEmpty() && entry.suffix.isEmpty());
    EXPECT_FALSE(entry.hasLoadedPreset());
    TArchiveSerializer writer(0, "Test");
    TMultiAudioFileFormatConfig().writeTo(writer, "m");
    TArchiveDeserializer reader(0, writer.data(), true, false);
    TArchiveReadSection section(reader, "m");
    ASSERT_TRUE(section.exists());
    EXPECT_FALSE(reader.hasKey("fmt"));
}

TEST_F(OutputFormatSetTest, MultiFormatsRoundTripAndReadOlderKeys)
{
    TMultiAudioFileFormatConfig formats;
    formats.appendFormat(Entry("%factory%/Wav 16 bit.dat", "Masters", "_m"));
    formats.appendFormat(Entry("mp3.dat", "", "", false));
    formats.multicoreRendering = false;
    TArchiveSerializer writer(0, "Test");
    formats.writeTo(writer, "m");
    TMultiAudioFileFormatConfig read;
    TArchiveDeserializer reader(0, writer.data(), true, false);
    ASSERT_TRUE(read.readFrom(reader, "m"));
    EXPECT_EQ(read.differs(formats), 0);

    TArchiveSerializer older(0, "Test");
    {
        TArchiveWriteSection section(older, "m");
        TArchiveWriteSection list(older, "fmt");
        older.writeInt(2, "Siz");
        for (int i = 0; i < 2; ++i) {
            TArchiveWriteSection item(older, TArchiveKey("E", i));
            older.writeCString(QByteArray(i == 0 ? "%factory%/Wav 16 bit.dat" : "mp3.dat"), "pfn");
            older.writeCString(QByteArray(i == 0 ? "Masters" : ""), "sfd");
            older.writeCString(QByteArray(i == 0 ? "_m" : ""), "suf");
            older.writeBool(i == 0, "act");
        }
    }
    TMultiAudioFileFormatConfig fromOlder;
    fromOlder.multicoreRendering = false;
    TArchiveDeserializer olderReader(0, older.data(), true, false);
    ASSERT_TRUE(fromOlder.readFrom(olderReader, "m"));
    EXPECT_EQ(fromOlder.differs(formats), 0);
}

TEST_F(OutputFormatSetTest, SubfoldersAndSuffixesAreCleaned)
{
    const struct
    {
        const char* subfolder;
        const char* expected;
    } folders[] = {
        {"MP3", "MP3"},
        {"a/b\\c", "a/b/c"},
        {"../../etc", "etc"},
        {"/abs/path", "abs/path"},
        {"C:/x", "x"},
        {"a/./b/..", "a/b"},
    };
    for (const auto& c : folders)
        EXPECT_EQ(CleanSubfolder(QString::fromUtf8(c.subfolder)), QDir::toNativeSeparators(c.expected))
            << c.subfolder;
    EXPECT_EQ(CleanSuffix(QStringLiteral("_mp3  ")), QStringLiteral("_mp3"));
    EXPECT_FALSE(CleanSuffix(QStringLiteral("/../x")).contains(u'/'));

    // Whatever an entry holds, the output stays below the base folder.
    TOutputFormatSet set = Multi({Entry("mp3.dat", "../../escape", "/../x")});
    const QString path = set.outputPath(QStringLiteral("Out/Song.wav"), 0);
    EXPECT_TRUE(QDir::fromNativeSeparators(path).startsWith(u"Out/")) << path.toStdString();
    EXPECT_FALSE(QDir::fromNativeSeparators(path).split(u'/').contains(QStringLiteral(".."))) << path.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(path).count(u'/'), 2) << path.toStdString();
}

TEST_F(OutputFormatSetTest, OutputPathsTakeSubfolderSuffixAndExtension)
{
    TOutputFormatSet set = Multi({Entry("mp3.dat", "", "_mp3"), Entry("mp3.dat", "MP3", "_mp3"),
                                  Entry("%factory%/Wav 16 bit.dat")});
    EXPECT_EQ(set.outputPath(QStringLiteral("Out/Song.wav"), 0), QDir::toNativeSeparators("Out/Song_mp3.mp3"));
    EXPECT_EQ(set.outputPath(QStringLiteral("Out/Song.wav"), 1), QDir::toNativeSeparators("Out/MP3/Song_mp3.mp3"));
    EXPECT_EQ(set.outputPath(QStringLiteral("Out/Song.wav"), 2), QStringLiteral("Out/Song.wav"));
    EXPECT_EQ(set.outputPaths(QStringLiteral("Out/Song.wav"), {QStringLiteral("first")}).size(), 4);
    EXPECT_EQ(set.formatName(0), QStringLiteral("mp3.dat"));
    EXPECT_EQ(set.formatCount(), 3);
    EXPECT_EQ(set.activeFormatCount(), 3);
}

TEST_F(OutputFormatSetTest, SingleFormatIgnoresTheMultiList)
{
    TOutputFormatSet set = Multi({Entry("mp3.dat"), Entry("mp3.dat")});
    set.useMultipleFormats = false;
    EXPECT_EQ(set.formatCount(), 1);
    EXPECT_EQ(set.formatAt(5), &set.single);
    EXPECT_TRUE(set.checkDistinctOutputs());
    EXPECT_TRUE(set.rendersInParallel());
}

TEST_F(OutputFormatSetTest, CollidingOutputsAreRefused)
{
    TOutputFormatSet same = Multi({Entry("mp3.dat"), Entry("mp3.dat")});
    EXPECT_FALSE(same.checkDistinctOutputs());
    EXPECT_TRUE(g_warning.startsWith(u"This configuration produces files with the same name"));
    g_warning.clear();
    EXPECT_TRUE(Multi({Entry("mp3.dat"), Entry("mp3.dat", "", "_2")}).checkDistinctOutputs());
    EXPECT_TRUE(Multi({Entry("mp3.dat"), Entry("mp3.dat", "", "", false)}).checkDistinctOutputs());
    EXPECT_TRUE(g_warning.isEmpty());
}

TEST_F(OutputFormatSetTest, UnloadablePresetsAreSkipped)
{
    TOutputFormatSet set = Multi({Entry("missing.dat"), Entry("mp3.dat", "", "", false)});
    bool unloadable = false;
    EXPECT_EQ(set.formatAt(0, &unloadable), nullptr);
    EXPECT_TRUE(unloadable);
    EXPECT_EQ(set.formatAt(1), nullptr); // inactive
    EXPECT_EQ(set.commonExtension(QStringLiteral("bwf")), QStringLiteral("wav"));
    EXPECT_EQ(set.outputPath(QStringLiteral("a.wav"), 0), QStringLiteral("a.wav"));
}

TEST_F(OutputFormatSetTest, CommonExtensionAndRate)
{
    EXPECT_EQ(Multi({Entry("%factory%/Wav 16 bit.dat"), Entry("mp3.dat")}).commonExtension(QStringLiteral("bwf")),
              QStringLiteral("bwf"));
    EXPECT_EQ(Multi({Entry("mp3.dat")}).commonExtension(QStringLiteral("bwf")), QStringLiteral("mp3"));

    const auto rate = [&](std::initializer_list<TMultiFormatEntry> entries) {
        TMultiAudioFileFormatConfig formats;
        for (const auto& entry : entries)
            formats.appendFormat(entry);
        return formats.commonSampleRate();
    };
    EXPECT_EQ(rate({Entry("%factory%/Wav 16 bit.dat"), Entry("mp3.dat")}), 0);
    EXPECT_EQ(rate({Entry("%factory%/Wav 16 bit.dat"), Entry("%factory%/Wav 16 bit.dat")}), 48000);
    EXPECT_EQ(rate({Entry("%factory%/Wav 16 bit.dat"), Entry("follows.dat")}), 0);
    EXPECT_EQ(rate({Entry("%factory%/Wav 16 bit.dat"), Entry("missing.dat")}), 48000);
}

TEST_F(OutputFormatSetTest, SetsRoundTripThroughTheArchive)
{
    TOutputFormatSet set = Multi({Entry("mp3.dat", "MP3", "_x")});
    set.single.sampleRate = 96000;
    set.single.sampleRateAsSource = false;
    TArchiveSerializer writer(0, "Test");
    set.writeTo(writer, "set");
    TOutputFormatSet read;
    TArchiveDeserializer reader(0, writer.data(), true, false);
    ASSERT_TRUE(read.readFrom(reader, "set"));
    EXPECT_TRUE(read.equals(set));
    read.useMultipleFormats = false;
    set.useMultipleFormats = false;
    EXPECT_TRUE(read.equals(set));
    TArchiveDeserializer missing(0, writer.data(), true, false);
    EXPECT_FALSE(read.readFrom(missing, "other"));

    TAudioFileFormatConfig format;
    TAudioFileFormatSelection selection(set);
    EXPECT_TRUE(selection.allowMultipleFormats);
    TOutputFormatSet fromSelection;
    fromSelection = selection;
    EXPECT_TRUE(fromSelection.equals(set));
}

} // namespace
