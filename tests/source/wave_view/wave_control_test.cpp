#include "source/wave_view/wave_control.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/waveform_image_format.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "lib.qtx/source/widgets/scroll_bar.h"
#include "tests/support/pump_until.h"
#include "tests/support/setting_groups.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Half-float codes of peak values (full scale 2048).
constexpr uint16_t kWaveControlHalf1024 = 0x6400;
constexpr uint16_t kWaveControlHalfMinus512 = 0xE000;
constexpr uint16_t kWaveControlHalfMinus2048 = 0xE800;
constexpr uint16_t kWaveControlHalfMinus1024 = 0xE400;
constexpr uint16_t kWaveControlHalf512 = 0x6000;

QStringList WaveControlLayoutNames(const QLayout* layout)
{
    QStringList names;
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            names << item->widget()->objectName();
        else if (item->layout())
            names << item->layout()->objectName();
    }
    return names;
}

// The settings the controls share, put back after each test.
class WaveControlSettingsGuard
{
public:
    WaveControlSettingsGuard()
        : m_settings(WaveControlSettings())
        , m_hooks(WaveControlHooks())
        , m_preferences(Wave::Preferences())
    {
    }
    ~WaveControlSettingsGuard()
    {
        WaveControlSettings() = m_settings;
        WaveControlHooks() = m_hooks;
        Wave::Preferences() = m_preferences;
    }

private:
    TWaveControlSettings m_settings;
    TWaveControlHooks m_hooks;
    Wave::TPreferences m_preferences;
};

TEST(WaveControlForm, WidgetTreeHasItsNamesInOrder)
{
    const WaveControlSettingsGuard guard;
    TWaveControl control(nullptr, false);
    EXPECT_EQ(control.objectName(), QStringLiteral("WaveControl"));
    EXPECT_EQ(control.size(), QSize(968, 530));

    auto* top = control.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
    auto* column = control.findChild<QVBoxLayout*>(QStringLiteral("vboxLayout"));
    auto* bottom = control.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout1"));
    ASSERT_TRUE(top && column && bottom);
    EXPECT_EQ(top->spacing(), 0);
    EXPECT_EQ(column->spacing(), 1);
    EXPECT_EQ(bottom->spacing(), 1);
    EXPECT_EQ(WaveControlLayoutNames(top),
              (QStringList{"m_levelRuler", "m_scene", "vboxLayout"}));
    EXPECT_EQ(WaveControlLayoutNames(column),
              (QStringList{"m_vertScrollBar", "m_buttonAutoVertZoom", "m_vertZoomWheel"}));
    EXPECT_EQ(WaveControlLayoutNames(bottom),
              (QStringList{"m_midSide", "m_sceneSwitches", "m_opacityWheel", "m_viewSettings", "m_sync",
                           "m_viewEditMarks", "m_horzScrollBar", "m_navigationSyncButton", "m_horzZoomControl"}));

    auto* ruler = control.findChild<TWaveLevelRuler*>(QStringLiteral("m_levelRuler"));
    ASSERT_TRUE(ruler);
    EXPECT_EQ(ruler->minimumSize(), QSize(32, 16));
    EXPECT_EQ(control.findChild<TWaveScene*>(QStringLiteral("m_scene")), control.scene());
    auto* verticalBar = control.findChild<TScrollBar*>(QStringLiteral("m_vertScrollBar"));
    auto* horizontalBar = control.findChild<TScrollBar*>(QStringLiteral("m_horzScrollBar"));
    ASSERT_TRUE(verticalBar && horizontalBar);
    EXPECT_EQ(verticalBar->orientation(), Qt::Vertical);
    EXPECT_EQ(horizontalBar->orientation(), Qt::Horizontal);
    EXPECT_EQ(verticalBar->whatsThis(),
              QStringLiteral("Move the waveform up and down.\n\nDouble-click to set the centered position."));

    auto* verticalWheel = control.findChild<QtThumbWheel*>(QStringLiteral("m_vertZoomWheel"));
    ASSERT_TRUE(verticalWheel);
    EXPECT_EQ(verticalWheel->orientation(), Qt::Vertical);
    EXPECT_EQ(verticalWheel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(verticalWheel->minimumSize(), QSize(0, 30));
    EXPECT_EQ(verticalWheel->maximumSize(), QSize(30, 72));
    for (const char* name : {"m_opacityWheel", "m_horzZoomControl"}) {
        auto* wheel = control.findChild<QtThumbWheel*>(QLatin1String(name));
        ASSERT_TRUE(wheel) << name;
        EXPECT_EQ(wheel->orientation(), Qt::Horizontal) << name;
        EXPECT_EQ(wheel->focusPolicy(), Qt::NoFocus) << name;
    }

    struct Button
    {
        const char* name;
        bool checkable;
        bool hidden;
    };
    const Button buttons[] = {
        {"m_buttonAutoVertZoom", true, true}, {"m_midSide", true, false},     {"m_viewSettings", false, false},
        {"m_sync", true, false},              {"m_viewEditMarks", true, true}, {"m_navigationSyncButton", true, false},
    };
    for (const Button& b : buttons) {
        auto* button = control.findChild<QToolButton*>(QLatin1String(b.name));
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->isCheckable(), b.checkable) << b.name;
        EXPECT_EQ(button->isHidden(), b.hidden) << b.name;
        EXPECT_EQ(button->iconSize(), QSize(12, 12)) << b.name;
        EXPECT_TRUE(button->autoRaise()) << b.name;
    }

    // One tab per display mode, in the table's order, the type as data.
    const QTabBar* tabs = control.displayTabs();
    ASSERT_EQ(tabs->count(), 3);
    const int32_t types[] = {kWaveformDisplay, kRainbowDisplay, kSpectrogramDisplay};
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(tabs->tabText(tab), WaveDisplayModes()[tab].name);
        EXPECT_EQ(tabs->tabData(tab).toInt(), types[tab]);
        EXPECT_EQ(WaveTabIndex(types[tab]), tab);
    }
}

