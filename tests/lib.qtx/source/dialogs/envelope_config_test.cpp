#include "lib.qtx/source/dialogs/envelope_config.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/dialogs/montage_services.h"
#include "tests/support/shown_errors.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

namespace {

TEnvelope MakeEnvelope(std::initializer_list<TEnvelopePoint> points, uint8_t code = kVolume)
{
    TEnvelope envelope;
    for (const TEnvelopePoint& point : points)
        envelope.points.append(point);
    envelope.typeKey.code = code;
    return envelope;
}

// A volume curve of 1000 frames with fades of 100 frames, the fade-in bent.
TEnvelope FadeInShape()
{
    TEnvelope envelope;
    envelope.resetVolume(1000, 100, nullptr, false);
    envelope.points[0].flags |= CurveCodeOfShape(kSinus);
    return envelope;
}

// A preset with every stored field away from its default.
TEnvelopeConfig FilledConfig()
{
    TEnvelopeConfig config("Presets/Audio Clip Fade-ins");
    config.envelope.assign(FadeInShape(), TEnvelope::kKeepOwnId);
    config.envelope.steps = 12;
    config.envelope.flags = TEnvelope::kFadeInLocked;
    config.envelope.active = false;
    config.timeMs = 35.5f;
    config.kind = kPresetFadeIn;
    return config;
}

// The preset file as the base's save writes it; the save itself needs an
// active montage to fetch the curve from.
QByteArray PresetBytes(const TEnvelopeConfig& config)
{
    TArchiveSerializer writer(qint32(config.archiveFormat()), config.classKey());
    config.ap_writeTo(writer, TArchiveKey("pre"));
    return writer.data();
}

} // namespace

TEST(EnvelopeConfigTest, FreshPresetHasTheDefaultsAndEqualsAnotherFreshOne)
{
    TEnvelopeConfig a;
    const TEnvelopeConfig b;
    EXPECT_EQ(a.timeMs, 20.0f);
    EXPECT_EQ(a.kind, kPresetNone);
    EXPECT_TRUE(a.envelope.points.isEmpty());
    EXPECT_EQ(a.envelope.typeKey.code, kNone);
    EXPECT_TRUE(a.envelope.active);
    EXPECT_EQ(a.classKey(), QByteArray("AudioClipEnvelope"));
    EXPECT_EQ(a.classFolder(0), QString("Presets\\Audio Clip Envelopes"));
    EXPECT_EQ(a.classFolder(1), a.classFolder(0));
    EXPECT_EQ(a.extension(), QByteArray("dat"));
    EXPECT_NE(a.envelope.uid, b.envelope.uid);
    EXPECT_EQ(a.ap_compare(b, 0), 0);

    int kind = 7;
    const std::unique_ptr<APreset> created = a.ap_createDefault(&kind);
    EXPECT_EQ(kind, 0);
    ASSERT_NE(dynamic_cast<TEnvelopeConfig*>(created.get()), nullptr);
    EXPECT_EQ(created->ap_compare(a, 0), 0);
}

TEST(EnvelopeConfigTest, StorageFolderComesFromTheOwner)
{
    const TEnvelopeConfig fadeOuts("Presets/Audio Clip Fade-outs");
    EXPECT_EQ(fadeOuts.classFolder(0), QString("Presets\\Audio Clip Fade-outs"));
    EXPECT_EQ(fadeOuts.classFolder(1), QString("Presets\\Audio Clip Fade-outs"));
    EXPECT_EQ(fadeOuts.classKey(), QByteArray("AudioClipEnvelope"));
}

struct ComparisonCase
{
    const char* name;
    std::function<void(TEnvelopeConfig&)> change;
    bool differs;
};

class EnvelopeConfigComparisonTest : public testing::TestWithParam<ComparisonCase>
{
};

