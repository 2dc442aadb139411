#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_archive_context.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_scope.h"
#include "tests/audio_types/envelope/envelope_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace EnvelopeTest;

namespace {

struct TResetVolumeCase
{
    int64_t last;
    int64_t fade;
    bool allowShort;
    double positions[4];
};

class ResetVolume : public testing::TestWithParam<TResetVolumeCase>
{
};

TEST_P(ResetVolume, LimitsTheFadeLength)
{
    const TResetVolumeCase& c = GetParam();
    TEnvelope envelope;
    envelope.typeKey.code = kVolume;
    envelope.resetVolume(c.last, c.fade, nullptr, c.allowShort);
    ASSERT_EQ(envelope.points.size(), 4);
    const uint32_t flags[4] = {kFadeInStartFlags, kFadeInEndFlags, kFadeOutStartFlags, kFadeOutEndFlags};
    const float levels[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(envelope.points[i].position, c.positions[i]) << i;
        EXPECT_EQ(envelope.points[i].level, levels[i]) << i;
        EXPECT_EQ(envelope.points[i].flags, flags[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EnvelopeModel, ResetVolume,
                         testing::Values(TResetVolumeCase{38, 10, false, {0, 0, 38, 38}},
                                         TResetVolumeCase{38, 10, true, {0, 10, 28, 38}},
                                         TResetVolumeCase{39, 10, false, {0, 10, 29, 39}},
                                         TResetVolumeCase{99, 80, false, {0, 49, 50, 99}},
                                         TResetVolumeCase{1000, 0, false, {0, 0, 1000, 1000}}));

TEST(EnvelopeModel, NeutralVolumeRendersAsFlatUnity)
{
    TEnvelope envelope;
    envelope.typeKey.code = kVolume;
    TEnvelopeRenderCache cache;
    envelope.resetVolume(1000, 0, &cache, false);
    EXPECT_TRUE(envelope.isNeutralVolume());
    EXPECT_EQ(RenderedOf(cache, envelope), (std::vector<std::pair<int64_t, float>>{{0, 1.0f}, {1000, 1.0f}}));
    EXPECT_FALSE(cache.stateOf(envelope.uid).shaped);
}

TEST(EnvelopeModel, FlatShapesAndConstruction)
{
    TEnvelope a;
    TEnvelope b;
    EXPECT_NE(a.uid, 0u);
    EXPECT_NE(a.uid, b.uid);
    EXPECT_EQ(TEnvelope(TEnvelope::TWithoutId()).uid, 0u);
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.referenceCount(), 0);

    TEnvelopeRenderCache cache;
    a.typeKey.code = kPan;
    a.resetFlatUnity(&cache, 44099);
    ASSERT_EQ(a.points.size(), 2);
    EXPECT_EQ(a.points[0].flags, kFlatStartFlags);
    EXPECT_EQ(a.points[1].flags, kFlatEndFlags);
    EXPECT_EQ(a.points[1].position, 44099.0);
    EXPECT_TRUE(a.isNeutralFlat());
    EXPECT_EQ(RenderedOf(cache, a).size(), 2u);

    const TEnvelope copy(a);
    EXPECT_EQ(copy.uid, a.uid);
    EXPECT_TRUE(copy.isEqual(a));
    EXPECT_EQ(copy.referenceCount(), 0);

    a.clear(cache);
    EXPECT_TRUE(a.points.isEmpty());
    EXPECT_EQ(a.typeKey.code, kNone);
    EXPECT_TRUE(cache.stateOf(a.uid).rendered.isEmpty());
}

TEST(EnvelopeModel, AssignTakesTheIdByMode)
{
    TEnvelope source = Flat(kPan, {{0, 0.5f}, {100, 1.5f}});
    source.steps = 3;
    source.flags = TEnvelope::kFadeInLocked;
    source.active = false;
    for (int mode : {0, 1, 7}) {
        TEnvelope target;
        const uint64_t own = target.uid;
        target.assign(source, mode);
        if (mode == 0)
            EXPECT_EQ(target.uid, source.uid);
        else if (mode == 1)
            EXPECT_TRUE(target.uid != source.uid && target.uid != own);
        else
            EXPECT_EQ(target.uid, own);
        EXPECT_TRUE(target.isEqual(source));
        EXPECT_EQ(target.steps, 3);
        EXPECT_EQ(target.flags, TEnvelope::kFadeInLocked);
        EXPECT_TRUE(target.active) << "active is never copied";
    }
}

TEST(EnvelopeModel, EqualityLooksAtCodeAndPointsOnly)
{
    const TEnvelope base = Flat(kPan, {{0, 0.5f}, {100, 1.5f}});
    const std::function<void(TEnvelope&)> ignored[] = {
        [](TEnvelope& e) { e.points[0].flags |= kPointSelected; },
        [](TEnvelope& e) { e.points[1].flags |= 0x80000000u; },
        [](TEnvelope& e) { e.steps = 4; },
        [](TEnvelope& e) { e.flags = 0x1C; },
        [](TEnvelope& e) { e.active = false; },
        [](TEnvelope& e) { e.typeKey.channel = 2; },
        [](TEnvelope& e) { e.typeKey.parameterId = 77; },
        [](TEnvelope& e) { e.uid = 5; },
    };
    for (size_t i = 0; i < std::size(ignored); ++i) {
        TEnvelope other(base);
        ignored[i](other);
        EXPECT_TRUE(other.isEqual(base)) << i;
    }
    const std::function<void(TEnvelope&)> compared[] = {
        [](TEnvelope& e) { e.typeKey.code = kWetDry; },
        [](TEnvelope& e) { e.points[1].position = 101; },
        [](TEnvelope& e) { e.points[0].level = 0.6f; },
        [](TEnvelope& e) { e.points[0].flags |= kPointSmooth; },
        [](TEnvelope& e) { e.points.append({200, 1.0f, 0}); },
    };
    for (size_t i = 0; i < std::size(compared); ++i) {
        TEnvelope other(base);
        compared[i](other);
        EXPECT_FALSE(other.isEqual(base)) << i;
    }
    TEnvelope nan(base);
    nan.points[0].level = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan.isEqual(nan));
}

TEST(EnvelopeModel, SectionsAndJunctionsOfAVolumeEnvelope)
{
    const TEnvelope e = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {500, 0.8f}, {900, 1}, {950, 0.4f}, {1000, 0}}, 2, 4);
    EXPECT_EQ(e.junctionIndex(false), 2);
    EXPECT_EQ(e.junctionIndex(true), 4);
    EXPECT_EQ(e.fadeInEndPoint()->position, 100);
    EXPECT_EQ(e.fadeOutStartPoint()->position, 900);
    struct
    {
        int index, first, last;
        bool final;
    } const cases[] = {{0, 0, 2, false}, {1, 0, 2, false}, {2, 2, 4, false}, {3, 2, 4, false},
                       {4, 4, 6, true},  {5, 4, 6, true},  {6, 4, 6, true}};
    for (const auto& c : cases) {
        int first = -1, last = -1;
        EXPECT_EQ(e.sectionBounds(c.index, first, last), c.final) << c.index;
        EXPECT_EQ(first, c.first) << c.index;
        EXPECT_EQ(last, c.last) << c.index;
    }
    EXPECT_FALSE(e.fadeInIsPlain());
    EXPECT_FALSE(e.fadeOutIsPlain());
    const TEnvelope plain = Volume({{0, 0}, {100, 1}, {900, 1}, {1000, 0}}, 1, 2);
    EXPECT_TRUE(plain.fadeInIsPlain());
    EXPECT_TRUE(plain.fadeOutIsPlain());