TEST(WaveControlForm, VerticalZoomMapsReachTheirEnds)
{
    const WaveControlSettingsGuard guard;
    TWaveControl control(nullptr, false);
    struct Case
    {
        int32_t displayType;
        double lower;
        double upper;
    };
    const Case cases[] = {
        {kWaveformDisplay, 1.0, 1048576.0},
        {kRainbowDisplay, 1.0, 1048576.0},
        {kSpectrogramDisplay, 1.0, 100.0},
        {kWaveletDisplay, 1.0, 100.0},
    };
    for (const Case& c : cases) {
        control.scene()->setDisplayType(c.displayType);
        const IMathMap& map = control.verticalZoomMap();
        const int32_t last = map.positionCount() - 1;
        EXPECT_DOUBLE_EQ(map.positionToValue(0, false), c.lower) << c.displayType;
        EXPECT_DOUBLE_EQ(map.positionToValue(last, false), c.upper) << c.displayType;
        // Out of the wheel's range the ends hold.
        EXPECT_DOUBLE_EQ(map.positionToValue(-5, false), c.lower) << c.displayType;
        EXPECT_DOUBLE_EQ(map.positionToValue(last + 5, false), c.upper) << c.displayType;
    }
    control.scene()->setDisplayType(kSpectrogramDisplay);
    EXPECT_EQ(control.verticalZoomMap().positionCount(), 1000);
}

TEST(WaveControlSettingsArchive, GroupsAreRegisteredAsSectionsOfTheSettingsFile)
{
    for (const char* name : {"WaveControl", "LevelRulerFormat"}) {
        const TAutoSetting* group = FindAutoSettingGroup(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->kind, 7) << name;
        EXPECT_EQ(group->sortKey, 200) << name;
    }
}

TEST(WaveControlSettingsArchive, RoundTripAndEditIndicatorsEndOff)
{
    const WaveControlSettingsGuard guard;
    TAutoSetting* group = FindAutoSettingGroup("WaveControl");
    ASSERT_NE(group, nullptr);
    TWaveControlSettings& settings = WaveControlSettings();
    settings.views[0].spectrogramOpacity = 0.25f;
    settings.views[0].spectrogramOn = true;
    settings.views[0].waveformOpacity = 0.5f;
    settings.views[1].rainbowOpacity = 0.75f;
    settings.views[1].rainbowOn = true;
    settings.views[1].faz = true;
    settings.views[0].editIndicators = true;
    settings.views[1].editIndicators = true;
    settings.lastSelectedWaveformType = 2;
    const QByteArray bytes = WrittenGroup(*group);

    WaveControlSettings() = TWaveControlSettings();
    ReadGroup(*group, bytes);
    const TWaveControlSettings& read = WaveControlSettings();
    EXPECT_FLOAT_EQ(read.views[0].spectrogramOpacity, 0.25f);
    EXPECT_TRUE(read.views[0].spectrogramOn);
    EXPECT_FLOAT_EQ(read.views[0].waveformOpacity, 0.5f);
    EXPECT_FALSE(read.views[0].waveformOn);
    EXPECT_FLOAT_EQ(read.views[1].rainbowOpacity, 0.75f);
    EXPECT_TRUE(read.views[1].rainbowOn);
    EXPECT_TRUE(read.views[1].faz);
    EXPECT_FALSE(read.views[0].faz);
    EXPECT_EQ(read.lastSelectedWaveformType, 2);
    // A stored "edm" of true still loads as off, in both kinds.
    EXPECT_FALSE(read.views[0].editIndicators);
    EXPECT_FALSE(read.views[1].editIndicators);

    TAutoSetting* units = FindAutoSettingGroup("LevelRulerFormat");
    ASSERT_NE(units, nullptr);
    WaveControlSettings().mainLevelUnit = 3;
    WaveControlSettings().altLevelUnit = 4;
    const QByteArray unitBytes = WrittenGroup(*units);
    WaveControlSettings() = TWaveControlSettings();
    ReadGroup(*units, unitBytes);
    EXPECT_EQ(WaveControlSettings().mainLevelUnit, 3);
    EXPECT_EQ(WaveControlSettings().altLevelUnit, 4);
}

