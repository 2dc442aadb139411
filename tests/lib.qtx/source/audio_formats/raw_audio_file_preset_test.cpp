#include "lib.qtx/source/audio_formats/raw_audio_file_preset.h"

#include "audio_types/sample_pattern.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TSpecialAudioFilePreset Changed()
{
    TSpecialAudioFilePreset preset;
    preset.sampleRate = 22050;
    preset.channelCount = 2;
    preset.sampleFormatIndex = TRawFileSettings::kInt24;
    preset.headerSize = 44;
    preset.tailSize = 128;
    preset.value().extension = "pcm";
    preset.littleEndian = false;
    return preset;
}

TEST(SpecialAudioFilePresetTest, IdentifiesItsClassAndFolder)
{
    const TSpecialAudioFilePreset preset;
    EXPECT_EQ(preset.classKey(), QByteArray("SpecialAudioFile"));
    EXPECT_TRUE(preset.classFolder(0).endsWith(QStringLiteral("SpecialAudioFile")));
    EXPECT_TRUE(preset.classFolder(0).startsWith(QStringLiteral("Presets")));
    EXPECT_EQ(preset.origin, TSpecialAudioFileConfig::kDefaults);
}

TEST(SpecialAudioFilePresetTest, PresetFilesRoundTrip)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TSpecialAudioFilePreset saved = Changed();
    const QString path = folder.filePath(QStringLiteral("Raw 24.dat"));
    ASSERT_TRUE(const_cast<TSpecialAudioFilePreset&>(saved).ap_save(nullptr, path, kLoadByUser, true, nullptr));
    TSpecialAudioFilePreset loaded;
    ASSERT_TRUE(loaded.ap_load(path, true, kLoadByUser, false));
    EXPECT_EQ(loaded.ap_compare(saved, 0), 0);
    EXPECT_EQ(loaded.sampleRate, 22050);
    EXPECT_EQ(loaded.channelCount, 2);
    EXPECT_EQ(loaded.sampleFormatIndex, TRawFileSettings::kInt24);
    EXPECT_EQ(loaded.headerSize, 44);
    EXPECT_EQ(loaded.tailSize, 128);
    EXPECT_EQ(loaded.value().extension, QByteArray("pcm"));
    EXPECT_FALSE(loaded.littleEndian);
}

TEST(SpecialAudioFilePresetTest, ArchiveSectionRoundTripsInBothForms)
{
    const TSpecialAudioFilePreset written = Changed();
    for (const int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "SpecialAudioFile");
        written.ap_writeTo(writer, "pre");
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(mode, data, false, true);
        TSpecialAudioFilePreset read;
        EXPECT_TRUE(read.ap_readFrom(reader, "pre")) << mode;
        EXPECT_EQ(read.ap_compare(written, 0), 0) << mode;

        // A missing section leaves every value as it was.
        TSpecialAudioFilePreset untouched = Changed();
        EXPECT_FALSE(untouched.ap_readFrom(reader, "other")) << mode;
        EXPECT_EQ(untouched.ap_compare(written, 0), 0) << mode;
    }
}

TEST(SpecialAudioFilePresetTest, DamagedSectionKeepsTheValues)
{
    TArchiveSerializer writer(0, "SpecialAudioFile");
    {
        TArchiveWriteSection section(writer, "pre");
        writer.writeInt(0, "nch");
        writer.writeInt(48000, "sr");
    }
    const QByteArray data = writer.data();
    TArchiveDeserializer reader(0, data, false, true);
    TSpecialAudioFilePreset read = Changed();
    EXPECT_FALSE(read.ap_readFrom(reader, "pre"));
    EXPECT_EQ(read.ap_compare(Changed(), 0), 0);
}

TEST(SpecialAudioFilePresetTest, DiffersIgnoresOnlyTheOrigin)
{
    TSpecialAudioFilePreset base;
    TSpecialAudioFilePreset other;
    other.origin = TSpecialAudioFileConfig::kFromPattern;
    EXPECT_EQ(base.ap_compare(other, 0), 0);

    const std::function<void(TSpecialAudioFilePreset&)> changes[] = {
        [](TSpecialAudioFilePreset& p) { p.sampleRate = 48000; },
        [](TSpecialAudioFilePreset& p) { p.channelCount = 2; },
        [](TSpecialAudioFilePreset& p) { p.sampleFormatIndex = 9; },
        [](TSpecialAudioFilePreset& p) { p.headerSize = 2; },
        [](TSpecialAudioFilePreset& p) { p.tailSize = 2; },
        [](TSpecialAudioFilePreset& p) { p.value().extension = "raw"; },
        [](TSpecialAudioFilePreset& p) { p.littleEndian = false; },
    };
    for (const auto& change : changes) {
        TSpecialAudioFilePreset changed;
        change(changed);
        EXPECT_EQ(base.ap_compare(changed, 0), 1);
    }
}