TEST_P(EnvelopeConfigComparisonTest, DiffersOnlyInTheComparedFields)
{
    const TEnvelopeConfig original = FilledConfig();
    TEnvelopeConfig changed = original;
    GetParam().change(changed);
    EXPECT_EQ(changed.ap_compare(original, 0) != 0, GetParam().differs);
    EXPECT_EQ(original.ap_compare(changed, 0) != 0, GetParam().differs);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EnvelopeConfigComparisonTest,
    testing::Values(
        ComparisonCase{"Kind", [](TEnvelopeConfig& c) { c.kind = kPresetFadeOut; }, true},
        ComparisonCase{"TimeMs", [](TEnvelopeConfig& c) { c.timeMs = 35.25f; }, true},
        ComparisonCase{"TimeMsNaN", [](TEnvelopeConfig& c) { c.timeMs = std::numeric_limits<float>::quiet_NaN(); },
                       true},
        ComparisonCase{"TypeCode", [](TEnvelopeConfig& c) { c.envelope.typeKey.code = kPan; }, true},
        ComparisonCase{"PointLevel", [](TEnvelopeConfig& c) { c.envelope.points[1].level = 0.5f; }, true},
        ComparisonCase{"PointCount", [](TEnvelopeConfig& c) { c.envelope.points.append({2.0, 1.0f, 0}); }, true},
        ComparisonCase{"Steps", [](TEnvelopeConfig& c) { c.envelope.steps = 3; }, false},
        ComparisonCase{"Flags", [](TEnvelopeConfig& c) { c.envelope.flags = 0; }, false},
        ComparisonCase{"Active", [](TEnvelopeConfig& c) { c.envelope.active = true; }, false},
        ComparisonCase{"Channel", [](TEnvelopeConfig& c) { c.envelope.typeKey.channel = 2; }, false},
        ComparisonCase{"ParameterId", [](TEnvelopeConfig& c) { c.envelope.typeKey.parameterId = 9; }, false},
        ComparisonCase{"Uid", [](TEnvelopeConfig& c) { c.envelope.uid += 1; }, false},
        ComparisonCase{"PointSelection", [](TEnvelopeConfig& c) { c.envelope.points[0].flags |= kPointSelected; },
                       false},
        ComparisonCase{"Title", [](TEnvelopeConfig& c) { c.setTitle("Other"); }, false}),
    [](const testing::TestParamInfo<ComparisonCase>& info) { return std::string(info.param.name); });

TEST(EnvelopeConfigTest, NaNLengthInBothPresetsStillDiffers)
{
    TEnvelopeConfig a;
    TEnvelopeConfig b;
    a.timeMs = b.timeMs = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(a.ap_compare(b, 0), 0);
}

TEST(EnvelopeConfigTest, AssignmentKeepsTheTargetsFoldersAndTakesEverythingElse)
{
    const TEnvelopeConfig source = FilledConfig();
    TEnvelopeConfig target("Presets/Audio Clip Fade-outs");
    target.setClassFolder(1, "Project/Fade-outs");
    target = source;

    EXPECT_EQ(target.classFolder(0), QString("Presets\\Audio Clip Fade-outs"));
    EXPECT_EQ(target.classFolder(1), QString("Project\\Fade-outs"));
    EXPECT_EQ(target.envelope.uid, source.envelope.uid);
    EXPECT_EQ(target.envelope.steps, 12);
    EXPECT_EQ(target.envelope.flags, TEnvelope::kFadeInLocked);
    EXPECT_FALSE(target.envelope.active);
    EXPECT_EQ(target.envelope.typeKey, source.envelope.typeKey);
    EXPECT_EQ(target.timeMs, 35.5f);
    EXPECT_EQ(target.kind, kPresetFadeIn);
    EXPECT_EQ(target.ap_compare(source, 0), 0);

    // Self-assignment changes nothing.
    const TEnvelopeConfig& alias = target;
    target = alias;
    EXPECT_EQ(target.ap_compare(source, 0), 0);
    EXPECT_EQ(target.envelope.points.size(), source.envelope.points.size());
}

TEST(EnvelopeConfigTest, CopiesAndClonesCarryTheSourcesFoldersAndCurve)
{
    const TEnvelopeConfig source = FilledConfig();
    const TEnvelopeConfig copy(source);
    EXPECT_EQ(copy.classFolder(0), source.classFolder(0));
    EXPECT_EQ(copy.envelope.uid, source.envelope.uid);
    EXPECT_EQ(copy.ap_compare(source, 0), 0);

    const std::unique_ptr<APreset> clone = source.ap_clone();
    const auto* config = dynamic_cast<const TEnvelopeConfig*>(clone.get());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->classFolder(0), source.classFolder(0));
    EXPECT_EQ(config->envelope.uid, source.envelope.uid);
    EXPECT_EQ(config->ap_compare(source, 0), 0);
}