TEST(WaveControlSettingsArchive, MissingOrDamagedSectionsKeepTheValues)
{
    const WaveControlSettingsGuard guard;
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    writer.writeInt(7, "unrelated");
    const QByteArray unrelated = writer.data();
    QByteArray truncated = unrelated;
    truncated.chop(3);
    for (const QByteArray& bytes : {unrelated, QByteArray("\x01\xff garbage", 10), truncated, QByteArray()}) {
        WaveControlSettings() = TWaveControlSettings();
        WaveControlSettings().lastSelectedWaveformType = 2;
        WaveControlSettings().views[1].rainbowOpacity = 0.5f;
        ReadGroup(*FindAutoSettingGroup("WaveControl"), bytes);
        ReadGroup(*FindAutoSettingGroup("LevelRulerFormat"), bytes);
        const TWaveControlSettings& read = WaveControlSettings();
        EXPECT_EQ(read.lastSelectedWaveformType, 2);
        EXPECT_FLOAT_EQ(read.views[1].rainbowOpacity, 0.5f);
        EXPECT_EQ(read.mainLevelUnit, 0);
    }
}

TEST(WaveControlPeaks, VisibleMagnitudeFollowsTheRunningExtremes)
{
    auto peak = [](uint16_t maximum, uint16_t minimum) { return TPeak{maximum, minimum, 0, 0, 0}; };
    const TPeak loudLeft[] = {peak(kWaveControlHalf1024, kWaveControlHalfMinus512), peak(0, 0)};
    const TPeak deepRight[] = {peak(kWaveControlHalf512, kWaveControlHalfMinus2048)};
    // A maximum below zero lowers the running minimum instead.
    const TPeak allNegative[] = {peak(kWaveControlHalfMinus1024, kWaveControlHalfMinus512)};
    const TPeak silence[] = {peak(0, 0), peak(0x8000, 0x8000)};
    // NaN codes read as 0, infinities as the largest finite value.
    const TPeak broken[] = {peak(0x7E00, 0x7E00)};
    struct Case
    {
        const char* what;
        std::array<const TPeak*, 2> channels;
        int32_t channelCount;
        int32_t count;
        double expected;
    };
    const Case cases[] = {
        {"one channel", {loudLeft, nullptr}, 1, 2, 0.5},
        {"deeper minimum on the second channel", {loudLeft, deepRight}, 2, 1, 1.0},
        {"a channel without data", {nullptr, deepRight}, 2, 1, 1.0},
        {"negative maximum", {allNegative, nullptr}, 1, 1, 0.5},
        {"silence", {silence, nullptr}, 1, 2, 0.0},
        {"no columns", {loudLeft, deepRight}, 2, 0, 0.0},
        {"NaN", {broken, nullptr}, 1, 1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WaveVisiblePeakMagnitude(c.channels.data(), c.channelCount, c.count), c.expected) << c.what;
}

// A window over a 48 kHz stereo file of four seconds.
class WaveControlWindowTest : public ::testing::Test
{
protected:
    static constexpr int32_t kRate = 48000;
    static constexpr int64_t kFrames = 4 * kRate;

    void SetUp() override
    {
        // The keys and buttons of a wheel turn are the event's alone.
        SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(); });
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_view = open(m_wave, kRate);
    }
    void TearDown() override
    {
        delete m_view;
        if (m_wave)
            GetDocManager()->removeDocument(m_wave.get());
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        m_manager.reset();
        SetPhysicalInputQuery(nullptr, nullptr);
    }

    TWaveView* open(TRetainPtr<TWave>& wave, int32_t rate)
    {
        wave = TWave::createTemporary(m_type.get(), QString(), kFrames, 2, rate, 16);
        if (!wave)
            return nullptr;
        GetDocManager()->addDocument(wave.get());
        auto* view = new TWaveView(nullptr, wave.get(), nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->resize(900, 500);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        return view;
    }
    TWaveControl& main() { return *m_view->mainControl(); }
    TWaveControl& overview() { return *m_view->overviewControl(); }
    void chooseTab(TWaveControl& control, int32_t displayType)
    {
        control.displayTabs()->setCurrentIndex(WaveTabIndex(displayType));
        ASSERT_EQ(control.scene()->displayType(), displayType);
    }
    void sendWheel(TWaveControl& control, int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
    {
        const QPointF inside(control.width() / 2.0, control.height() / 2.0);
        QWheelEvent event(inside, control.mapToGlobal(inside), QPoint(), QPoint(0, delta), buttons, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&control, &event);
    }

    const WaveControlSettingsGuard m_guard;
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
};

TEST_F(WaveControlWindowTest, AttachingHidesTheSwitchesThePartDoesNotOffer)
{
    for (TWaveControl* control : {&main(), &overview()}) {
        for (const char* name : {"m_midSide", "m_viewEditMarks", "m_buttonAutoVertZoom"}) {
            auto* button = control->findChild<QToolButton*>(QLatin1String(name));
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isHidden()) << name;
        }
        EXPECT_TRUE(control->displayTabs()->tabToolTip(0).startsWith(QStringLiteral("Waveform Display")));
        EXPECT_TRUE(control->displayTabs()->tabToolTip(1).startsWith(QStringLiteral("Rainbow Waveform")));
        EXPECT_TRUE(control->displayTabs()->tabToolTip(2).startsWith(QStringLiteral("Spectrogram")));
    }
    EXPECT_TRUE(overview().navigationSyncButton()->isHidden());
    EXPECT_FALSE(main().navigationSyncButton()->isHidden());
    EXPECT_EQ(main().scene()->whatsThis(),
              QStringLiteral("This is the main place to visualize and interact with various representations of the "
                             "audio."));
}

