#include "source/wave/wave_options.h"

#include "source/markers/marker.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the preferences from an archive whose "WavePref" section the
// filler writes (no section without a filler).
void ReadFrom(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    if (fill) {
        TArchiveWriteSection section(writer, "WavePref");
        fill(writer);
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, true, true);
    TArchiveReadSection section(reader, "WavePref");
    Wave::ReadWavePreferences(reader);
}

class WavePreferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Wave::Preferences() = Wave::TPreferences();
        Wave::Preferences().foreignAncillaryFolder = m_folder.path();
        Wave::SetSpecialRunMode(false);
    }
    void TearDown() override
    {
        Wave::Preferences() = Wave::TPreferences();
        Wave::SetSpecialRunMode(false);
        SetSaveErrorMarkers(false);
    }

    QTemporaryDir m_folder;
};

TEST_F(WavePreferences, MissingSectionGivesTheDefaults)
{
    Wave::Preferences().backgroundFileSaving = true; // set at run time, never read
    Wave::Preferences().allowDualMonoOpen = true;
    Wave::Preferences().restrictMarkerLinesToChannels = false;
    ReadFrom(nullptr);
    const Wave::TPreferences& p = Wave::Preferences();
    EXPECT_FALSE(p.backgroundFileSaving);
    EXPECT_FALSE(p.allowDualMonoOpen);
    EXPECT_TRUE(p.restrictMarkerLinesToChannels);
    EXPECT_TRUE(p.riff64);
    EXPECT_FALSE(p.writeMrkMarkers);
    EXPECT_EQ(p.numBitsInTempFiles, -32);
    EXPECT_EQ(p.defSampleRate, 8000);
    EXPECT_EQ(p.defFadeTimeMs, 10);
    EXPECT_EQ(p.scrubberDelayMs, 300);
    EXPECT_EQ(p.snapScanRange, 50);
    EXPECT_EQ(p.openWaveSec, 10);
    EXPECT_EQ(p.magnetFlags, 0xA91E);
    EXPECT_EQ(p.scrollOnPlay, 1);
    EXPECT_EQ(p.sampleRateQuality, 1); // kept from before
    EXPECT_TRUE(p.ancSideToSide);
    EXPECT_FALSE(p.saveErrorMarkers);
}

TEST_F(WavePreferences, ReadingRules)
{
    const struct
    {
        const char* name;
        std::function<void(TArchiveSerializer&)> fill;
        std::function<bool(const Wave::TPreferences&)> holds;
    } cases[] = {
        {"16 bits become float", [](TArchiveSerializer& w) { w.writeInt(16, "NumBitsInTempFiles"); },
         [](const Wave::TPreferences& p) { return p.numBitsInTempFiles == -32; }},
        {"-64 stays", [](TArchiveSerializer& w) { w.writeInt(-64, "NumBitsInTempFiles"); },
         [](const Wave::TPreferences& p) { return p.numBitsInTempFiles == -64; }},
        {"scroll 2 reads as 3", [](TArchiveSerializer& w) { w.writeInt(2, "ScrollOnPlay"); },
         [](const Wave::TPreferences& p) { return p.scrollOnPlay == 3; }},
        {"scroll 0 stays", [](TArchiveSerializer& w) { w.writeInt(0, "ScrollOnPlay"); },
         [](const Wave::TPreferences& p) { return p.scrollOnPlay == 0; }},
        {"independent peak path turns side-by-side off",
         [](TArchiveSerializer& w) {
             w.writeBool(true, "IndPeakFilePath");
             w.writeBool(true, "AncSideToSide");
         },
         [](const Wave::TPreferences& p) { return p.indPeakFilePath && !p.ancSideToSide; }},
        {"background saving is never read", [](TArchiveSerializer& w) { w.writeBool(true, "BackgroundFileSaving"); },
         [](const Wave::TPreferences& p) { return !p.backgroundFileSaving; }},
        {"dual mono is never read", [](TArchiveSerializer& w) { w.writeBool(true, "AllowDualMonoOpen"); },
         [](const Wave::TPreferences& p) { return !p.allowDualMonoOpen; }},
        {"stored values win", [](TArchiveSerializer& w) {
             w.writeInt(44100, "DefSampleRate");
             w.writeBool(false, "Riff-64");
         },
         [](const Wave::TPreferences& p) { return p.defSampleRate == 44100 && !p.riff64; }},
    };
    for (const auto& c : cases) {
        SetUp();
        ReadFrom(c.fill);
        EXPECT_TRUE(c.holds(Wave::Preferences())) << c.name;
    }
}

TEST_F(WavePreferences, SpecialRunModeAndErrorMarkers)
{
    Wave::SetSpecialRunMode(true);
    ReadFrom([](TArchiveSerializer& w) {
        w.writeBool(false, "WriteMrkMarkers2");
        w.writeBool(true, "IndPeakFilePath");
        w.writeBool(true, "AncProjMontageFolder");
        w.writeBool(true, "SaveErrorMarkers");
    });
    const Wave::TPreferences& p = Wave::Preferences();
    EXPECT_TRUE(p.writeMrkMarkers);
    EXPECT_FALSE(p.indPeakFilePath);
    EXPECT_FALSE(p.ancProjMontageFolder);
    EXPECT_TRUE(p.ancSideToSide);
    EXPECT_TRUE(SaveErrorMarkers()); // the marker model follows the preference
}

