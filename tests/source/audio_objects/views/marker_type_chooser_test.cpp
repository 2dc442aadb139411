#include "source/audio_objects/views/marker_type_chooser.h"

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"
#include "source/audio_objects/audio_region.h"
#include "tests/source/audio_objects/views/marker_ui_test_object.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct TChooserEntry
{
    QString label;
    int data;
    bool operator==(const TChooserEntry&) const = default;
};

std::vector<TChooserEntry> ChooserEntries(const QComboBox& combo)
{
    std::vector<TChooserEntry> entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.push_back({combo.itemText(i), combo.itemData(i).toInt()});
    return entries;
}

void PrintTo(const TChooserEntry& entry, std::ostream* out)
{
    *out << '"' << entry.label.toStdString() << "\" " << entry.data;
}

// Acts on the popup menu once it is up.
void OnChooserPopup(std::function<void(QMenu&)> act)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*menu);
    });
    timer->start();
}

QAction* ChooserMenuEntry(QMenu& menu, int type)
{
    for (QAction* action : menu.actions())
        if (action->property("_cm_MarkerType").isValid() && action->property("_cm_MarkerType").toInt() == type)
            return action;
    return nullptr;
}

} // namespace

TEST(MarkerTypeChooser, FillsTheEntriesOfEachOptionInOrder)
{
    using O = EMarkerTypeComboOption;
    struct TCase
    {
        const char* name;
        uint32_t mask;
        TMarkerTypeComboOptions options;
        std::vector<TChooserEntry> expected;
    };
    const TChooserEntry generic{"Generic Marker", 0};
    const std::vector<TCase> cases = {
        {"every type, separate", uint32_t(-1), O::SeparateStartEnd,
         {generic, {"Loop Start", 6}, {"Loop End", 7}, {"Region Start", 11}, {"Region End", 12}}},
        {"nothing and all first", uint32_t(-1), O::Nothing | O::AllTypes | O::SeparateStartEnd,
         {{"Nothing", -1},
          {"All Marker Types", -2},
          generic,
          {"Loop Start", 6},
          {"Loop End", 7},
          {"Region Start", 11},
          {"Region End", 12}}},
        {"families", uint32_t(-1), {}, {generic, {"Loop Markers (Start/End)", 6}, {"Region Markers (Start/End)", 11}}},
        {"families, short labels", uint32_t(-1), O::ShortFamilyLabels, {generic, {"Loops", 6}, {"Regions", 11}}},
        {"families with the splice", uint32_t(-1), O::TitleSplice,
         {generic, {"Title Splice", 4}, {"Loop Markers (Start/End)", 6}, {"Region Markers (Start/End)", 11}}},
        {"titles are never offered", 0x3C, O::SeparateStartEnd, {}},
        {"titles in family mode", 0x3C, O::ShortFamilyLabels, {}},
        {"splice option needs the family mode", uint32_t(-1), O::TitleSplice | O::SeparateStartEnd,
         {generic, {"Loop Start", 6}, {"Loop End", 7}, {"Region Start", 11}, {"Region End", 12}}},
        {"the mask is cut, not widened", MarkerTypeBit(kMarkerLoopEnd) | MarkerTypeBit(kMarkerErrorStart),
         O::SeparateStartEnd, {{"Loop End", 7}}},
        {"no types, only the extra entries", 0, O::Nothing | O::AllTypes, {{"Nothing", -1}, {"All Marker Types", -2}}},
    };
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    for (const TCase& test : cases) {
        fillMarkerTypeCombo(&combo, test.mask, false, test.options);
        EXPECT_EQ(ChooserEntries(combo), test.expected) << test.name;
    }
}

TEST(MarkerTypeChooser, TypeEntriesCarryIconsAndFillingEmitsNothing)
{
    QComboBox combo;
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    fillMarkerTypeCombo(&combo, uint32_t(-1), false, EMarkerTypeComboOption::Nothing);
    EXPECT_EQ(changes.count(), 0);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_TRUE(combo.itemIcon(0).isNull());
    for (int i = 1; i < combo.count(); ++i)
        EXPECT_FALSE(combo.itemIcon(i).isNull()) << combo.itemText(i).toStdString();
}