TEST_F(WaveControlWindowTest, OverviewTakesNoDocumentEventsAndNoNavigationSteps)
{
    TEventPublisher& publisher = m_wave->eventPublisher();
    EXPECT_NE(publisher.findSubscription(0, &main()), nullptr);
    EXPECT_NE(publisher.findSubscription(1, &main()), nullptr);
    EXPECT_EQ(publisher.findSubscription(0, &overview()), nullptr);
    EXPECT_EQ(publisher.findSubscription(1, &overview()), nullptr);

    for (TWaveControl* control : {&main(), &overview()}) {
        control->scene()->setVisibleRange(0, 9999, true);
        control->clearHistory();
        control->_GuiOnHorzScrolling(20000);
        EXPECT_EQ(control->scene()->firstVisibleFrame(), 20000) << control->isOverview();
        EXPECT_EQ(control->canNavigateBackwards(), !control->isOverview()) << control->isOverview();
    }
}

TEST_F(WaveControlWindowTest, LevelRulerTakesTheUnitOfItsKind)
{
    delete m_view;
    GetDocManager()->removeDocument(m_wave.get());
    WaveControlSettings().mainLevelUnit = 3;
    WaveControlSettings().altLevelUnit = 1;
    m_view = open(m_wave, kRate);
    EXPECT_EQ(main().levelRuler()->unit(), 3);
    EXPECT_EQ(overview().levelRuler()->unit(), 1);
}

TEST_F(WaveControlWindowTest, DisplaySwitchKeepsEachVerticalZoomState)
{
    main().setVerticalZoom(8.0);
    chooseTab(main(), kSpectrogramDisplay);
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 1.0) << "the spectral state starts at 1";
    main().setVerticalZoom(3.0);
    chooseTab(main(), kWaveformDisplay);
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 8.0);
    chooseTab(main(), kRainbowDisplay);
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 8.0) << "both waveform types share one state";
    chooseTab(main(), kSpectrogramDisplay);
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 3.0);
    // The wheel shows the state of the display it serves.
    EXPECT_NEAR(main().verticalZoomMap().positionToValue(main().verticalZoomWheel()->value(), false), 3.0, 0.1);
    EXPECT_DOUBLE_EQ(overview().verticalZoomFactor(), 1.0) << "each control has its own states";
}

TEST_F(WaveControlWindowTest, VerticalZoomIsClampedToItsMap)
{
    struct Case
    {
        int32_t displayType;
        double requested;
        double expected;
    };
    const Case cases[] = {
        {kWaveformDisplay, 1e9, 1048576.0},
        {kWaveformDisplay, 0.25, 1.0},
        {kWaveformDisplay, -3.0, 1.0},
        {kWaveformDisplay, std::numeric_limits<double>::quiet_NaN(), 1.0},
        {kWaveformDisplay, std::numeric_limits<double>::infinity(), 1.0},
        {kSpectrogramDisplay, 500.0, 100.0},
        {kSpectrogramDisplay, 0.0, 1.0},
        {kSpectrogramDisplay, 42.0, 42.0},
    };
    for (const Case& c : cases) {
        chooseTab(main(), c.displayType);
        main().setVerticalZoom(c.requested);
        EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), c.expected) << c.displayType << " " << c.requested;
        const TScrollBarRange& range = main().verticalScrollRange();
        EXPECT_GE(range.total, range.page) << c.requested;
        EXPECT_GE(range.position, 0) << c.requested;
    }
}