TEST(EnvelopeConfigTest, DefaultValuesComeBackButTheFoldersStay)
{
    TEnvelopeConfig config = FilledConfig();
    config.setTitle("Soft start");
    EXPECT_TRUE(config.ap_setDefaultValues(kDefaultsFromPresetBox, 0));
    EXPECT_EQ(config.classFolder(0), QString("Presets\\Audio Clip Fade-ins"));
    EXPECT_EQ(config.timeMs, 20.0f);
    EXPECT_EQ(config.kind, kPresetNone);
    EXPECT_TRUE(config.envelope.points.isEmpty());
    EXPECT_TRUE(config.envelope.active);
    EXPECT_EQ(config.envelope.steps, 0);
    EXPECT_TRUE(config.ap_title().isEmpty());
}

TEST(EnvelopeConfigTest, NeverReportsItselfAsModified)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TEnvelopeConfig config = FilledConfig();
    config.setCustomRoot(folder.path());
    const QString path = folder.filePath("Saved.dat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PresetBytes(config));
    file.close();
    ASSERT_TRUE(config.ap_load(path, true, kLoadByUser, false));
    config.timeMs = 99.0f;

    int state = 77;
    EXPECT_FALSE(config.ap_isModified(&state));
    EXPECT_EQ(state, 77);
}

// ---- Archive content.

class EnvelopeConfigArchiveTest : public testing::TestWithParam<uint32_t>
{
};

TEST_P(EnvelopeConfigArchiveTest, ContentRoundTripsByteForByte)
{
    TEnvelopeConfig source = FilledConfig();
    source.setArchiveFormat(GetParam());
    const QByteArray bytes = PresetBytes(source);
    ASSERT_FALSE(bytes.isEmpty());

    TEnvelopeConfig target;
    target.setArchiveFormat(GetParam());
    TArchiveDeserializer reader(qint32(GetParam()), bytes, true, true);
    EXPECT_EQ(reader.archiveName(), QByteArray("AudioClipEnvelope"));
    ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
    EXPECT_EQ(target.envelope.uid, source.envelope.uid);
    EXPECT_EQ(target.envelope.steps, 12);
    EXPECT_EQ(target.envelope.flags, TEnvelope::kFadeInLocked);
    EXPECT_FALSE(target.envelope.active);
    EXPECT_EQ(target.timeMs, 35.5f);
    EXPECT_EQ(target.kind, kPresetNone); // never stored
    target.kind = source.kind;
    EXPECT_EQ(target.ap_compare(source, 0), 0);
    EXPECT_EQ(PresetBytes(target), bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, EnvelopeConfigArchiveTest, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return info.param == 0 ? std::string("Binary") : std::string("Xml");
                         });

TEST(EnvelopeConfigTest, SectionIsWrittenUnderTheCallersKeyWithItsExtraValue)
{
    TEnvelopeConfig source = FilledConfig();
    TArchiveSerializer writer(0, "Holder");
    source.ap_writeTo(writer, TArchiveKey("Fade", 4));
    const QByteArray bytes = writer.data();

    TArchiveDeserializer reader(0, bytes, true, true);
    {
        TArchiveReadSection section(reader, TArchiveKey("Fade", 4));
        ASSERT_TRUE(section.exists());
        EXPECT_TRUE(reader.hasKey(TArchiveKey("bas", 4)));
        EXPECT_FALSE(reader.hasKey(TArchiveKey("bas")));
        EXPECT_EQ(reader.readFloat(0.0f, TArchiveKey("tim")), 35.5f);
    }
    TEnvelopeConfig target;
    EXPECT_FALSE(target.ap_readFrom(reader, TArchiveKey("Fade")));
    EXPECT_TRUE(target.ap_readFrom(reader, TArchiveKey("Fade", 4)));
    EXPECT_EQ(target.timeMs, 35.5f);
}

TEST(EnvelopeConfigTest, MissingKeysKeepTheCurrentValues)
{
    const TEnvelope shape = FadeInShape();
    TArchiveSerializer writer(0, "AudioClipEnvelope");
    {
        TArchiveWriteSection section(writer, TArchiveKey("pre"));
        shape.writeTo(writer, TArchiveKey("env"));
    }
    const QByteArray withoutTime = writer.data();

    TEnvelopeConfig fresh;
    TArchiveDeserializer reader(0, withoutTime, true, true);
    ASSERT_TRUE(fresh.ap_readFrom(reader, TArchiveKey("pre")));
    EXPECT_EQ(fresh.timeMs, 20.0f);
    EXPECT_TRUE(fresh.envelope.isEqual(shape));

    TEnvelopeConfig used = FilledConfig();
    used.timeMs = 7.0f;
    TArchiveDeserializer again(0, withoutTime, true, true);
    ASSERT_TRUE(used.ap_readFrom(again, TArchiveKey("pre")));
    EXPECT_EQ(used.timeMs, 7.0f);

    // No section at all: false, and nothing changes.
    TArchiveSerializer empty(0, "AudioClipEnvelope");
    const QByteArray emptyBytes = empty.data();
    const TEnvelopeConfig before = FilledConfig();
    TEnvelopeConfig untouched = before;
    TArchiveDeserializer emptyReader(0, emptyBytes, true, true);
    EXPECT_FALSE(untouched.ap_readFrom(emptyReader, TArchiveKey("pre")));
    EXPECT_EQ(untouched.ap_compare(before, 0), 0);
    EXPECT_EQ(untouched.envelope.uid, before.envelope.uid);
}