    const TEnvelope pan = Flat(kPan, {{0, 1}, {10, 1}, {20, 1}});
    int first = -1, last = -1;
    EXPECT_TRUE(pan.sectionBounds(1, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
}

TEST(EnvelopeModel, CurvesAndShapeQueries)
{
    TEnvelope e = Volume({{0, 0}, {100, 1}, {900, 1}, {1000, 0}}, 1, 2);
    e.points[0].flags |= 0x00140000 | kPointSmooth;
    e.points[2].flags |= 0x00500000;
    EXPECT_EQ(e.fadeInCurve(), 0x00140000u);
    EXPECT_EQ(e.fadeOutCurve(), 0x00500000u);
    EXPECT_TRUE(e.isFadeInShape());
    EXPECT_FALSE(e.isSustainShape());
    EXPECT_EQ(e.kindName(), QStringLiteral("Volume Envelope"));
    EXPECT_EQ(TEnvelope::kindName(kNone), QString());
    EXPECT_EQ(TEnvelope::kindName(kEffectParameter), QStringLiteral("Effect Parameter"));

    TEnvelopeTypeKey key{kVolume, 1, 9};
    EXPECT_EQ(TEnvelope::swappedChannel(key).channel, 2);
    key.channel = 0;
    EXPECT_EQ(TEnvelope::swappedChannel(key).channel, 0);
    e.typeKey.channel = 2;
    EXPECT_TRUE(e.isChannelBound());
    EXPECT_EQ(e.channelIndex(), 1u);
}

TEST(EnvelopeModel, ShownPickableAndEditablePointsFollowTheLocks)
{
    TEnvelope e = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {500, 0.8f}, {900, 1}, {950, 0.4f}, {1000, 0}}, 2, 4);
    // Index: 0 fade-in start, 1 fade-in inner, 2 junction 1, 3 sustain, 4 junction 2, 5 fade-out inner, 6 end.
    struct
    {
        uint8_t flags;
        int32_t steps;
        bool shown[7];
    } const cases[] = {
        {0, 0, {true, true, true, true, true, true, true}},
        {TEnvelope::kFadeInLocked, 0, {true, false, false, true, true, true, true}},
        {TEnvelope::kFadeOutLocked, 0, {true, true, true, true, false, false, true}},
        {TEnvelope::kEnvelopeLocked, 0, {true, true, true, false, true, true, true}},
        {0, 4, {true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        e.flags = c.flags;
        e.steps = c.steps;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(e.isPointShown(e.points[i]), c.shown[i]) << int(c.flags) << " " << i;
    }
    e.flags = 0;
    e.steps = 0;
    EXPECT_FALSE(e.isPointPickable(e.points[0]));
    EXPECT_FALSE(e.isPointPickable(e.points[6]));
    EXPECT_TRUE(e.isPointPickable(e.points[2]));
    // A final section end of a stepped pan envelope is hidden.
    TEnvelope pan = Flat(kPan, {{0, 1}, {100, 1}});
    pan.steps = 4;
    EXPECT_FALSE(pan.isPointShown(pan.points[1]));

    e.flags = TEnvelope::kEnvelopeLocked;
    EXPECT_FALSE(e.isSectionEditable(e.points[2])) << "the first junction follows the envelope lock";
    EXPECT_TRUE(e.isSectionEditable(e.points[1]));
    EXPECT_TRUE(e.isSectionEditable(e.points[4]));
}

TEST(EnvelopeModel, ExtractSectionGivesUnitSquareShapes)
{
    const TEnvelope e = Volume({{0, 0}, {100, 0.25f}, {200, 0.5f}, {500, 0.5f}, {800, 0.5f}, {1000, 0}}, 2, 4);
    const TEnvelope fadeIn = TEnvelope::extractSection(e, 1);
    EXPECT_NE(fadeIn.uid, e.uid);
    EXPECT_EQ(PointsOf(fadeIn), (TPairs{{0, 0}, {0.5, 0.5f}, {1, 1}}));
    EXPECT_TRUE(fadeIn.isFadeInShape());
    const TEnvelope sustain = TEnvelope::extractSection(e, 3);
    EXPECT_EQ(PointsOf(sustain), (TPairs{{0, 0.5f}, {0.5, 0.5f}, {1, 0.5f}}));
    EXPECT_TRUE(sustain.isSustainShape());
    const TEnvelope fadeOut = TEnvelope::extractSection(e, 5);
    EXPECT_EQ(PointsOf(fadeOut), (TPairs{{0, 1}, {1, 0}}));

    // No length or no height: no points.
    const TEnvelope zero = Volume({{0, 0}, {0, 1}, {900, 1}, {1000, 0}}, 1, 2);
    EXPECT_TRUE(TEnvelope::extractSection(zero, 0).points.isEmpty());
    const TEnvelope flatFade = Volume({{0, 0}, {100, 0}, {900, 1}, {1000, 0}}, 1, 2);
    EXPECT_TRUE(TEnvelope::extractSection(flatFade, 0).points.isEmpty());
}

TEST(EnvelopeModel, VisibilityFilters)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Flat(kPan, {{0, 1}, {10, 1}});
    EXPECT_TRUE(e.isVisibleIn(cache)) << "a missing state counts as visible";
    cache.stateOf(e.uid).visible = false;
    const struct
    {
        int32_t filter;
        bool result;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {99, false}};
    for (const auto& c : cases)
        EXPECT_EQ(e.matchesFilter(c.filter, cache), c.result) << c.filter;
    cache.stateOf(e.uid).visible = true;
    EXPECT_TRUE(e.matchesFilter(3, cache));
}

TEST(EnvelopeModel, DetachCopiesOnlyWhenShared)
{
    TRetainPtr<TEnvelope> slot(new TEnvelope(Flat(kPan, {{0, 1}, {10, 1}})));
    TEnvelope* original = slot.get();
    EXPECT_FALSE(TEnvelope::detach(slot));
    EXPECT_EQ(slot.get(), original);

    TRetainPtr<TEnvelope> other = slot;
    EXPECT_EQ(original->referenceCount(), 2);
    EXPECT_TRUE(TEnvelope::detach(slot));
    EXPECT_NE(slot.get(), original);
    EXPECT_EQ(slot->uid, original->uid);
    EXPECT_TRUE(slot->isEqual(*original));
    EXPECT_EQ(slot->referenceCount(), 1);
    EXPECT_EQ(original->referenceCount(), 1);
    slot->points[0].level = 0.5f;
    EXPECT_EQ(other->points[0].level, 1.0f);

    // Many points: the copy's storage is exactly the point count.
    TEnvelope many;
    for (int i = 0; i < 7; ++i)
        many.points.append({double(i), 1.0f, 0});
    std::unique_ptr<TEnvelope> exact(TEnvelope::exactCopy(many));
    EXPECT_EQ(exact->points.capacity(), 7);
}

TEST(EnvelopeModel, SharedEmptyEnvelopeSurvivesEveryRelease)
{
    TEnvelope* empty = TEnvelope::sharedEmpty();
    EXPECT_EQ(empty, TEnvelope::sharedEmpty());
    {
        TRetainPtr<TEnvelope> a = TEnvelope::retainSharedEmpty();
        TRetainPtr<TEnvelope> b(empty);
        EXPECT_GE(empty->referenceCount(), 4);
    }
    EXPECT_GE(empty->referenceCount(), 2);
    EXPECT_TRUE(empty->points.isEmpty());
}

// ---- Archive form.

QByteArray Write(int mode, const TEnvelope& e, TEnvelopeArchiveContext* context = nullptr)
{
    TArchiveSerializer writer(mode, "Env");
    std::optional<TArchiveScopeGuard> guard;
    if (context)
        guard.emplace(PushArchiveScope(writer, TAny(context)));
    e.writeTo(writer, "env");
    return writer.data();
}

bool Read(int mode, const QByteArray& data, TEnvelope& e, TEnvelopeArchiveContext* context = nullptr)
{
    TArchiveDeserializer reader(mode, data, false, true);
    std::optional<TArchiveScopeGuard> guard;
    if (context)
        guard.emplace(PushArchiveScope(reader, TAny(context)));
    return e.readFrom(reader, "env");
}

QByteArray Record(int mode, const std::function<void(TArchiveSerializer&)>& fields)
{
    TArchiveSerializer writer(mode, "Env");
    {
        TArchiveWriteSection section(writer, "env");
        fields(writer);
    }
    return writer.data();
}

TEST(EnvelopeArchive, PointTextFormAsStored)
{
    TEnvelopePoints points;
    EXPECT_EQ(TEnvelope::pointsToText(points), QByteArray("0"));
    points.append({0.0, 1.0f, 0x10043});
    points.append({44099.0, 1.0f, 0x10045});
    EXPECT_EQ(TEnvelope::pointsToText(points), QByteArray("2|AAAAAAAAAAA=,AACAPw==,65603|AAAAAGCI5UA=,AACAPw==,65605"));
    points.append({5.0, 0.5f, 0x80000001u});
    TEnvelopePoints back;
    TEnvelope::pointsFromText(TEnvelope::pointsToText(points), back);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].position, points[i].position);
        EXPECT_EQ(back[i].level, points[i].level);
        EXPECT_EQ(back[i].flags, points[i].flags);
    }
}