TEST_F(WaveControlWindowTest, TabChoiceOfTheMainControlIsRemembered)
{
    struct Step
    {
        bool inMain;
        int32_t displayType;
        int32_t stored;
    };
    const Step steps[] = {
        {true, kRainbowDisplay, 2},     {true, kSpectrogramDisplay, 2}, {false, kWaveformDisplay, 2},
        {true, kWaveformDisplay, 0},    {false, kRainbowDisplay, 0},    {true, kRainbowDisplay, 2},
    };
    for (const Step& s : steps) {
        chooseTab(s.inMain ? main() : overview(), s.displayType);
        EXPECT_EQ(WaveControlSettings().lastSelectedWaveformType, s.stored) << s.inMain << " " << s.displayType;
    }
    // A window opened without a stored state starts both controls in the rainbow display.
    delete m_view;
    GetDocManager()->removeDocument(m_wave.get());
    m_view = open(m_wave, kRate);
    EXPECT_EQ(main().scene()->displayType(), kRainbowDisplay);
    EXPECT_EQ(overview().scene()->displayType(), kRainbowDisplay);
    EXPECT_EQ(main().displayTabs()->currentIndex(), WaveTabIndex(kRainbowDisplay));
}

TEST_F(WaveControlWindowTest, OpacityWheelFollowsTheDisplayType)
{
    main().overlays().waveformOpacity = 0.3f;
    main().overlays().rainbowOpacity = 0.6f;
    struct Case
    {
        int32_t displayType;
        int wheel;
        const char* toolTip;
        bool settingsEnabled;
    };
    const Case cases[] = {
        {kSpectrogramDisplay, -1, "Waveform overlay", true},
        {kWaveformDisplay, 30, "Loudness RMS overlay", true},
        {kRainbowDisplay, 60, "Loudness RMS overlay", false},
        {kSpectrogramDisplay, -1, "Waveform overlay", true},
    };
    for (const Case& c : cases) {
        chooseTab(main(), c.displayType);
        EXPECT_EQ(main().opacityWheel()->value(), c.wheel) << c.displayType;
        EXPECT_EQ(main().opacityWheel()->toolTip(), QLatin1String(c.toolTip)) << c.displayType;
        EXPECT_EQ(main().settingsButton()->isEnabled(), c.settingsEnabled) << c.displayType;
    }
    EXPECT_FLOAT_EQ(main().overlays().spectrogramOpacity, 0.0f) << "showing -1 stores nothing";
}

TEST_F(WaveControlWindowTest, OpacityWheelSetsAndTogglesTheOverlay)
{
    chooseTab(main(), kWaveformDisplay);
    TWaveControlOverlays& record = main().overlays();
    record = TWaveControlOverlays();
    QtThumbWheel* wheel = main().opacityWheel();

    emit wheel->signalDoubleClick();
    EXPECT_TRUE(record.waveformOn);
    EXPECT_FLOAT_EQ(record.waveformOpacity, 0.5f) << "switched on at 0 becomes half";
    emit wheel->signalDoubleClick();
    EXPECT_FALSE(record.waveformOn);
    EXPECT_FLOAT_EQ(record.waveformOpacity, 0.5f) << "switching off keeps the opacity";

    wheel->setValue(40);
    EXPECT_FLOAT_EQ(record.waveformOpacity, 0.4f);
    EXPECT_TRUE(record.waveformOn) << "an opacity above 0 switches the overlay on";
    emit wheel->signalDoubleClick();
    EXPECT_FALSE(record.waveformOn);
    wheel->setValue(0);
    EXPECT_FLOAT_EQ(record.waveformOpacity, 0.0f);
    EXPECT_FALSE(record.waveformOn) << "0 does not switch the overlay on";
    wheel->setValue(20);
    wheel->setValue(-1);
    EXPECT_FLOAT_EQ(record.waveformOpacity, 0.0f) << "clamped at 0";
    EXPECT_FLOAT_EQ(record.rainbowOpacity, 0.0f) << "only the shown display's record changes";
    EXPECT_FLOAT_EQ(overview().overlays().waveformOpacity, 0.0f) << "the overview keeps its own record";
}

TEST_F(WaveControlWindowTest, VerticalZoomWheelDoubleClick)
{
    chooseTab(main(), kWaveformDisplay);
    main().setVerticalZoom(4.0);
    emit main().verticalZoomWheel()->signalDoubleClick();
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 1.0) << "any other zoom resets";
    // A file of silence has no peak to fit: the zoom stays.
    emit main().verticalZoomWheel()->signalDoubleClick();
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 1.0);

    main().setAutomaticVerticalZoom(true);
    emit main().verticalZoomWheel()->signalPressed();
    EXPECT_FALSE(main().automaticVerticalZoom());
}

