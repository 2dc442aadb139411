#include "source/wave_view/wave_magnets.h"

#include "source/wave/wave_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

// 10 samples per pixel over an area from x 0, y 20 to y 220; frames 1000 to
// 2999 visible in a file of 2500 frames.
TWaveMagnetView WaveMagnetsTestView()
{
    TWaveMagnetView view;
    view.firstVisible = 1000;
    view.lastVisible = 2999;
    view.zoom = TTimelineZoom::samplesPerPixel(10.0);
    view.area = QRect(0, 20, 200, 200);
    view.length = 2500;
    view.cursor = 1500;
    view.selectionFirst = 1200;
    view.selectionLast = 1799;
    return view;
}

class WaveMagnetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedUse = Wave::Preferences().useWaveUserMagnets;
        m_savedFlags = Wave::Preferences().magnetFlags;
        Wave::Preferences().useWaveUserMagnets = true;
        Wave::Preferences().magnetFlags = 43294;
        magnets.setView(WaveMagnetsTestView());
    }
    void TearDown() override
    {
        Wave::Preferences().useWaveUserMagnets = m_savedUse;
        Wave::Preferences().magnetFlags = m_savedFlags;
    }

    const TWaveMagnet& fixed(EMagnetKind kind) const
    {
        for (const TWaveMagnet& record : magnets.records())
            if (record.kind == kind)
                return record;
        static const TWaveMagnet none;
        return none;
    }

    // Every kind present, 20 pixels or more apart, all switches on:
    // start x 0, ruler mark 30, marker 50, second marker 70, edit indicator
    // 90, left edge 120, cursor 150, right edge 180, transient 210, release
    // 230, end 250.
    void layOutEveryKind()
    {
        TWaveMagnetView view = WaveMagnetsTestView();
        view.firstVisible = 0;
        view.area = QRect(0, 20, 300, 200);
        magnets.setView(view);
        magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
        const std::pair<EMagnetKind, int32_t> dynamic[] = {
            {EMagnetKind::TimeRulerMark, 30}, {EMagnetKind::Marker, 50},     {EMagnetKind::SecondMarker, 70},
            {EMagnetKind::EditIndicator, 90}, {EMagnetKind::Transient, 210}, {EMagnetKind::Release, 230},
        };
        for (const auto& [kind, x] : dynamic)
            magnets.addMagnet(kind, int64_t(x) * 10, QRect(x, 20, 1, 200), nullptr);
        Wave::Preferences().magnetFlags = -1;
    }

    TWaveMagnetArray magnets;

private:
    bool m_savedUse = true;
    int32_t m_savedFlags = 0;
};