TEST(MarkerTypeChooser, MenuOffersDeleteGenericLoopsAndRegions)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    BuildMarkerTypeMenu(menu);
    std::vector<int> types;
    bool lastWasSeparator = false;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator() && action->text().isEmpty()) {
            EXPECT_FALSE(lastWasSeparator);
            lastWasSeparator = true;
            continue;
        }
        lastWasSeparator = false;
        if (action->property("_cm_MarkerType").isValid())
            types.push_back(action->property("_cm_MarkerType").toInt());
    }
    EXPECT_EQ(types, (std::vector<int>{kMarkerTypeMenuDelete, 0, 6, 7, 11, 12}));
    EXPECT_EQ(ChooserMenuEntry(menu, 6)->text(), MarkerTypeName(6));
}

TEST(MarkerTypeChooser, MenuReturnsTheChoiceOrMinusOneWhenClosed)
{
    OnChooserPopup([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    EXPECT_EQ(showMarkerTypeMenu(nullptr, QPoint(50, 50)), -1);

    for (const int type : {kMarkerTypeMenuDelete, int(kMarkerRegionEnd)}) {
        // The same menu does not pop up again right after it closed.
        QTest::qWait(150);
        OnChooserPopup([type](QMenu& menu) {
            QAction* entry = ChooserMenuEntry(menu, type);
            ASSERT_NE(entry, nullptr);
            menu.setActiveAction(entry);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        EXPECT_EQ(showMarkerTypeMenu(nullptr, QPoint(50, 50)), type);
    }
}

class MarkerRegionCombo : public ::testing::Test
{
protected:
    MarkerRegionCombo()
    {
        format.kind = TTimeFormat::k_samples;
        object.addTestMarker(100, kMarkerRegionStart, QStringLiteral("Verse"));
        object.addTestMarker(200, kMarkerRegionEnd, QString());
        object.addTestMarker(300, kMarkerRegionStart, QStringLiteral("Chorus"));
        object.addTestMarker(400, kMarkerRegionEnd, QString());
        object.addTestMarker(500, kMarkerLoopStart, QStringLiteral("Loop"));
        object.addTestMarker(600, kMarkerLoopEnd, QString());
    }

    static constexpr uint32_t kRegionsAndLoops = (1u << kMarkerRegionStart) | (1u << kMarkerLoopStart);
    TMarkerUiTestObject object;
    TTimeFormat format;
    QComboBox combo;
};

TEST_F(MarkerRegionCombo, ListsTheRegionsWithTheirRangeAndType)
{
    QList<TAudioRegion> regions;
    EXPECT_EQ(fillRegionCombo(&combo, &object, format, kRegionsAndLoops, {0, -1}, &regions), -1);
    ASSERT_EQ(combo.count(), 3);
    ASSERT_EQ(regions.size(), 3);
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_TRUE(combo.itemText(i).startsWith(regions[i].name + QStringLiteral(" > "))) << i;
        EXPECT_EQ(ParseMarkerRegionRangeText(combo.itemData(i).toString()), regions[i].range.range()) << i;
        EXPECT_EQ(combo.itemData(i, Qt::UserRole + 1).toInt(), regions[i].kind) << i;
        EXPECT_FALSE(combo.itemIcon(i).isNull()) << i;
    }
    EXPECT_TRUE(combo.itemText(0).startsWith(QStringLiteral("Verse > ")));
    EXPECT_EQ(combo.itemData(2, Qt::UserRole + 1).toInt(), kMarkerLoopStart);
}

TEST_F(MarkerRegionCombo, SelectsThePreferredRangeElseTheSelection)
{
    fillRegionCombo(&combo, &object, format, kRegionsAndLoops, {0, -1}, nullptr);
    const TAudioRange::TRange chorus = *ParseMarkerRegionRangeText(combo.itemData(1).toString());
    const TAudioRange::TRange loop = *ParseMarkerRegionRangeText(combo.itemData(2).toString());

    object.select(chorus.first, chorus.second);
    EXPECT_EQ(fillRegionCombo(&combo, &object, format, kRegionsAndLoops, {0, -1}, nullptr), 1);
    EXPECT_EQ(fillRegionCombo(&combo, &object, format, kRegionsAndLoops, loop, nullptr), 2);
    // A valid preferred range that matches nothing selects nothing.
    EXPECT_EQ(fillRegionCombo(&combo, &object, format, kRegionsAndLoops, {1, 2}, nullptr), -1);
    object.select(0, -1);
    EXPECT_EQ(fillRegionCombo(&combo, &object, format, kRegionsAndLoops, {0, -1}, nullptr), -1);
}

TEST_F(MarkerRegionCombo, WithoutObjectOrMarkersTheComboStays)
{
    combo.addItem(QStringLiteral("kept"));
    EXPECT_EQ(fillRegionCombo(&combo, nullptr, format, kRegionsAndLoops, {0, -1}, nullptr), -1);
    TMarkerUiTestObject empty;
    QList<TAudioRegion> regions;
    EXPECT_EQ(fillRegionCombo(&combo, &empty, format, kRegionsAndLoops, {0, -1}, &regions), -1);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("kept"));
    EXPECT_TRUE(regions.isEmpty());
}

TEST(MarkerRegionRangeText, RoundTripsAndRefusesOtherText)
{
    for (const TAudioRange::TRange& range : {TAudioRange::TRange{0, 0}, TAudioRange::TRange{-5, 12},
                                            TAudioRange::TRange{1, int64_t(1) << 40}})
        EXPECT_EQ(ParseMarkerRegionRangeText(MarkerRegionRangeText(range)), range);
    for (const char* text : {"", ":", "12", "a:b", "1:", ":2", "1:2:3"})
        EXPECT_FALSE(ParseMarkerRegionRangeText(QString::fromLatin1(text))) << text;
}

class MarkerRibbonNames : public ::testing::Test
{
protected:
    void TearDown() override { SetRibbonMarkerNameFieldsQuery(nullptr); }

    static std::optional<TRibbonMarkerNameFields> separate(int32_t kind)
    {
        lastKind = kind;
        return TRibbonMarkerNameFields{QStringLiteral("Start"), QStringLiteral("End"), true};
    }
    static std::optional<TRibbonMarkerNameFields> joined(int32_t kind)
    {
        lastKind = kind;
        return TRibbonMarkerNameFields{QStringLiteral("Start"), QStringLiteral("End"), false};
    }
    static inline int32_t lastKind = 0;
};

TEST_F(MarkerRibbonNames, EndTypesTakeTheEndFieldOnlyWithTheSeparateBox)
{
    struct TCase
    {
        TRibbonMarkerNameFieldsQuery query;
        int32_t type;
        const char* start;
        const char* end;
    };
    const TCase cases[] = {
        {&separate, kMarkerRegionStart, "Start", "End"},
        {&separate, kMarkerRegionEnd, "End", "End"},
        {&separate, kMarkerTitleEnd, "End", "End"},
        {&separate, kMarkerGeneric, "Start", "End"},
        {&joined, kMarkerRegionStart, "Start", "Start"},
        {&joined, kMarkerLoopEnd, "Start", "Start"},
    };
    TMarkerUiTestObject object;
    for (const TCase& test : cases) {
        SetRibbonMarkerNameFieldsQuery(test.query);
        const TMarkerNamePair names = markerNamePair(object, test.type);
        EXPECT_EQ(names.startName, QLatin1String(test.start)) << test.type;
        EXPECT_EQ(names.endName, QLatin1String(test.end)) << test.type;
    }
    EXPECT_EQ(lastKind, 1);
    object.type = EDocumentType::AudioMontage;
    markerNamePair(object, kMarkerGeneric);
    EXPECT_EQ(lastKind, 2);

    SetRibbonMarkerNameFieldsQuery(nullptr);
    EXPECT_TRUE(markerNamePair(object, kMarkerRegionStart).startName.isEmpty());
}

TEST_F(MarkerRibbonNames, PairGoesAroundTheSelectionWithTheRibbonNames)
{
    SetRibbonMarkerNameFieldsQuery(&separate);
    TMarkerUiTestObject object;
    EXPECT_FALSE(insertMarkerPairFromRibbon(object, kMarkerLoopStart));
    EXPECT_TRUE(object.rawMarkers()->isEmpty());

    object.select(1000, 1999);
    EXPECT_FALSE(insertMarkerPairFromRibbon(object, kMarkerGeneric));
    ASSERT_TRUE(insertMarkerPairFromRibbon(object, kMarkerLoopStart));
    const TMarkerSequence& markers = *object.rawMarkers();
    ASSERT_EQ(markers.count(), 2);
    EXPECT_EQ(markers.at(0).type(), kMarkerLoopStart);
    EXPECT_EQ(markers.at(0).position(), 1000);
    EXPECT_EQ(markers.at(0).name(), QStringLiteral("Start"));
    EXPECT_EQ(markers.at(1).type(), kMarkerLoopEnd);
    EXPECT_EQ(markers.at(1).position(), 2000);
    EXPECT_EQ(markers.at(1).name(), QStringLiteral("End"));
}