TEST(EnvelopeArchive, DamagedPointTextReadsWhatIsThere)
{
    struct
    {
        const char* text;
        int count;
    } const cases[] = {
        {"3|AAAAAAAAAAA=,AACAPw==,65603", 1}, // fewer items than the count
        {"0", 0},
        {"", 0},
        {"x|AAAAAAAAAAA=,AACAPw==,1", 0},       // a count that does not parse
        {"-4|AAAAAAAAAAA=,AACAPw==,1", 0},
        {"1|AAAAAAAAAAA=,AACAPw==,1|AAAAAAAAAAA=,AACAPw==,2", 1}, // surplus ignored
        {"2|AAAA|,,", 2},                       // short items: missing parts give 0
        {"1|!!**AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA,@@@@,99999999999", 1}, // garbage and long texts
        {"2147483647|", 1},
    };
    for (const auto& c : cases) {
        TEnvelopePoints points;
        points.append({9, 9, 9});
        TEnvelope::pointsFromText(c.text, points);
        EXPECT_EQ(points.size(), c.count) << c.text;
    }
    TEnvelopePoints points;
    TEnvelope::pointsFromText("2|AAAA|,,", points);
    EXPECT_EQ(points[1].position, 0.0);
    EXPECT_EQ(points[1].level, 0.0f);
    EXPECT_EQ(points[1].flags, 0u);
    TEnvelope::pointsFromText("1|AAAAAAAAAAA=,AACAPw==,4294967297", points);
    EXPECT_EQ(points[0].flags, 1u) << "the low 32 bits of the number";
}