TEST(SpecialAudioFilePresetTest, CloneDefaultsAndCopiesKeepTheirRoles)
{
    TSpecialAudioFilePreset preset = Changed();
    preset.origin = TSpecialAudioFileConfig::kFromPattern;
    preset.setTitle(QStringLiteral("Tape"));

    const std::unique_ptr<APreset> clone = preset.ap_clone();
    const auto* copy = dynamic_cast<const TSpecialAudioFilePreset*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ap_compare(preset, 0), 0);
    EXPECT_EQ(copy->origin, TSpecialAudioFileConfig::kFromPattern);
    EXPECT_EQ(copy->ap_title(), QStringLiteral("Tape"));

    int kind = -1;
    const std::unique_ptr<APreset> fresh = preset.ap_createDefault(&kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(fresh->ap_compare(TSpecialAudioFilePreset(), 0), 0);
    EXPECT_EQ(fresh->ap_compare(preset, 0), 1);

    ASSERT_TRUE(preset.ap_setDefaultValues(kDefaultsFromPresetBox, 0));
    EXPECT_EQ(preset.ap_compare(TSpecialAudioFilePreset(), 0), 0);
    EXPECT_EQ(preset.ap_title(), QStringLiteral("Tape")); // only the values went back

    // Assigning a value leaves the preset's own part alone.
    preset = static_cast<const TSpecialAudioFileConfig&>(Changed());
    EXPECT_EQ(preset.ap_compare(Changed(), 0), 0);
    EXPECT_EQ(preset.ap_title(), QStringLiteral("Tape"));
}

// Sample format index, little-endian word and big-endian word; the 8-bit
// formats have one word for both byte orders.
struct TFormatRow
{
    int32_t index;
    int32_t littleWord;
    int32_t bigWord;
};
constexpr TFormatRow kFormatRows[] = {
    {0, 0x2180, 0x2180},   {1, 0x2140, 0x2140},   {2, 0x2104, 0x2104},   {3, 0x2108, 0x2108},
    {4, 0x8105, 0x8106},   {5, 0x10205, 0x10206}, {6, 0x20105, 0x20106}, {7, 0x40105, 0x40106},
    {8, 0x40111, 0x40112}, {9, 0x80111, 0x80112},
};

TEST(SpecialAudioFilePresetTest, ConfigFromEveryPatternOfTheTable)
{
    for (const TFormatRow& row : kFormatRows) {
        for (const bool little : {true, false}) {
            const int32_t word = little ? row.littleWord : row.bigWord;
            const TSamplePattern pattern(word, 2, 96000);
            const TSpecialAudioFilePreset preset{TSpecialAudioFileConfig(&pattern)};
            SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << word);
            EXPECT_EQ(preset.sampleFormatIndex, row.index);
            // An 8-bit word says nothing about the order: it reads as little endian.
            EXPECT_EQ(preset.littleEndian, little || row.index < 4);
            EXPECT_EQ(preset.sampleRate, 96000);
            EXPECT_EQ(preset.channelCount, 2);
            EXPECT_EQ(preset.headerSize, 0);
            EXPECT_EQ(preset.tailSize, 0);
            EXPECT_TRUE(preset.value().extension.isEmpty());
            EXPECT_EQ(preset.origin, TSpecialAudioFileConfig::kFromPattern);
            EXPECT_EQ(PatternFromSpecialConfig(preset).sampleFormat, word);
        }
    }
}

TEST(SpecialAudioFilePresetTest, UnknownFormatsReadAsSixteenBit)
{
    // A word the table does not have gives 16 bit little endian.
    const TLogCapture quiet; // patterns of unusable words complain
    for (const int32_t word : {0, 0x8107, 0x20104, 0x12345}) {
        const TSamplePattern pattern(word, 1, 44100);
        const TSpecialAudioFileConfig config(&pattern);
        EXPECT_EQ(config.sampleFormatIndex, 4) << word;
        EXPECT_TRUE(config.littleEndian) << word;
    }
    // An index outside the table gives the 16-bit word of its byte order.
    for (const int32_t index : {-1, 10, 77}) {
        TSpecialAudioFilePreset preset;
        preset.sampleFormatIndex = index;
        EXPECT_EQ(PatternFromSpecialConfig(preset).sampleFormat, 0x8105) << index;
        preset.littleEndian = false;
        EXPECT_EQ(PatternFromSpecialConfig(preset).sampleFormat, 0x8106) << index;
    }
    // Without a pattern: the defaults, made from a pattern.
    const TSpecialAudioFileConfig none(nullptr);
    EXPECT_EQ(none.differs(TSpecialAudioFileConfig()), 0);
    EXPECT_EQ(none.origin, TSpecialAudioFileConfig::kFromPattern);
}

} // namespace