TEST_F(WavePreferences, AnUnusableAncillaryFolderKeepsFilesBesideTheAudio)
{
    const QString blocker = m_folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ReadFrom([&blocker](TArchiveSerializer& w) {
        w.writeString(blocker + QStringLiteral("/below"), "ForeignAncillaryFolder");
        w.writeBool(true, "IndPeakFilePath");
        w.writeBool(false, "AncSideToSide");
    });
    EXPECT_FALSE(Wave::Preferences().indPeakFilePath);
    EXPECT_TRUE(Wave::Preferences().ancSideToSide);
}

TEST_F(WavePreferences, SavingAfterLoadingWritesWhatIsInEffect)
{
    ReadFrom([](TArchiveSerializer& w) {
        w.writeBool(true, "BackgroundFileSaving");
        w.writeInt(-64, "NumBitsInTempFiles");
    });
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "WavePref");
        Wave::WriteWavePreferences(writer);
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, true, true);
    TArchiveReadSection section(reader, "WavePref");
    ASSERT_TRUE(section.exists());
    EXPECT_FALSE(reader.readBool(true, "BackgroundFileSaving"));
    EXPECT_FALSE(reader.readBool(true, "AllowDualMonoOpen"));
    EXPECT_EQ(reader.readInt(0, "NumBitsInTempFiles"), -64);
    EXPECT_EQ(reader.readInt(0, "MagnetFlags2"), 0xA91E);
    EXPECT_FALSE(reader.readBool(true, "displayFileExtensions"));
}

// The history's keys of "GeneralPref": absent keys give false, stored ones
// are read, and what is written reads back.
TEST(WaveHistoryPreferences, ReadFromAndWrittenToTheGeneralPreferences)
{
    const Wave::THistoryPreferences saved = Wave::HistoryPreferences();
    const struct
    {
        const char* name;
        int keepUndone; // -1: key absent
        int withSnapshot;
    } cases[] = {
        {"no keys", -1, -1},
        {"keep undone only", 1, -1},
        {"snapshot only", -1, 1},
        {"both stored off", 0, 0},
        {"both on", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wave::HistoryPreferences() = {true, true};
        TArchiveSerializer writer(0, "GlobalObjects");
        {
            TArchiveWriteSection section(writer, "GeneralPref");
            if (c.keepUndone >= 0)
                writer.writeBool(c.keepUndone != 0, "keepUndoneInVersionHistory");
            if (c.withSnapshot >= 0)
                writer.writeBool(c.withSnapshot != 0, "UndoRedoWithSnapshot2");
        }
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, true, true);
        {
            TArchiveReadSection section(reader, "GeneralPref");
            Wave::ReadHistoryPreferences(reader);
        }
        EXPECT_EQ(Wave::HistoryPreferences().keepUndoneInVersionHistory, c.keepUndone == 1);
        EXPECT_EQ(Wave::HistoryPreferences().undoRedoWithSnapshot, c.withSnapshot == 1);

        TArchiveSerializer again(0, "GlobalObjects");
        {
            TArchiveWriteSection section(again, "GeneralPref");
            Wave::WriteHistoryPreferences(again);
        }
        const QByteArray written = again.data();
        TArchiveDeserializer back(0, written, true, true);
        TArchiveReadSection section(back, "GeneralPref");
        EXPECT_EQ(back.readBool(c.keepUndone != 1, "keepUndoneInVersionHistory"), c.keepUndone == 1);
        EXPECT_EQ(back.readBool(c.withSnapshot != 1, "UndoRedoWithSnapshot2"), c.withSnapshot == 1);
    }
    Wave::HistoryPreferences() = saved;
}

TEST(WaveOptions, WritingDetachesTheSharedDefault)
{
    const Wave::TOptions* before = &Wave::CurrentOptions();
    Wave::TOptions& writable = Wave::WritableOptions();
    writable.waveEditCursorMode = 1;
    writable.playFocusedChannels = 1;
    EXPECT_EQ(Wave::DefaultOptions()->waveEditCursorMode, 0); // the shared default stays
    EXPECT_EQ(Wave::DefaultOptions()->playFocusedChannels, 0);
    EXPECT_NE(&Wave::CurrentOptions(), Wave::DefaultOptions());
    EXPECT_EQ(Wave::CurrentOptions().waveEditCursorMode, 1);
    if (before == Wave::DefaultOptions()) {
        EXPECT_NE(&writable, before);
    }
    // A private current object is written in place.
    EXPECT_EQ(&Wave::WritableOptions(), &writable);
    writable.waveEditCursorMode = 0;
    writable.playFocusedChannels = 0;
}

} // namespace