TEST(EnvelopeArchive, DamagedBinaryRecordNeverReadsPastItsEnd)
{
    TEnvelopePoints two;
    two.append({0, 1, 1});
    two.append({10, 0.5f, 2});
    const QByteArray record = TEnvelope::pointsToRecord(two);
    ASSERT_EQ(record.size(), 36);
    struct
    {
        const char* name;
        QByteArray data;
        int count;
    } cases[] = {
        {"whole", record, 2},
        {"one byte short", record.left(35), 1},
        {"count only", record.left(4), 0},
        {"shorter than the count", record.left(3), 0},
        {"empty", QByteArray(), 0},
        {"negative count", QByteArray::fromHex("ffffffff") + record.mid(4), 0},
        {"huge count", QByteArray::fromHex("ffffff7f") + record.mid(4), 2},
    };
    for (const auto& c : cases) {
        TEnvelopePoints points;
        TEnvelope::pointsFromRecord(c.data.constData(), c.data.size(), points);
        EXPECT_EQ(points.size(), c.count) << c.name;
    }
}

TEST(EnvelopeArchive, RoundTripsByteForByteInBothForms)
{
    TEnvelope volume = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {500, 0.8f}, {900, 1}, {950, 0.4f}, {1000, 0}}, 2, 4);
    volume.points[0].flags |= 0x00300000;
    volume.typeKey = {kVolume, 2, 0};
    volume.steps = 3;
    volume.flags = TEnvelope::kFadeOutLocked;
    volume.active = false;
    TEnvelope parameter = Flat(kEffectParameter, {{0, 0.25f}, {77, 2.0f}, {44099, 1.0f}});
    parameter.typeKey.parameterId = 0xFFFFFFF0u;
    for (int mode : {0, 1}) {
        for (const TEnvelope* source : {&volume, &parameter}) {
            const QByteArray first = Write(mode, *source);
            TEnvelope read;
            ASSERT_TRUE(Read(mode, first, read)) << mode;
            EXPECT_EQ(read.uid, source->uid);
            EXPECT_TRUE(read.isEqual(*source));
            EXPECT_EQ(read.typeKey, source->typeKey);
            EXPECT_EQ(read.steps, source->steps);
            EXPECT_EQ(read.flags, source->flags);
            EXPECT_EQ(read.active, source->active);
            EXPECT_EQ(Write(mode, read), first) << mode;
        }
    }
}