TEST_F(WaveControlWindowTest, WheelTurnsScrollOrZoomByModifiers)
{
    enum EWheelEffect { kScroll, kVerticalZoom, kHorizontalZoom, kNothing };
    struct Case
    {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        bool wheelOption;
        int64_t gestureMs; // negative: none
        int delta;
        EWheelEffect effect;
        int direction; // +1: the value grows (zoom in, scroll right)
    };
    const Case cases[] = {
        {"plain up scrolls left", Qt::NoModifier, Qt::NoButton, false, -1, 120, kScroll, -1},
        {"plain down scrolls right", Qt::NoModifier, Qt::NoButton, false, -1, -120, kScroll, +1},
        {"Ctrl up zooms in", Qt::ControlModifier, Qt::NoButton, false, -1, 120, kHorizontalZoom, +1},
        {"Ctrl down zooms out", Qt::ControlModifier, Qt::NoButton, false, -1, -120, kHorizontalZoom, -1},
        {"Ctrl+Shift zooms horizontally", Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton, false, -1, 120,
         kHorizontalZoom, +1},
        {"Shift up zooms in vertically", Qt::ShiftModifier, Qt::NoButton, false, -1, 120, kVerticalZoom, +1},
        {"Shift down zooms out vertically", Qt::ShiftModifier, Qt::NoButton, false, -1, -120, kVerticalZoom, -1},
        {"Shift with Alt is no vertical zoom", Qt::ShiftModifier | Qt::AltModifier, Qt::NoButton, false, -1, -120,
         kScroll, +1},
        {"middle button zooms vertically", Qt::NoModifier, Qt::MiddleButton, false, -1, 120, kVerticalZoom, +1},
        {"left button alone scrolls", Qt::NoModifier, Qt::LeftButton, false, -1, -120, kScroll, +1},
        {"left button with the option zooms, turned", Qt::NoModifier, Qt::LeftButton, true, -1, 120,
         kHorizontalZoom, -1},
        {"the option turns Ctrl zooms", Qt::ControlModifier, Qt::NoButton, true, -1, 120, kHorizontalZoom, -1},
        {"the option turns Shift zooms", Qt::ShiftModifier, Qt::NoButton, true, -1, 120, kVerticalZoom, -1},
        {"the option leaves scrolling", Qt::NoModifier, Qt::NoButton, true, -1, -120, kScroll, +1},
        {"a recent gesture owns scrolling", Qt::NoModifier, Qt::NoButton, false, 100, -120, kNothing, 0},
        {"an older gesture does not", Qt::NoModifier, Qt::NoButton, false, 300, -120, kScroll, +1},
        {"a recent gesture leaves zooming", Qt::ControlModifier, Qt::NoButton, false, 100, 120, kHorizontalZoom, +1},
    };
    for (const Case& c : cases) {
        WaveControlHooks().wheelOption = [&c] { return c.wheelOption; };
        WaveControlHooks().msSinceInputGesture = [&c](int32_t kind) { return kind == 4 ? c.gestureMs : -1; };
        TWaveScene* scene = main().scene();
        scene->setVisibleRange(60000, 69999, true);
        main().setVerticalZoom(4.0);
        // Zooming keeps the middle of the view; scrolling moves it.
        const auto middle = [scene] { return (scene->firstVisibleFrame() + scene->lastVisibleFrame()) / 2; };
        const int64_t middleBefore = middle();
        const int64_t tolerance = (scene->lastVisibleFrame() - scene->firstVisibleFrame()) / 100;
        const double samplesPerPixel = scene->samplesPerPixel();
        const double verticalZoom = main().verticalZoomFactor();
        sendWheel(main(), c.delta, c.modifiers, c.buttons);

        const int64_t moved = middle() - middleBefore;
        const int scrolled = (moved > tolerance) - (moved < -tolerance);
        const double zoomAfter = scene->samplesPerPixel();
        const int zoomedIn = (zoomAfter < samplesPerPixel) - (zoomAfter > samplesPerPixel);
        const int verticalIn =
            (main().verticalZoomFactor() > verticalZoom) - (main().verticalZoomFactor() < verticalZoom);
        EXPECT_EQ(scrolled, c.effect == kScroll ? c.direction : 0) << c.what;
        EXPECT_EQ(zoomedIn, c.effect == kHorizontalZoom ? c.direction : 0) << c.what;
        EXPECT_EQ(verticalIn, c.effect == kVerticalZoom ? c.direction : 0) << c.what;
    }
}