// ---- Preset files.

class EnvelopeConfigFileTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const char* name) const { return QDir(m_folder.path()).filePath(name); }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TEnvelopeConfig savedConfig()
    {
        TEnvelopeConfig config = FilledConfig();
        config.setCustomRoot(m_folder.path());
        return config;
    }

    QTemporaryDir m_folder;
};

TEST_F(EnvelopeConfigFileTest, SavedFileLoadsIntoAFreshPreset)
{
    TEnvelopeConfig source = savedConfig();
    // Inside the preset root: a stored path elsewhere is not taken back.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("Presets/Audio Clip Fade-ins"));
    const QString file = path("Presets/Audio Clip Fade-ins/Soft.dat");
    writeFile(file, PresetBytes(source));

    TEnvelopeConfig target("Presets/Audio Clip Fade-ins");
    target.setCustomRoot(m_folder.path());
    ASSERT_TRUE(target.ap_load(file, true, kLoadByUser, true));
    EXPECT_EQ(target.filePath(), TPath(file).text());
    EXPECT_EQ(target.ap_title(), QString("Soft"));
    EXPECT_TRUE(target.hasReference());
    target.kind = source.kind;
    EXPECT_EQ(target.ap_compare(source, 0), 0);

    // The stored file path travels relative to the preset root and comes back.
    const QByteArray again = PresetBytes(target);
    TEnvelopeConfig third("Presets/Audio Clip Fade-ins");
    third.setCustomRoot(m_folder.path());
    TArchiveDeserializer reader(0, again, true, true);
    ASSERT_TRUE(third.ap_readFrom(reader, TArchiveKey("pre")));
    EXPECT_EQ(third.filePath(), TPath(file).text());
    EXPECT_EQ(PresetBytes(third), again);
}

TEST_F(EnvelopeConfigFileTest, ProbeLoadNeverMakesTheFileCurrent)
{
    TEnvelopeConfig source = savedConfig();
    const QString file = path("Probe.dat");
    writeFile(file, PresetBytes(source));

    TEnvelopeConfig target;
    ASSERT_TRUE(target.ap_load(file, true, kLoadProbe, true));
    EXPECT_TRUE(target.filePath().isEmpty());
    EXPECT_EQ(target.timeMs, 35.5f);
}

struct DamageCase
{
    const char* name;
    std::function<QByteArray(const QByteArray& good)> damage;
};

class EnvelopeConfigDamageTest : public EnvelopeConfigFileTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(EnvelopeConfigDamageTest, DamagedFileFailsClearlyAndChangesNothing)
{
    TEnvelopeConfig source = savedConfig();
    const QByteArray good = PresetBytes(source);
    const QString goodFile = path("Good.dat");
    writeFile(goodFile, good);
    const QString damagedFile = path("Damaged.dat");
    writeFile(damagedFile, GetParam().damage(good));

    TEnvelopeConfig target("Presets/Audio Clip Fade-ins");
    target.setCustomRoot(m_folder.path());
    target.timeMs = 3.0f;
    ASSERT_TRUE(target.ap_load(goodFile, true, kLoadByUser, true));
    target.timeMs = 4.0f;
    const TEnvelopeConfig before = target;

    TShownErrors errors;
    EXPECT_FALSE(target.ap_load(damagedFile, true, kLoadByUser, true));
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_TRUE(errors.texts()[0].startsWith("The following preset could not be found or is damaged:\n\n"));
    EXPECT_TRUE(errors.texts()[0].endsWith(TPath(damagedFile).toSystemPath()));

    EXPECT_EQ(target.ap_compare(before, 0), 0);
    EXPECT_EQ(target.envelope.uid, before.envelope.uid);
    EXPECT_EQ(target.filePath(), TPath(goodFile).text());
    EXPECT_EQ(target.ap_title(), QString("Good"));
    EXPECT_EQ(target.timeMs, 4.0f);