TEST(EnvelopeArchive, AbsentSectionLeavesTheEnvelopeAlone)
{
    TEnvelope e = Flat(kPan, {{0, 0.5f}, {10, 1.0f}});
    const uint64_t uid = e.uid;
    const QByteArray data = Record(0, [](TArchiveSerializer& w) { w.writeInt(1, "stp"); });
    TArchiveDeserializer reader(0, data, false, true);
    EXPECT_FALSE(e.readFrom(reader, "other"));
    EXPECT_EQ(e.uid, uid);
    EXPECT_EQ(e.points.size(), 2);
}

TEST(EnvelopeArchive, MissingFieldsTakeDefaults)
{
    TEnvelope e = Flat(kPan, {{0, 0.5f}, {10, 1.0f}});
    e.steps = 5;
    e.active = false;
    const uint64_t uid = e.uid;
    ASSERT_TRUE(Read(0, Record(0, [](TArchiveSerializer&) {}), e));
    EXPECT_NE(e.uid, 0u);
    EXPECT_NE(e.uid, uid) << "a record without an id gets a new one";
    EXPECT_EQ(e.points.size(), 2) << "no \"pts\": the points stay";
    EXPECT_EQ(e.steps, 0);
    EXPECT_TRUE(e.active);
    EXPECT_EQ(e.typeKey, TEnvelopeTypeKey());
}