TEST(WaveMagnetKinds, HintNamesAndDraggedTargets)
{
    struct Case
    {
        EMagnetKind kind;
        const char* name;
    };
    const Case cases[] = {
        {EMagnetKind::TimeRulerMark, "Time"},
        {EMagnetKind::Marker, "Marker"},
        {EMagnetKind::RightSelectionEdge, "Right Selection Edge"},
        {EMagnetKind::LeftSelectionEdge, "Left Selection Edge"},
        {EMagnetKind::Cursor, "Cursor"},
        {EMagnetKind::FileStart, "Start of file"},
        {EMagnetKind::SecondMarker, "Marker"},
        {EMagnetKind::FileEnd, "End of file"},
        {EMagnetKind::EditIndicator, "Edit Indicator"},
        {EMagnetKind::Transient, "Transient"},
        {EMagnetKind::Release, "Release"},
        {EMagnetKind::Drop, ""},
        {EMagnetKind(0x20), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MagnetKindName(c.kind), QString::fromLatin1(c.name)) << int32_t(c.kind);

    // A dragged cursor never snaps to itself, a right edge never to the start.
    EXPECT_FALSE(MagnetTargetsOfDraggedKind(EMagnetKind::Cursor).testFlag(EMagnetKind::Cursor));
    EXPECT_TRUE(MagnetTargetsOfDraggedKind(EMagnetKind::Marker).testFlag(EMagnetKind::Cursor));
    EXPECT_FALSE(MagnetTargetsOfDraggedKind(EMagnetKind::RightSelectionEdge).testFlag(EMagnetKind::FileStart));
    EXPECT_TRUE(MagnetTargetsOfDraggedKind(EMagnetKind::LeftSelectionEdge).testFlag(EMagnetKind::FileStart));
    EXPECT_FALSE(MagnetTargetsOfDraggedKind(EMagnetKind::Drop).testFlag(EMagnetKind::Drop));
    EXPECT_TRUE(MagnetTargetsOfDraggedKind(EMagnetKind::Drop).testFlag(EMagnetKind::SecondMarker));
    EXPECT_FALSE(MagnetTargetsOfDraggedKind(EMagnetKind::Transient));
}

TEST_F(WaveMagnetsTest, FixedRecordsFollowTheView)
{
    struct Case
    {
        const char* what;
        int64_t firstVisible;
        int64_t lastVisible;
        int64_t cursor;
        int64_t selectionFirst;
        int64_t selectionLast;
        // start, cursor, left edge, right edge, end
        int64_t expected[5];
    };
    const Case cases[] = {
        {"all inside", 0, 2999, 100, 200, 299, {0, 100, 200, 300, 2500}},
        {"scrolled: no start", 1000, 2999, 1500, 1200, 1799, {-1, 1500, 1200, 1800, 2500}},
        {"end not visible", 0, 2000, 100, 200, 299, {0, 100, 200, 300, -1}},
        {"no selection", 0, 2999, 100, 0, -1, {0, 100, -1, -1, 2500}},
        {"cursor outside", 1000, 2999, 10, 1200, 1799, {-1, -1, 1200, 1800, 2500}},
        {"last selected frame is the last visible", 0, 999, 0, 500, 999, {0, 0, 500, 1000, -1}},
        {"last selected frame just before the view", 1000, 2999, 1500, 500, 999, {-1, 1500, -1, -1, 2500}},
        {"selection starts before the view", 1000, 2999, 1500, 900, 1099, {-1, 1500, -1, 1100, 2500}},
        {"selection ends after the view", 0, 999, 0, 900, 1099, {0, 0, 900, -1, -1}},
        {"one frame at the file end", 0, 2999, 0, 2499, 2499, {0, 0, 2499, 2500, 2500}},
        {"end frame just outside", 0, 2498, 0, 0, -1, {0, 0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        TWaveMagnetView view = WaveMagnetsTestView();
        view.firstVisible = c.firstVisible;
        view.lastVisible = c.lastVisible;
        view.cursor = c.cursor;
        view.selectionFirst = c.selectionFirst;
        view.selectionLast = c.selectionLast;
        magnets.setView(view);
        magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
        ASSERT_EQ(magnets.records().size(), size_t(TWaveMagnetArray::kFixedCount)) << c.what;
        for (int32_t i = 0; i < TWaveMagnetArray::kFixedCount; ++i)
            EXPECT_EQ(magnets.records()[size_t(i)].position, c.expected[i]) << c.what << " record " << i;
    }
    // The x of a fixed record is its frame's pixel; it spans the area.
    magnets.setView(WaveMagnetsTestView());
    magnets.refreshMagnets(EMagnetKind::Cursor, false, nullptr);
    const TWaveMagnet& cursor = fixed(EMagnetKind::Cursor);
    EXPECT_EQ(cursor.x1, 50);
    EXPECT_EQ(cursor.x2, 51);
    EXPECT_EQ(cursor.y1, 20);
    EXPECT_EQ(cursor.y2, 220);
}

TEST_F(WaveMagnetsTest, RefreshRemovesByKindAndOwnerInOrder)
{
    int ownerA = 0;
    int ownerB = 0;
    AMagnetArray& array = magnets;
    array.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    EXPECT_FALSE(magnets.waitingKinds());
    array.addMagnet(EMagnetKind::Transient, 1100, QRect(10, 20, 1, 200), &ownerA);
    array.addMagnet(EMagnetKind::Transient, 1200, QRect(20, 20, 1, 200), &ownerB);
    array.addMagnet(EMagnetKind::Marker, 1300, QRect(30, 20, 1, 200), &ownerA);
    array.addMagnet(EMagnetKind::Transient, 1400, QRect(40, 20, 1, 200), &ownerB);
    array.addMagnet(EMagnetKind::Release, 1500, QRect(50, 20, 1, 200), &ownerA);
    EXPECT_EQ(magnets.waitingKinds(), EMagnetKind::Transient | EMagnetKind::Marker | EMagnetKind::Release);

    const auto dynamicPositions = [this] {
        std::vector<int64_t> positions;
        for (size_t i = TWaveMagnetArray::kFixedCount; i < magnets.records().size(); ++i)
            positions.push_back(magnets.records()[i].position);
        return positions;
    };
    // Only owner A's audio starts and ends go; the others keep their order.
    array.refreshMagnets(EMagnetKind::Transient | EMagnetKind::Release, true, &ownerA);
    EXPECT_EQ(dynamicPositions(), (std::vector<int64_t>{1200, 1300, 1400}));
    EXPECT_EQ(magnets.waitingKinds(), TMagnetKinds(EMagnetKind::Marker));

    // A refresh of fixed kinds rewrites those records and leaves the rest.
    magnets.refreshMagnets(EMagnetKind::Cursor, false, nullptr);
    EXPECT_EQ(dynamicPositions(), (std::vector<int64_t>{1200, 1300, 1400}));
    EXPECT_EQ(magnets.records()[1].position, 1500);

    magnets.refreshMagnets(EMagnetKind::Transient | EMagnetKind::Marker, false, nullptr);
    EXPECT_EQ(magnets.records().size(), size_t(TWaveMagnetArray::kFixedCount));
    EXPECT_FALSE(magnets.waitingKinds());
    // The fixed records keep their order whatever was refreshed.
    const EMagnetKind order[] = {EMagnetKind::FileStart, EMagnetKind::Cursor, EMagnetKind::LeftSelectionEdge,
                                 EMagnetKind::RightSelectionEdge, EMagnetKind::FileEnd};
    for (int32_t i = 0; i < TWaveMagnetArray::kFixedCount; ++i)
        EXPECT_EQ(magnets.records()[size_t(i)].kind, order[i]);
    // Appended records always cover every channel.
    array.addMagnet(EMagnetKind::Release, 1400, QRect(40, 20, 1, 200), nullptr);
    EXPECT_EQ(magnets.records().back().channel, -1);
}

TEST_F(WaveMagnetsTest, BestMagnetNearThePointer)
{
    // View: cursor at x 50, selection edges at x 20 and 80, end of file at x 150.
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    int owner = 0;
    magnets.addMagnet(EMagnetKind::Marker, 1400, QRect(40, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Transient, 1420, QRect(42, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Marker, 1100, QRect(10, 20, 1, 200), &owner);
    magnets.addMagnet(EMagnetKind::TimeRulerMark, 1700, QRect(70, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Release, 1900, QRect(90, 20, 1, 200), nullptr);

    struct Case
    {
        const char* what;
        EMagnetKind dragged;
        int32_t x;
        int32_t laneChannel;
        bool useMagnets;
        int32_t preferenceKinds;
        TMagnetKinds allowed;
        const void* excluded;
        std::optional<int64_t> expected;
    };
    const TMagnetKinds all = TMagnetKinds::fromInt(-1);
    const Case cases[] = {
        {"marker near the cursor", EMagnetKind::Marker, 52, 0, true, 43294, all, nullptr, 1500},
        {"four pixels still catch", EMagnetKind::Marker, 54, 0, true, 43294, all, nullptr, 1500},
        {"five pixels do not", EMagnetKind::Marker, 55, 0, true, 43294, all, nullptr, std::nullopt},
        {"the nearer of marker and transient", EMagnetKind::Marker, 43, 0, true, 43294, all, nullptr, 1420},
        {"tie goes to the higher kind", EMagnetKind::Marker, 41, 0, true, 43294, all, nullptr, 1420},
        {"left edge", EMagnetKind::Cursor, 21, 0, true, 43294, all, nullptr, 1200},
        {"right edge", EMagnetKind::Marker, 79, 0, true, 43294, all, nullptr, 1800},
        {"end of file", EMagnetKind::LeftSelectionEdge, 148, 0, true, 43294, all, nullptr, 2500},
        {"own marker left out", EMagnetKind::Marker, 10, 0, true, 43294, all, &owner, std::nullopt},
        {"other owner's marker", EMagnetKind::Marker, 10, 0, true, 43294, all, nullptr, 1100},
        {"dragged cursor skips the cursor", EMagnetKind::Cursor, 50, 0, true, 43294, all, nullptr, std::nullopt},
        {"right edge skips the cursor", EMagnetKind::RightSelectionEdge, 50, 0, true, 43294, all, nullptr,
         std::nullopt},
        {"ruler marks off by default", EMagnetKind::Marker, 70, 0, true, 43294, all, nullptr, std::nullopt},
        {"ruler marks when the preference has them", EMagnetKind::Marker, 70, 0, true, 43294 | 1, all, nullptr,
         1700},
        {"releases off by default", EMagnetKind::Marker, 90, 0, true, 43294, all, nullptr, std::nullopt},
        {"the caller's mask", EMagnetKind::Marker, 52, 0, true, 43294, EMagnetKind::Marker, nullptr, std::nullopt},
        {"snapping off", EMagnetKind::Marker, 52, 0, false, 43294, all, nullptr, std::nullopt},
        {"a drop snaps to the cursor", EMagnetKind::Drop, 50, -1, true, 43294, all, nullptr, 1500},
        {"unknown dragged kind", EMagnetKind::Transient, 50, 0, true, 43294, all, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        Wave::Preferences().useWaveUserMagnets = c.useMagnets;
        Wave::Preferences().magnetFlags = c.preferenceKinds;
        const std::optional<TMagnetMatch> match =
            magnets.findBest(TMagnetQuery{c.dragged, c.x}, c.excluded, c.laneChannel, c.allowed);
        if (c.expected) {
            ASSERT_TRUE(match.has_value()) << c.what;
            EXPECT_EQ(match->magnet.position, *c.expected) << c.what;
            EXPECT_EQ(match->query, 0) << c.what;
        } else {
            EXPECT_FALSE(match.has_value()) << c.what << ": " << (match ? match->magnet.position : 0);
        }
    }
}

TEST_F(WaveMagnetsTest, TheLaneChannelDoesNotOutweighDistance)
{
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    // A marker right under the pointer and the left selection edge (x 20)
    // three pixels off, the pointer over a lane of an edit channel or not.
    magnets.addMagnet(EMagnetKind::Marker, 1170, QRect(17, 20, 1, 200), nullptr);
    const TMagnetKinds all = TMagnetKinds::fromInt(-1);
    for (const int32_t lane : {-1, 0, 1, 7}) {
        const std::optional<TMagnetMatch> match =
            magnets.findBest(TMagnetQuery{EMagnetKind::Marker, 17}, nullptr, lane, all);
        ASSERT_TRUE(match) << lane;
        EXPECT_EQ(match->magnet.kind, EMagnetKind::Marker) << lane;
        EXPECT_EQ(match->distance, 0) << lane;
        EXPECT_TRUE(match->channelMatched) << lane;
    }
}

TEST_F(WaveMagnetsTest, OfTwoQueriesTheCloserWinsAndAFullTieGoesToTheSecond)
{
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    magnets.addMagnet(EMagnetKind::Marker, 1400, QRect(40, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Marker, 1900, QRect(90, 20, 1, 200), nullptr);
    const TMagnetKinds all = TMagnetKinds::fromInt(-1);
    struct Case
    {
        int32_t firstX;
        int32_t secondX;
        int64_t expected;
        int32_t query;
    };
    const Case cases[] = {
        {41, 93, 1400, 0}, // the first is closer
        {43, 91, 1900, 1}, // the second is closer
        {42, 92, 1900, 1}, // full tie
        {41, 300, 1400, 0}, // only the first finds one
        {300, 91, 1900, 1}, // only the second finds one
    };
    for (const Case& c : cases) {
        const TMagnetQuery left{EMagnetKind::LeftSelectionEdge, c.firstX};
        const TMagnetQuery right{EMagnetKind::RightSelectionEdge, c.secondX};
        const std::optional<TMagnetMatch> match = magnets.findBest(left, right, nullptr, 0, all);
        ASSERT_TRUE(match) << c.firstX << " " << c.secondX;
        EXPECT_EQ(match->magnet.position, c.expected) << c.firstX << " " << c.secondX;
        EXPECT_EQ(match->query, c.query) << c.firstX << " " << c.secondX;
    }
}

// Where each kind sits in layOutEveryKind.
struct WaveMagnetsKindPlace
{
    EMagnetKind kind;
    int32_t x;
};
constexpr WaveMagnetsKindPlace kWaveMagnetsPlaces[] = {
    {EMagnetKind::FileStart, 0},
    {EMagnetKind::TimeRulerMark, 30},
    {EMagnetKind::Marker, 50},
    {EMagnetKind::SecondMarker, 70},
    {EMagnetKind::EditIndicator, 90},
    {EMagnetKind::LeftSelectionEdge, 120},
    {EMagnetKind::Cursor, 150},
    {EMagnetKind::RightSelectionEdge, 180},
    {EMagnetKind::Transient, 210},
    {EMagnetKind::Release, 230},
    {EMagnetKind::FileEnd, 250},
};

TEST_F(WaveMagnetsTest, EveryKindCatchesWithinFourPixels)
{
    layOutEveryKind();
    struct Case
    {
        EMagnetKind kind;
        EMagnetKind dragged; // one that the kind attracts
    };
    const Case cases[] = {
        {EMagnetKind::FileStart, EMagnetKind::Cursor},
        {EMagnetKind::TimeRulerMark, EMagnetKind::RightSelectionEdge},
        {EMagnetKind::Marker, EMagnetKind::Cursor},
        {EMagnetKind::SecondMarker, EMagnetKind::Drop},
        {EMagnetKind::EditIndicator, EMagnetKind::Marker},
        {EMagnetKind::LeftSelectionEdge, EMagnetKind::Cursor},
        {EMagnetKind::Cursor, EMagnetKind::Marker},
        {EMagnetKind::RightSelectionEdge, EMagnetKind::Marker},
        {EMagnetKind::Transient, EMagnetKind::LeftSelectionEdge},
        {EMagnetKind::Release, EMagnetKind::RightSelectionEdge},
        {EMagnetKind::FileEnd, EMagnetKind::LeftSelectionEdge},
    };
    for (const Case& c : cases) {
        int32_t x = 0;
        for (const WaveMagnetsKindPlace& place : kWaveMagnetsPlaces)
            if (place.kind == c.kind)
                x = place.x;
        for (const int32_t offset : {-5, -4, -1, 0, 3, 4, 5}) {
            const std::optional<TMagnetMatch> match =
                magnets.findBest(TMagnetQuery{c.dragged, x + offset}, nullptr, 0, TMagnetKinds::fromInt(-1));
            if (std::abs(offset) <= TWaveMagnetArray::kCatchDistance) {
                ASSERT_TRUE(match) << MagnetKindName(c.kind).toStdString() << " " << offset;
                EXPECT_EQ(match->magnet.kind, c.kind) << offset;
                EXPECT_EQ(match->distance, std::abs(offset)) << offset;
                EXPECT_EQ(match->magnet.x1, x);
                EXPECT_EQ(magnets.records()[size_t(match->record)], match->magnet);
            } else {
                EXPECT_FALSE(match) << int32_t(c.kind) << " " << offset;
            }
        }
    }
}

TEST_F(WaveMagnetsTest, DraggedKindDecidesWhatAttracts)
{
    layOutEveryKind();
    struct Case
    {
        EMagnetKind dragged;
        int32_t attracting;
    };
    const Case cases[] = {
        {EMagnetKind::Marker, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x100 | 0x800 | 0x2000 | 0x8000 | 0x10000},
        {EMagnetKind::RightSelectionEdge, 0x1 | 0x2 | 0x800 | 0x2000 | 0x8000 | 0x10000},
        {EMagnetKind::LeftSelectionEdge, 0x1 | 0x2 | 0x100 | 0x800 | 0x2000 | 0x8000 | 0x10000},
        {EMagnetKind::Cursor, 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x800 | 0x2000 | 0x8000 | 0x10000},
        {EMagnetKind::Drop, ~0x1000},
        {EMagnetKind::Transient, 0},
        {EMagnetKind::SecondMarker, 0},
        {EMagnetKind{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MagnetTargetsOfDraggedKind(c.dragged), TMagnetKinds::fromInt(c.attracting)) << int32_t(c.dragged);
        for (const WaveMagnetsKindPlace& place : kWaveMagnetsPlaces) {
            const std::optional<TMagnetMatch> match =
                magnets.findBest(TMagnetQuery{c.dragged, place.x}, nullptr, 0, TMagnetKinds::fromInt(-1));
            if ((c.attracting & int32_t(place.kind)) != 0) {
                ASSERT_TRUE(match) << int32_t(c.dragged) << " to " << int32_t(place.kind);
                EXPECT_EQ(match->magnet.kind, place.kind);
            } else {
                EXPECT_FALSE(match) << int32_t(c.dragged) << " to " << int32_t(place.kind);
            }
        }
    }
}

TEST_F(WaveMagnetsTest, PreferenceSwitchesAndCallerMask)
{
    layOutEveryKind();
    const TMagnetKinds all = TMagnetKinds::fromInt(-1);
    constexpr int32_t kDefault = 43294;
    struct Case
    {
        const char* what;
        bool useMagnets;
        int32_t switches;
        TMagnetKinds allowed;
        EMagnetKind dragged;
        int32_t x;
        std::optional<EMagnetKind> expected;
    };
    const Case cases[] = {
        {"snapping off", false, -1, all, EMagnetKind::Cursor, 50, std::nullopt},
        {"snapping off, right on the file end", false, -1, all, EMagnetKind::Marker, 250, std::nullopt},
        {"default: markers", true, kDefault, all, EMagnetKind::Cursor, 50, EMagnetKind::Marker},
        {"default: edit indicators", true, kDefault, all, EMagnetKind::Cursor, 90, EMagnetKind::EditIndicator},
        {"default: audio starts", true, kDefault, all, EMagnetKind::Cursor, 210, EMagnetKind::Transient},
        {"default: file start", true, kDefault, all, EMagnetKind::Cursor, 0, EMagnetKind::FileStart},
        {"default: no ruler marks", true, kDefault, all, EMagnetKind::Cursor, 30, std::nullopt},
        {"default: no audio ends", true, kDefault, all, EMagnetKind::Cursor, 230, std::nullopt},
        {"default: no second markers", true, kDefault, all, EMagnetKind::Drop, 70, std::nullopt},
        {"second markers switched on", true, 0x200, all, EMagnetKind::Drop, 70, EMagnetKind::SecondMarker},
        {"cursor switched off", true, kDefault & ~0x10, all, EMagnetKind::Marker, 150, std::nullopt},
        {"only the edges", true, 0xC, all, EMagnetKind::Cursor, 120, EMagnetKind::LeftSelectionEdge},
        {"only the edges: no marker", true, 0xC, all, EMagnetKind::Cursor, 50, std::nullopt},
        {"caller leaves the end out", true, -1, ~TMagnetKinds(EMagnetKind::FileEnd), EMagnetKind::Marker, 250,
         std::nullopt},
        {"caller allows only the end", true, -1, EMagnetKind::FileEnd, EMagnetKind::Marker, 250,
         EMagnetKind::FileEnd},
        {"caller allows, switches do not", true, kDefault & ~0x800, EMagnetKind::FileEnd, EMagnetKind::Marker, 250,
         std::nullopt},
        {"no switches", true, 0, all, EMagnetKind::Marker, 150, std::nullopt},
    };
    for (const Case& c : cases) {
        Wave::Preferences().useWaveUserMagnets = c.useMagnets;
        Wave::Preferences().magnetFlags = c.switches;
        const std::optional<TMagnetMatch> match =
            magnets.findBest(TMagnetQuery{c.dragged, c.x}, nullptr, 0, c.allowed);
        if (c.expected) {
            ASSERT_TRUE(match) << c.what;
            EXPECT_EQ(match->magnet.kind, *c.expected) << c.what;
        } else {
            EXPECT_FALSE(match) << c.what;
        }
    }
}

TEST_F(WaveMagnetsTest, NearestThenHighestKindThenRecordOrder)
{
    // Nothing fixed on screen: no cursor, no selection, neither file edge.
    TWaveMagnetView view = WaveMagnetsTestView();
    view.lastVisible = 1999;
    view.cursor = -1;
    view.selectionLast = view.selectionFirst - 1;
    struct Added
    {
        EMagnetKind kind;
        int32_t x;
        int32_t count = 1;
    };
    struct Case
    {
        const char* what;
        std::vector<Added> added;
        int32_t expected; // index among the added records; -1: none
    };
    const Case cases[] = {
        {"one pixel beats three, lower kind", {{EMagnetKind::FileEnd, 97}, {EMagnetKind::Marker, 101}}, 1},
        {"one pixel beats three, higher kind", {{EMagnetKind::Marker, 103}, {EMagnetKind::FileEnd, 99}}, 1},
        {"equal distance: the higher kind", {{EMagnetKind::Marker, 98}, {EMagnetKind::FileEnd, 102}}, 1},
        {"equal distance: higher kind first", {{EMagnetKind::Transient, 102}, {EMagnetKind::Marker, 98}}, 0},
        {"equal distance and kind: the earlier", {{EMagnetKind::Marker, 102}, {EMagnetKind::Marker, 98}}, 0},
        {"41 within reach: the last is not seen", {{EMagnetKind::Marker, 104, 40}, {EMagnetKind::Transient, 100}},
         0},
        {"40 within reach: all seen", {{EMagnetKind::Marker, 104, 39}, {EMagnetKind::Transient, 100}}, 39},
        {"out of reach ones do not count", {{EMagnetKind::Marker, 105, 60}, {EMagnetKind::Transient, 100}}, 60},
        {"all out of reach", {{EMagnetKind::Marker, 95}, {EMagnetKind::Marker, 105}}, -1},
    };
    for (const Case& c : cases) {
        magnets = TWaveMagnetArray();
        magnets.setView(view);
        magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
        for (const Added& added : c.added)
            for (int32_t i = 0; i < added.count; ++i)
                magnets.addMagnet(added.kind, 1000 + int64_t(added.x) * 10, QRect(added.x, 20, 1, 200), nullptr);
        const std::optional<TMagnetMatch> match =
            magnets.findBest(TMagnetQuery{EMagnetKind::Cursor, 100}, nullptr, 0, TMagnetKinds::fromInt(-1));
        if (c.expected < 0) {
            EXPECT_FALSE(match) << c.what;
            continue;
        }
        ASSERT_TRUE(match) << c.what;
        EXPECT_EQ(match->record, TWaveMagnetArray::kFixedCount + c.expected) << c.what;
    }
}

TEST_F(WaveMagnetsTest, OwnerLeftOutOthersAndOwnerlessKept)
{
    layOutEveryKind();
    int dragged = 0;
    int other = 0;
    magnets.addMagnet(EMagnetKind::Marker, 1000, QRect(100, 20, 1, 200), &dragged);
    magnets.addMagnet(EMagnetKind::Marker, 1020, QRect(102, 20, 1, 200), &other);
    magnets.addMagnet(EMagnetKind::Marker, 1040, QRect(104, 20, 1, 200), nullptr);
    struct Case
    {
        const void* excluded;
        int32_t x;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {nullptr, 100, 1000}, {&dragged, 100, 1020}, {&other, 102, 1000}, {&dragged, 97, std::nullopt},
        {&other, 104, 1040}, // an ownerless record always qualifies
        {&dragged, 150, 1500}, // fixed records have no owner
    };
    for (const Case& c : cases) {
        const std::optional<TMagnetMatch> match =
            magnets.findBest(TMagnetQuery{EMagnetKind::Marker, c.x}, c.excluded, 0, TMagnetKinds::fromInt(-1));
        if (c.expected) {
            ASSERT_TRUE(match) << c.x;
            EXPECT_EQ(match->magnet.position, *c.expected) << c.x;
        } else {
            EXPECT_FALSE(match) << c.x;
        }
    }
}

TEST_F(WaveMagnetsTest, FixedRecordPixelsZoomedIn)
{
    // Four pixels per frame from x 10: frame 1000 spans x 10 to 13.
    TWaveMagnetView view;
    view.firstVisible = 1000;
    view.lastVisible = 1049;
    view.zoom = TTimelineZoom::pixelsPerSample(4.0);
    view.area = QRect(10, 20, 200, 100);
    view.length = 1030;
    view.cursor = 1010;
    view.selectionFirst = 1012;
    view.selectionLast = 1019;
    magnets.setView(view);
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    struct Case
    {
        EMagnetKind kind;
        int64_t position;
        int32_t x;
    };
    const Case cases[] = {
        {EMagnetKind::FileStart, -1, 0},
        {EMagnetKind::Cursor, 1010, 50},
        {EMagnetKind::LeftSelectionEdge, 1012, 58},
        {EMagnetKind::RightSelectionEdge, 1020, 90},
        // The end sits on the last pixel of its position.
        {EMagnetKind::FileEnd, 1030, 133},
    };
    for (const Case& c : cases) {
        const TWaveMagnet& record = fixed(c.kind);
        EXPECT_EQ(record.position, c.position) << int32_t(c.kind);
        if (c.position < 0)
            continue;
        EXPECT_EQ(record.x1, c.x) << int32_t(c.kind);
        EXPECT_EQ(record.x2, c.x + 1) << int32_t(c.kind);
        EXPECT_EQ(record.y1, 20);
        EXPECT_EQ(record.y2, 120);
        EXPECT_EQ(record.channel, -1);
        EXPECT_EQ(record.owner, nullptr);
    }
}

TEST_F(WaveMagnetsTest, InvisibleSelectionEdgeAttractsNothing)
{
    TWaveMagnetView view = WaveMagnetsTestView();
    view.selectionFirst = 900; // left of the view, whose frame 1000 is at x 0
    view.cursor = -1;
    magnets.setView(view);
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    Wave::Preferences().magnetFlags = -1;
    for (const int32_t x : {-10, -6, 0, 3}) {
        EXPECT_FALSE(magnets.findBest(TMagnetQuery{EMagnetKind::Marker, x}, nullptr, 0, TMagnetKinds::fromInt(-1)))
            << x;
    }
    // The right edge at frame 1800 (x 80) still attracts.
    const std::optional<TMagnetMatch> match =
        magnets.findBest(TMagnetQuery{EMagnetKind::Marker, 80}, nullptr, 0, TMagnetKinds::fromInt(-1));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->magnet.kind, EMagnetKind::RightSelectionEdge);
}

TEST_F(WaveMagnetsTest, FindMagnetChoosesBetweenTwoSides)
{
    magnets.refreshMagnets(TMagnetKinds::fromInt(-1), false, nullptr);
    // Fixed: left edge x 20, cursor 50, right edge 80, end 150.
    magnets.addMagnet(EMagnetKind::Marker, 1300, QRect(30, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Transient, 1900, QRect(90, 20, 1, 200), nullptr);
    magnets.addMagnet(EMagnetKind::Marker, 2100, QRect(110, 20, 1, 200), nullptr);
    const EMagnetKind left = EMagnetKind::LeftSelectionEdge;
    const EMagnetKind right = EMagnetKind::RightSelectionEdge;
    const EMagnetKind none{};
    struct Case
    {
        const char* what;
        EMagnetKind kindA;
        int32_t xA;
        EMagnetKind kindB;
        int32_t xB;
        int64_t expected; // -1: nothing
        bool sideB;
    };
    const Case cases[] = {
        {"A nearer", left, 31, right, 92, 1300, false},
        {"B nearer", left, 33, right, 91, 1900, true},
        {"equal distance, B higher kind", left, 32, right, 92, 1900, true},
        {"equal distance, A higher kind", left, 92, right, 32, 1900, false},
        {"equal distance and kind", left, 30, right, 110, 2100, true},
        {"only A finds one", left, 30, right, 300, 1300, false},
        {"only B finds one", left, 300, right, 110, 2100, true},
        {"A of kind 0 is not searched", none, 30, right, 112, 2100, true},
        {"B of kind 0 is not searched", left, 31, none, 110, 1300, false},
        {"neither finds one", left, 300, right, 300, -1, false},
        {"both of kind 0", none, 30, none, 110, -1, false},
    };
    for (const Case& c : cases) {
        bool sideB = !c.sideB;
        const TWaveMagnet* magnet =
            FindMagnet(magnets, c.kindA, c.xA, c.kindB, c.xB, nullptr, -1, TMagnetKinds::fromInt(-1), &sideB);
        if (c.expected < 0) {
            EXPECT_EQ(magnet, nullptr) << c.what;
        } else {
            ASSERT_NE(magnet, nullptr) << c.what;
            EXPECT_EQ(magnet->position, c.expected) << c.what;
            // The answer is the array's own record.
            EXPECT_GE(magnet, magnets.records().data()) << c.what;
            EXPECT_LT(magnet, magnets.records().data() + magnets.records().size()) << c.what;
        }
        EXPECT_EQ(sideB, c.sideB) << c.what;
    }
}

} // namespace