    // Loads that the user did not ask for fail without a message.
    errors.texts().clear();
    EXPECT_FALSE(target.ap_load(damagedFile, true, kLoadLastState, true));
    EXPECT_FALSE(target.ap_load(damagedFile, true, kLoadByUser, false));
    EXPECT_TRUE(errors.texts().empty());
}

QByteArray OtherClassFile(const QByteArray&)
{
    TArchiveSerializer writer(0, "AudioRange");
    {
        TArchiveWriteSection section(writer, TArchiveKey("pre"));
        writer.writeFloat(1.0f, TArchiveKey("tim"));
    }
    return writer.data();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, EnvelopeConfigDamageTest,
    testing::Values(DamageCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
                    DamageCase{"TruncatedHead", [](const QByteArray& good) { return good.left(10); }},
                    DamageCase{"TruncatedHalf", [](const QByteArray& good) { return good.left(good.size() / 2); }},
                    DamageCase{"Garbage", [](const QByteArray& good) { return QByteArray(good.size(), '\x5A'); }},
                    DamageCase{"FlippedByte",
                               [](const QByteArray& good) {
                                   QByteArray bytes = good;
                                   bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
                                   return bytes;
                               }},
                    DamageCase{"BrokenXml", [](const QByteArray&) { return QByteArray("<?xml version=\"1.0\"?><Audio"); }},
                    DamageCase{"OtherClass", OtherClassFile}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(EnvelopeConfigFileTest, MissingFileIsReportedToTheUserOnly)
{
    TEnvelopeConfig target;
    TShownErrors errors;
    EXPECT_FALSE(target.ap_load(path("Absent.dat"), true, kLoadByUser, true));
    EXPECT_EQ(errors.texts().size(), 1u);
    EXPECT_FALSE(target.ap_load(path("Absent.dat"), true, kLoadProbe, true));
    EXPECT_EQ(errors.texts().size(), 1u);
    EXPECT_EQ(target.timeMs, 20.0f);
}

// ---- Fetching the curve from the focused clip.

// The montage as the dialogs see it: a focused clip (by id, 0 for none),
// clip commands by key and the clipboard's envelope slot.
class TFakeMontageServices final : public IMontageServices
{
public:
    using TCommand = std::function<bool(int64_t clipId)>;

    bool hasActiveMontage() const override { return activeMontage; }
    bool runClipCommand(const QByteArray& actionKey) override
    {
        if (!activeMontage || focusedClipId == 0)
            return false;
        const auto it = commands.constFind(actionKey);
        return it != commands.constEnd() && (*it)(focusedClipId);
    }
    float exchangeLength() const override { return length; }
    void setExchangeLength(float milliseconds) override { length = milliseconds; }
    const TEnvelope& clipboardEnvelope() const override { return slot; }

    // What a save command does: points and settings, the id included.
    void place(const TEnvelope& envelope, float milliseconds)
    {
        slot.assign(envelope, TEnvelope::kKeepSourceId);
        slot.active = envelope.active;
        length = milliseconds;
    }

    bool activeMontage = true;
    int64_t focusedClipId = 0;
    QHash<QByteArray, TCommand> commands;
    float length = -1.0f;
    TEnvelope slot;
};

class EnvelopeConfigSaveTest : public testing::Test
{
public:
    // What the clipboard's length holds before a save.
    static constexpr float kUntouched = -5.0f;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_montage.focusedClipId = 41;
        m_montage.length = kUntouched;
        // Stand-ins for the clip layer's commands: a fade of 882 frames at
        // 44100 Hz is 20 ms; the clip here has a fade-in and no fade-out.
        m_montage.commands.insert("ActSaveFadeInPreset", [this](int64_t clipId) {
            m_ranOn = clipId;
            m_montage.place(FadeInShape(), float(882 * 1000.0 / 44100.0));
            return true;
        });
        m_montage.commands.insert("ActSaveFadeOutPreset", [this](int64_t clipId) {
            m_ranOn = clipId;
            return false; // "The clip has no fade."
        });
        m_montage.commands.insert("ActSaveEnvelopePreset", [this](int64_t clipId) {
            m_ranOn = clipId;
            m_montage.place(MakeEnvelope({{0.0, 1.0f, kFlatStartFlags}, {500.0, 0.5f, kFlatEndFlags}}), 0.0f);
            return true;
        });
        InstallMontageServices(&m_montage);
    }

    void TearDown() override { InstallMontageServices(nullptr); }

    TEnvelopeConfig configOfKind(int32_t kind)
    {
        TEnvelopeConfig config;
        config.setCustomRoot(m_folder.path());
        config.envelope.assign(MakeEnvelope({{0.0, 0.25f, 0}}), TEnvelope::kKeepOwnId);
        config.timeMs = 77.0f;
        config.kind = kind;
        return config;
    }

    QTemporaryDir m_folder;
    TFakeMontageServices m_montage;
    int64_t m_ranOn = 0;
};

TEST_F(EnvelopeConfigSaveTest, FadeInIsTakenWithItsLengthAndANewId)
{
    TEnvelopeConfig config = configOfKind(kPresetFadeIn);
    EXPECT_TRUE(config.ap_canSave(nullptr, QString(), kLoadByUser));
    EXPECT_EQ(m_ranOn, 41);
    EXPECT_FLOAT_EQ(config.timeMs, 20.0f);
    EXPECT_TRUE(config.envelope.isEqual(FadeInShape()));
    EXPECT_NE(config.envelope.uid, m_montage.slot.uid);
}

TEST_F(EnvelopeConfigSaveTest, ClipEnvelopeIsStoredWithLengthZero)
{
    TEnvelopeConfig config = configOfKind(kPresetClipEnvelope);
    EXPECT_TRUE(config.ap_canSave(nullptr, QString(), kLoadByUser));
    EXPECT_EQ(config.timeMs, 0.0f);
    ASSERT_EQ(config.envelope.points.size(), 2);
    EXPECT_EQ(config.envelope.points[1].level, 0.5f);
}

struct RefusalCase
{
    const char* name;
    int32_t kind;
    bool withServices; // installed by the application
    bool withMontage;
    bool withClip;
    float lengthAfter; // the clipboard's exchange length afterwards
};

class EnvelopeConfigRefusalTest : public EnvelopeConfigSaveTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(EnvelopeConfigRefusalTest, RefusedSaveKeepsThePresetAndWritesNoFile)
{
    const RefusalCase& c = GetParam();
    if (!c.withClip)
        m_montage.focusedClipId = 0;
    if (!c.withMontage)
        m_montage.activeMontage = false;
    if (!c.withServices)
        InstallMontageServices(nullptr);
    TEnvelopeConfig config = configOfKind(c.kind);
    const TEnvelopeConfig before = config;

    const QString file = QDir(m_folder.path()).filePath("Refused.dat");
    EXPECT_FALSE(config.ap_save(nullptr, file, kLoadByUser, true, nullptr));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(m_montage.length, c.lengthAfter);
    EXPECT_EQ(config.ap_compare(before, 0), 0);
    EXPECT_EQ(config.envelope.uid, before.envelope.uid);
    EXPECT_TRUE(config.filePath().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, EnvelopeConfigRefusalTest,
    testing::Values(
        RefusalCase{"NoServicesInstalled", kPresetFadeIn, false, true, true, EnvelopeConfigSaveTest::kUntouched},
        RefusalCase{"NoActiveMontage", kPresetFadeIn, true, false, true, EnvelopeConfigSaveTest::kUntouched},
        RefusalCase{"KindNone", kPresetNone, true, true, true, -1.0f},
        RefusalCase{"KindOutOfRange", 3, true, true, true, -1.0f},
        RefusalCase{"NoFadeOut", kPresetFadeOut, true, true, true, -1.0f},
        RefusalCase{"NoFocusedClip", kPresetFadeIn, true, true, false, -1.0f}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(EnvelopeConfigSaveTest, SaveWritesTheFetchedCurveToTheFile)
{
    TEnvelopeConfig config = configOfKind(kPresetFadeIn);
    const QString file = QDir(m_folder.path()).filePath("Sub/Fade.dat");
    ASSERT_TRUE(config.ap_save(nullptr, file, kLoadByUser, true, nullptr));
    EXPECT_EQ(config.filePath(), TPath(file).text());
    EXPECT_EQ(config.ap_title(), QString("Fade"));

    TEnvelopeConfig loaded;
    loaded.setCustomRoot(m_folder.path());
    ASSERT_TRUE(loaded.ap_load(file, true, kLoadByUser, true));
    EXPECT_TRUE(loaded.envelope.isEqual(FadeInShape()));
    EXPECT_EQ(loaded.envelope.uid, config.envelope.uid);
    EXPECT_FLOAT_EQ(loaded.timeMs, 20.0f);
}