TEST(EnvelopeArchive, OlderTypeCodes)
{
    struct
    {
        int32_t fn;
        bool inDocument;
        TEnvelopeTypeKey key;
        int32_t slot; // -1: none recorded
    } const cases[] = {
        {0x00020000, false, {2, 2, 0}, -1}, {0x00010001, false, {1, 0, 0}, -1}, {0x00000002, false, {2, 1, 0}, -1},
        {5, true, {kWetDry, 0, 0}, 2},      {18, true, {kWetDry, 0, 0}, 15},    {19, true, {19, 1, 0}, -1},
        {5, false, {5, 1, 0}, -1},          {0, false, {0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        for (int mode : {0, 1}) {
            const QByteArray data = Record(mode, [&](TArchiveSerializer& w) {
                w.writeInt64(1234, "uid");
                w.writeInt(c.fn, "fn");
            });
            TEnvelopeArchiveContext context;
            TEnvelope e;
            e.typeKey = {4, 2, 7};
            ASSERT_TRUE(Read(mode, data, e, c.inDocument ? &context : nullptr));
            EXPECT_EQ(e.typeKey, c.key) << c.fn;
            EXPECT_EQ(context.wetDrySlots.value(1234, -1), c.slot) << c.fn;
        }
    }
}

TEST(EnvelopeArchive, LegacyVisibilityMovesIntoTheRenderState)
{
    TEnvelopeRenderCache cache;
    TEnvelopeArchiveContext context;
    context.renderCache = &cache;
    context.restoreDisplayState = true;
    for (int fla : {3, 2, 0x13}) {
        TEnvelope e;
        ASSERT_TRUE(Read(0, Record(0, [&](TArchiveSerializer& w) {
                             w.writeInt64(99, "uid");
                             w.writeInt(fla, "fla");
                         }),
                         e, &context));
        EXPECT_EQ(cache.stateOf(99).visible, (fla & 1) != 0) << fla;
        EXPECT_EQ(e.flags, fla & 0xFC) << fla;
    }
    // With "vis" the stored flag wins and the flags stay.
    TEnvelope e;
    ASSERT_TRUE(Read(0, Record(0, [&](TArchiveSerializer& w) {
                         w.writeInt64(98, "uid");
                         w.writeInt(3, "fla");
                         w.writeBool(false, "vis");
                     }),
                     e, &context));
    EXPECT_FALSE(cache.stateOf(98).visible);
    EXPECT_EQ(e.flags, 3);
    // Without a document context the flags lose the legacy bits all the same.
    TEnvelope plain;
    ASSERT_TRUE(Read(0, Record(0, [&](TArchiveSerializer& w) { w.writeInt(3, "fla"); }), plain));
    EXPECT_EQ(plain.flags, 0);
}

TEST(EnvelopeArchive, VisibleFlagIsWrittenInDocumentArchivesOnly)
{
    TEnvelopeRenderCache cache;
    TEnvelopeArchiveContext context;
    context.renderCache = &cache;
    TEnvelope e = Flat(kPan, {{0, 1}, {10, 1}});
    cache.stateOf(e.uid).visible = false;
    {
        TArchiveDeserializer reader(0, Write(0, e, &context), false, true);
        TArchiveReadSection section(reader, "env");
        EXPECT_TRUE(reader.hasKey("vis"));
        EXPECT_FALSE(reader.readBool(true, "vis"));
    }
    TArchiveDeserializer reader(0, Write(0, e), false, true);
    TArchiveReadSection section(reader, "env");
    EXPECT_FALSE(reader.hasKey("vis"));
}

TEST(EnvelopeArchive, OlderDocumentsNumberedCurveShapesDifferently)
{
    const struct
    {
        int32_t version;
        uint32_t shapeIn, shapeOut;
    } cases[] = {{999, 6, 4}, {999, 4, 5}, {999, 5, 6}, {999, 3, 3}, {1000, 6, 6}, {1000, 4, 4}};
    for (const auto& c : cases) {
        TEnvelope source = Flat(kPan, {{0, 0.5f}, {10, 1.5f}});
        source.points[0].flags |= CurveCodeOfShape(c.shapeIn) | kCurveEqualGain;
        TEnvelopeArchiveContext context;
        context.documentVersion = c.version;
        TEnvelope read;
        ASSERT_TRUE(Read(1, Write(1, source), read, &context));
        EXPECT_EQ(CurveShapeOf(read.points[0].flags), c.shapeOut) << c.version << " " << c.shapeIn;
        EXPECT_TRUE(read.points[0].flags & kCurveEqualGain);
    }
}

TEST(EnvelopeArchive, TheInnermostDocumentContextApplies)
{
    TEnvelope source = Flat(kPan, {{0, 0.5f}, {10, 1.5f}});
    source.points[0].flags |= CurveCodeOfShape(4);
    const QByteArray data = Write(1, source);
    TEnvelopeArchiveContext older;
    older.documentVersion = 999;
    TEnvelopeArchiveContext current;
    const struct
    {
        TEnvelopeArchiveContext* outer;
        TEnvelopeArchiveContext* inner; // null: none
        uint32_t shapeRead;
    } cases[] = {{&current, &older, 5}, {&older, &current, 4}, {&older, nullptr, 5}};
    for (const auto& c : cases) {
        TArchiveDeserializer reader(1, data, false, true);
        const TArchiveScopeGuard outer = PushArchiveScope(reader, TAny(c.outer));
        // Other values on the stack are no contexts.
        const TArchiveScopeGuard other = PushArchiveScope(reader, TAny(QString("folder")));
        std::optional<TArchiveScopeGuard> inner;
        if (c.inner)
            inner.emplace(PushArchiveScope(reader, TAny(c.inner)));
        TEnvelope read;
        ASSERT_TRUE(read.readFrom(reader, "env"));
        EXPECT_EQ(CurveShapeOf(read.points[0].flags), c.shapeRead) << c.outer->documentVersion;
    }
}

TEST(EnvelopeArchive, RestoringTheDisplayStateRendersTheEnvelope)
{
    TEnvelopeRenderCache cache;
    TEnvelopeArchiveContext context;
    context.renderCache = &cache;
    context.restoreDisplayState = true;
    cache.stateOf(1).auxIndex = 5;
    const TEnvelope source = Flat(kPan, {{0, 0.5f}, {10, 1.5f}});
    TEnvelope read;
    ASSERT_TRUE(Read(0, Write(0, source), read, &context));
    EXPECT_EQ(RenderedOf(cache, read).size(), 2u);
}

TEST(EnvelopeArchive, ReadPointsAreMadeSane)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TEnvelope pan = Flat(kPan, {{0, 1}, {300, 5.0f}, {100, nan}, {100, -1.0f}, {1000, 1}});
    pan.points[2].flags = 0x111; // tells the two points at 100 apart
    pan.points[3].flags = 0x222;
    for (int mode : {0, 1}) {
        TEnvelope read;
        ASSERT_TRUE(Read(mode, Write(mode, pan), read));
        EXPECT_EQ(PointsOf(read), (TPairs{{0, 1}, {100, 1.0f}, {100, 0.0f}, {300, 2.0f}, {1000, 1}})) << mode;
        EXPECT_EQ(read.points[1].flags, 0x111u) << "the sort is stable";
        EXPECT_EQ(read.points[2].flags, 0x222u);
    }
    TEnvelope nanPosition = Flat(kWetDry, {{0, 1}, {10, 1}});
    nanPosition.points[1].position = std::numeric_limits<double>::quiet_NaN();
    TEnvelope read;
    ASSERT_TRUE(Read(0, Write(0, nanPosition), read));
    EXPECT_EQ(read.points[1].position, 0.0);
}

TEST(EnvelopeArchive, VolumeEnvelopeWithoutItsStructureIsReset)
{
    const std::function<void(TEnvelope&)> damages[] = {
        [](TEnvelope& e) { e.points.erase(1, 2); },                             // three points
        [](TEnvelope& e) { e.points[0].flags = kSustainInnerFlags; },           // no fade-in start
        [](TEnvelope& e) { e.points[4].flags = kSustainInnerFlags; },           // no fade-out end
        [](TEnvelope& e) { e.points[3].flags = kSustainInnerFlags; },           // one junction
        [](TEnvelope& e) { e.points[2].flags |= kSectionBits; e.points[1].flags |= kSectionBits; }, // three junctions
        [](TEnvelope& e) { e.points.clear(); },
    };
    int i = 0;
    for (const auto& damage : damages) {
        TEnvelope v = Volume({{0, 0}, {100, 1}, {500, 0.7f}, {900, 1}, {1000, 0}}, 1, 3);
        damage(v);
        TEnvelope read;
        ASSERT_TRUE(Read(0, Write(0, v), read));
        ASSERT_EQ(read.points.size(), 4) << i;
        EXPECT_TRUE(read.isNeutralVolume()) << i;
        EXPECT_EQ(read.lastPosition(), v.points.isEmpty() ? 0 : int64_t(v.points[v.points.size() - 1].position)) << i;
        ++i;
    }
    // A sound volume envelope stays as it is.
    const TEnvelope sound = Volume({{0, 0}, {100, 1}, {500, 0.7f}, {900, 1}, {1000, 0}}, 1, 3);
    TEnvelope read;
    ASSERT_TRUE(Read(0, Write(0, sound), read));
    EXPECT_TRUE(read.isEqual(sound));
}

TEST(EnvelopeArchive, SelectionIsClearedWhenRead)
{
    TEnvelope e = Flat(kPan, {{0, 1}, {10, 1}});
    e.points[1].flags |= kPointSelected;
    TEnvelope read;
    ASSERT_TRUE(Read(1, Write(1, e), read));
    EXPECT_EQ(read.points[1].flags, kFlatEndFlags);
}

} // namespace