TEST_F(WaveControlWindowTest, SmallWheelTurnsAccumulate)
{
    TWaveScene* scene = main().scene();
    scene->setVisibleRange(60000, 69999, true);
    const int64_t first = scene->firstVisibleFrame();
    // A third of the step unit does nothing; the second third completes a step.
    sendWheel(main(), -10, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(scene->firstVisibleFrame(), first);
    sendWheel(main(), -10, Qt::NoModifier, Qt::NoButton);
    const int64_t afterOneStep = scene->firstVisibleFrame();
    EXPECT_GT(afterOneStep, first);
    // Turning back starts afresh: the leftover does not count the other way.
    sendWheel(main(), 10, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(scene->firstVisibleFrame(), afterOneStep);
    // Four steps in one delta scroll four times as far as one.
    sendWheel(main(), -120, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(scene->firstVisibleFrame() - afterOneStep, 4 * (afterOneStep - first));
}

TEST_F(WaveControlWindowTest, SynchronisedControlsShareTheirRangeWithoutEcho)
{
    m_view->setViewsSynchronised(true, &main());
    EXPECT_TRUE(main().syncButton()->isChecked());
    EXPECT_TRUE(overview().syncButton()->isChecked());

    main().scene()->setVisibleRange(48000, 57599, true);
    EXPECT_EQ(overview().scene()->firstVisibleFrame(), main().scene()->firstVisibleFrame());
    EXPECT_NEAR(double(overview().scene()->lastVisibleFrame()), double(main().scene()->lastVisibleFrame()), 1.0);
    EXPECT_EQ(main().scene()->firstVisibleFrame(), 48000) << "the follower does not push back";

    overview().horizontalScrollBar()->ScrollTo(96000);
    EXPECT_EQ(overview().scene()->firstVisibleFrame(), 96000);
    EXPECT_EQ(main().scene()->firstVisibleFrame(), 96000);

    m_view->setViewsSynchronised(false, &main());
    EXPECT_FALSE(main().syncButton()->isChecked());
    EXPECT_EQ(main().linkedControl(), nullptr);
    main().scene()->setVisibleRange(0, 9599, true);
    EXPECT_EQ(overview().scene()->firstVisibleFrame(), 96000) << "unlinked controls move alone";
}

TEST_F(WaveControlWindowTest, SyncButtonAsksTheWindow)
{
    main().syncButton()->click();
    EXPECT_TRUE(m_view->viewsSynchronised());
    EXPECT_EQ(overview().linkedControl(), &main());
    overview().syncButton()->click();
    EXPECT_FALSE(m_view->viewsSynchronised());
}

TEST_F(WaveControlWindowTest, ScrollBarFollowsTheVisibleRange)
{
    main().scene()->setVisibleRange(24000, 33599, true);
    const TScrollBarRange& range = main().horizontalScrollBar()->range();
    EXPECT_EQ(range.position, main().scene()->firstVisibleFrame());
    EXPECT_EQ(range.page, main().scene()->lastVisibleFrame() - main().scene()->firstVisibleFrame() + 1);
    EXPECT_GE(range.total, kFrames);
    // Scrolling past the end stops at the last page.
    main()._GuiOnHorzScrolling(kFrames * 4);
    EXPECT_LE(main().scene()->lastVisibleFrame(), m_wave->displayLength());
}

TEST_F(WaveControlWindowTest, ResizeAfterInitialisationKeepsFirstFrameAndZoom)
{
    ASSERT_TRUE(PumpUntil([&] { return main().isInitialised(); })) << "the queued initialisation ran";
    main().scene()->setVisibleRange(24000, 33599, true);
    const int64_t first = main().scene()->firstVisibleFrame();
    const double zoom = main().scene()->samplesPerPixel();
    const int64_t visible = main().scene()->lastVisibleFrame() - first + 1;
    const int widthBefore = main().scene()->width();
    m_view->resize(m_view->width() + 200, m_view->height());
    ASSERT_TRUE(PumpUntil([&] { return main().scene()->width() > widthBefore; }));
    EXPECT_EQ(main().scene()->firstVisibleFrame(), first);
    EXPECT_DOUBLE_EQ(main().scene()->samplesPerPixel(), zoom);
    EXPECT_GT(main().scene()->lastVisibleFrame() - first + 1, visible) << "the wider scene shows more frames";
    EXPECT_EQ(main().horizontalScrollBar()->range().page, main().scene()->lastVisibleFrame() - first + 1);
}

TEST_F(WaveControlWindowTest, DraggedScrollBarEndResizesTheVisibleRange)
{
    // The bar spans the display extent: the file and the margin after it.
    const int64_t extent = m_wave->displayLength();
    struct Case
    {
        const char* what;
        EAbsolutePosition fixedEdge;
        double share;
        int64_t first;
        int64_t length;
    };
    const Case cases[] = {
        {"start stays", EAbsolutePosition::Start, 0.01, 48000, extent / 100},
        {"end stays", EAbsolutePosition::End, 0.01, 96000 - extent / 100, extent / 100},
        {"grown past the file start: kept inside", EAbsolutePosition::End, 0.05, 0, extent / 20},
        {"everything", EAbsolutePosition::Start, 1.0, 0, extent},
    };
    for (const Case& c : cases) {
        main().scene()->setVisibleRange(48000, 95999, true);
        main()._GuiOnResizedRange(c.fixedEdge, c.share, 0.0);
        EXPECT_EQ(main().scene()->firstVisibleFrame(), c.first) << c.what;
        EXPECT_NEAR(double(main().scene()->lastVisibleFrame() - main().scene()->firstVisibleFrame() + 1),
                    double(c.length), 1.0)
            << c.what;
    }
    main()._GuiOnResizedRange(EAbsolutePosition::Start, std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_EQ(main().scene()->firstVisibleFrame(), 0) << "a broken share changes nothing";
}

TEST_F(WaveControlWindowTest, FileShorterThanTheViewShowsWhatIsLeft)
{
    main().scene()->setVisibleRange(96000, 105599, true);
    {
        // The document announces its new size when the edit commits.
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioRangeCropped);
        m_wave->cropToRange(TAudioRange({0, 47999}, 3), false);
    }
    ASSERT_EQ(m_wave->length(), 48000);
    EXPECT_EQ(main().scene()->firstVisibleFrame(), 0);
    EXPECT_NEAR(double(main().scene()->lastVisibleFrame()), 47999.0, 1.0);
    EXPECT_EQ(main().horizontalScrollBar()->range().position, 0);
}

TEST_F(WaveControlWindowTest, ClampAndSnapKeepsFramesInTheFile)
{
    Wave::Preferences().snapToZeroCrossing = false;
    struct Case
    {
        int32_t kind;
        int64_t frame;
        int64_t expected;
    };
    const Case cases[] = {
        {0, -100, 0}, {7, kFrames + 500, kFrames}, {1, 1234, 1234}, {12, kFrames, kFrames}, {6, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(main().clampAndSnap(c.kind, c.frame), c.expected) << c.kind << " " << c.frame;
}

TEST_F(WaveControlWindowTest, NewMarkersAreClampedThroughTheMainControl)
{
    Wave::Preferences().snapToZeroCrossing = false;
    InstallWaveMarkerAdjuster();
    const TRetainPtr<TMarker> marker = m_wave->addMarker(0, QStringLiteral("late"), QString(), kFrames + 1000);
    TWave::setMarkerAdjusterLookup({});
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->position(), kFrames);
}

TEST_F(WaveControlWindowTest, FileWithoutSampleRateStillLaysOut)
{
    delete m_view;
    GetDocManager()->removeDocument(m_wave.get());
    m_view = open(m_wave, 0);
    if (!m_view)
        GTEST_SKIP() << "no document at rate 0";
    QApplication::processEvents();
    main().resize(700, 300);
    QApplication::processEvents();
    EXPECT_GE(main().scene()->lastVisibleFrame(), main().scene()->firstVisibleFrame());
    EXPECT_EQ(main().clampAndSnap(0, -5), 0);
    main().fitVerticalZoom();
    EXPECT_TRUE(std::isfinite(main().verticalZoomFactor()));
    EXPECT_FALSE(main().frameText(100).isNull());
}

// Stereo 16-bit PCM at 44.1 kHz: a square wave of the amplitude on the
// first channel, silence on the second.
void WriteWaveControlSquareWav(const QString& path, int64_t frames, int16_t amplitude)
{
    QByteArray data;
    for (int64_t f = 0; f < frames; ++f) {
        WaveFiles::PutLe(data, uint16_t((f / 50) % 2 ? amplitude : int16_t(-amplitude)), 2);
        WaveFiles::PutLe(data, 0, 2);
    }
    QByteArray body = "WAVEfmt ";
    WaveFiles::PutLe(body, 16, 4);
    WaveFiles::PutLe(body, 1, 2);
    WaveFiles::PutLe(body, 2, 2);
    WaveFiles::PutLe(body, 44100, 4);
    WaveFiles::PutLe(body, 44100 * 4, 4);
    WaveFiles::PutLe(body, 4, 2);
    WaveFiles::PutLe(body, 16, 2);
    body += "data";
    WaveFiles::PutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    WaveFiles::PutLe(file, uint32_t(body.size()), 4);
    file += body;
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
}

TEST(WaveControlFit, DoubleClickAtZoomOneFitsTheVisiblePeak)
{
    const WaveControlSettingsGuard guard;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("quarter.wav"));
    // A quarter of full scale: 512 of 2048 in the peak image, exact in half floats.
    WriteWaveControlSquareWav(path, 44100, 8192);
    TAudioFileOpenOptions options;
    options.path = path;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    TWaveMetaDocument type;
    TRetainPtr<TWave> wave = TWave::createFromAudioFile(&type, file);
    ASSERT_TRUE(wave);
    auto view = std::make_unique<TWaveView>(nullptr, wave.get(), nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->resize(640, 480);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    TWaveControl& control = *view->mainControl();
    control.scene()->setVisibleRange(0, 44099, true);

    // The peaks may still be imaged: the fit changes nothing until they are there.
    const bool fitted = PumpUntil([&] {
        emit control.verticalZoomWheel()->signalDoubleClick();
        return control.verticalZoomFactor() != 1.0;
    });
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(control.verticalZoomFactor(), 0.98 / 0.25);
    // At any other zoom the double click resets.
    emit control.verticalZoomWheel()->signalDoubleClick();
    EXPECT_DOUBLE_EQ(control.verticalZoomFactor(), 1.0);
    // The spectral displays have no peaks to fit.
    control.displayTabs()->setCurrentIndex(WaveTabIndex(kSpectrogramDisplay));
    control.fitVerticalZoom();
    EXPECT_DOUBLE_EQ(control.verticalZoomFactor(), 1.0);
    view.reset();
}

} // namespace
