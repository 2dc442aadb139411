#include "source/wave_view/wave_view.h"

#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/audio_engine/read_map/read_map.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/time_text.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/docking/collapsible_splitter.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/widgets/status_bar_label.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every sample of a document's current state, one vector per channel.
std::vector<std::vector<double>> WaveViewDocumentSamples(const TWave& wave)
{
    const TRetainPtr<TWaveModel> version = wave.currentModel();
    const int64_t length = version->length();
    std::vector<std::vector<double>> samples(size_t(version->audioFormat.channelLayout.channelCount),
                                             std::vector<double>(size_t(length)));
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, length));
    TReadBlockRequest request;
    EXPECT_EQ(streamer.readBlock(pointers.data(), 0, int32_t(length), request), length);
    return samples;
}

// What a drag of a splitter handle does: QSplitter::moveSplitter, which
// reports splitterMoved.
struct WaveViewSplitterDrag : QSplitter
{
    static void moveHandle(QSplitter* splitter, int position, int index)
    {
        (splitter->*(&WaveViewSplitterDrag::moveSplitter))(position, index);
    }
};

// A window over a document of the given channel count; the preferences the
// window reads are put back afterwards.
class WaveViewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        m_viewHooks = WaveViewHooks();
        m_type = std::make_unique<TWaveMetaDocument>();
    }
    void TearDown() override
    {
        delete m_view;
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        Wave::Preferences() = m_preferences;
        WaveViewHooks() = m_viewHooks;
    }

    TWaveView* open(int32_t channels, const TWaveViewMemento* memento = nullptr)
    {
        m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, channels, 44100));
        m_view = new TWaveView(nullptr, m_wave.get(), memento);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        return m_view;
    }
    void showAt(int width, int height)
    {
        m_view->resize(width, height);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
    }

    Wave::TPreferences m_preferences;
    TWaveViewHooks m_viewHooks;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
};

TEST_F(WaveViewWindowTest, FormHoldsTheNamedPartsInOrder)
{
    TWaveView* view = open(2);
    EXPECT_EQ(view->objectName(), QStringLiteral("WaveView"));
    auto* grid = view->findChild<QGridLayout*>(QStringLiteral("m_gridLayout"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));

    auto* splitter = view->findChild<TSplitter*>(QStringLiteral("m_waveControls"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), splitter);
    ASSERT_EQ(splitter->count(), 2);
    auto* overview = view->findChild<TWaveControl*>(QStringLiteral("m_overviewWaveControl"));
    auto* main = view->findChild<TWaveControl*>(QStringLiteral("m_mainWaveControl"));
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(splitter->widget(0), overview) << "the overview sits on top";
    EXPECT_EQ(splitter->widget(1), main);
    EXPECT_TRUE(overview->isOverview());
    EXPECT_FALSE(main->isOverview());
    EXPECT_EQ(overview->sizePolicy().verticalStretch(), 25);
    EXPECT_EQ(main->sizePolicy().verticalStretch(), 100);
    EXPECT_EQ(main->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_FALSE(splitter->isCollapsible(1)) << "the main control never collapses";
    EXPECT_EQ(main->scene()->document(), m_wave.get());
    EXPECT_EQ(overview->scene()->document(), m_wave.get());
    EXPECT_TRUE(overview->scene()->isOverview());

    QStatusBar* bar = view->dv_statusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isSizeGripEnabled());
    EXPECT_EQ(bar->maximumHeight(), 23);
    EXPECT_EQ(bar->minimumHeight(), 23);
    EXPECT_TRUE(bar->property("_cm_StopLayoutPropagation").toBool());
    EXPECT_EQ(grid->itemAtPosition(1, 0)->layout()->itemAt(0)->widget(), bar);

    // Left to right: position label, then the five indicators, then the bypass.
    ASSERT_NE(view->mousePositionLabel(), nullptr);
    EXPECT_EQ(view->mousePositionLabel()->parentWidget(), bar);
    const QWidget* group = view->editCursorIndicator()->parentWidget();
    const QWidget* row[] = {view->editCursorIndicator(), view->selectionIndicator(), view->samplerKeyIndicator(),
                            view->zoomIndicator(), view->audioPropertiesIndicator()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(row[i]->parentWidget(), group) << i;
        EXPECT_EQ(group->layout()->indexOf(row[i]), i) << i;
    }
    ASSERT_NE(view->masterSectionButton(), nullptr);
    EXPECT_EQ(view->masterSectionButton()->size(), QSize(18, 18));
    EXPECT_EQ(view->editCursorIndicator()->toolTip(), QStringLiteral("Synchronize Cursor"));
    EXPECT_EQ(view->zoomIndicator()->toolTip(), QStringLiteral("Zoom Indicator"));
}

TEST_F(WaveViewWindowTest, ReducedInterfaceBuildsNoBypassButton)
{
    WaveViewHooks().reducedInterface = [] { return true; };
    TWaveView* view = open(2);
    EXPECT_EQ(view->masterSectionButton(), nullptr);
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("m_bypassButton")), nullptr);
}

TEST_F(WaveViewWindowTest, SelectionIndicatorFollowsTheSelection)
{
    m_wave = TWave::createTemporary(m_type.get(), QString(), 44100, 2, 44100, 16);
    ASSERT_TRUE(m_wave);
    m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    const TTimeFormat& format = m_view->mainScene()->timeFormat();
    EXPECT_EQ(m_view->selectionIndicatorText(), TimeToString(int64_t(44100), format.flags, format.metrics));
    EXPECT_EQ(m_view->selectionIndicator()->property("_kz_icon").toByteArray(), QByteArray("horizontal_ruler 12"));

    m_wave->setSelectedRange({100, 1099}, 3, BUserAction(true));
    EXPECT_EQ(m_view->selectionIndicatorText(), TimeToString(int64_t(1000), format.flags, format.metrics));
    EXPECT_EQ(m_view->selectionIndicator()->property("_kz_icon").toByteArray(), QByteArray("wave_selection 12"));

    m_wave->clearSelection();
    EXPECT_EQ(m_view->selectionIndicator()->property("_kz_icon").toByteArray(), QByteArray("horizontal_ruler 12"));
}

TEST_F(WaveViewWindowTest, GrabbingTheDisplayGivesTheMainScene)
{
    m_wave = TWave::createTemporary(m_type.get(), QString(), 20000, 2, 44100, 16);
    ASSERT_TRUE(m_wave);
    m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    showAt(600, 400);
    const QPixmap picture = m_view->dv_grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), m_view->mainScene()->size());
    const int64_t drawn = m_view->mainScene()->backgroundRedrawCount();
    EXPECT_GE(drawn, 1) << "the samples were read and drawn";
    m_view->dv_grab();
    EXPECT_EQ(m_view->mainScene()->backgroundRedrawCount(), drawn) << "an unchanged scene reuses its picture";
}

TEST(WaveViewIndicators, SelectionTextAndIcon)
{
    TTimeFormat samples;
    samples.flags = kTimeSamples;
    TTimeFormat fileSize;
    fileSize.kind = kWaveFileSizeTimeFormatKind;
    const TSamplePattern stereo16(kFormatInt16, 2, 44100);
    const TSamplePattern mono24(kFormatInt24, 1, 48000);
    const struct
    {
        const char* what;
        int64_t first;
        int64_t last;
        const TTimeFormat* format;
        const TSamplePattern* pattern;
        QString text;
        QByteArray icon;
    } cases[] = {
        {"nothing selected: whole length", 0, -1, &samples, &stereo16, QStringLiteral("88200"), "horizontal_ruler 12"},
        {"last before first is empty too", 500, 499, &samples, &stereo16, QStringLiteral("88200"),
         "horizontal_ruler 12"},
        {"one frame", 10, 10, &samples, &stereo16, QStringLiteral("1"), "wave_selection 12"},
        {"a range", 100, 1099, &samples, &stereo16, QStringLiteral("1000"), "wave_selection 12"},
        {"file size: bytes of the frames", 0, 99, &fileSize, &stereo16, QStringLiteral("400 bytes"),
         "wave_selection 12"},
        {"file size of the whole file", 0, -1, &fileSize, &mono24, QStringLiteral("264600 bytes"),
         "horizontal_ruler 12"},
    };
    for (const auto& c : cases) {
        const TWaveSelectionIndicator indicator = WaveSelectionIndicator(c.first, c.last, 88200, *c.format, *c.pattern);
        EXPECT_EQ(indicator.text, c.text) << c.what;
        EXPECT_EQ(indicator.icon, c.icon) << c.what;
    }
}

TEST(WaveViewIndicators, AudioPropertiesWithBitRate)
{
    const TSamplePattern pattern(kFormatInt16, 2, 44100);
    const QString plain = WaveAudioPropertiesText(pattern, 0);
    EXPECT_FALSE(plain.contains(u'['));
    EXPECT_TRUE(plain.startsWith(pattern.description(false) + u' ')) << plain.toStdString();
    const struct
    {
        int64_t bitRate;
        const char* suffix;
    } cases[] = {
        {127500, " [128 kbps]"}, // half rounds away from zero
        {127499, " [127 kbps]"},
        {320000, " [320 kbps]"},
        {400, " [0 kbps]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveAudioPropertiesText(pattern, c.bitRate), plain + QLatin1String(c.suffix)) << c.bitRate;
}

TEST(WaveViewTools, EffectiveToolForAPress)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers altMeta = Qt::AltModifier | Qt::MetaModifier;
    const Qt::KeyboardModifiers keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;
    const struct
    {
        const char* what;
        int32_t tool;
        int32_t toolOverride;
        bool mainControl;
        Qt::KeyboardModifiers modifiers;
        int32_t expected;
    } cases[] = {
        {"main, no keys: the tool", kWaveToolPencil, -1, true, none, kWaveToolPencil},
        {"main, Ctrl alone: zoom", kWaveToolPencil, -1, true, ctrl, kWaveToolZoom},
        {"main, Ctrl+Shift: the tool", kWaveToolPlay, -1, true, ctrlShift, kWaveToolPlay},
        {"main, Alt alone: play", kWaveToolRangeSelection, -1, true, alt, kWaveToolPlay},
        {"main, Alt+Meta: not alone", kWaveToolRangeSelection, -1, true, altMeta, kWaveToolRangeSelection},
        {"main, keypad flag does not count", kWaveToolPencil, -1, true, keypadCtrl, kWaveToolZoom},
        {"overview, no keys: zoom whatever the tool", kWaveToolPencil, -1, false, none, kWaveToolZoom},
        {"overview, Ctrl alone: range selection", kWaveToolPencil, -1, false, ctrl, kWaveToolRangeSelection},
        {"overview, Ctrl+Shift: zoom", kWaveToolRangeSelection, -1, false, ctrlShift, kWaveToolZoom},
        {"overview, Alt alone: play", kWaveToolRangeSelection, -1, false, alt, kWaveToolPlay},
        {"override wins in main", kWaveToolPencil, kWaveToolZoom, true, alt, kWaveToolZoom},
        {"override wins in the overview", kWaveToolPencil, kWaveToolRangeSelection, false, none,
         kWaveToolRangeSelection},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveEffectiveTool(c.tool, c.toolOverride, c.mainControl, c.modifiers), c.expected) << c.what;
}

TEST_F(WaveViewWindowTest, ToolAndOverride)
{
    TWaveView* view = open(2);
    EXPECT_EQ(view->tool(), kWaveToolRangeSelection);
    EXPECT_EQ(view->toolOverride(), -1);
    view->setTool(kWaveToolPlay, false, false);
    EXPECT_EQ(view->currentTool(), kWaveToolPlay);
    view->setToolOverride(kWaveToolZoom);
    EXPECT_EQ(view->currentTool(), kWaveToolZoom);
    EXPECT_EQ(view->effectiveTool(true, Qt::NoModifier), kWaveToolZoom);
    view->setToolOverride(-1);
    EXPECT_EQ(view->currentTool(), kWaveToolPlay);
    EXPECT_EQ(view->mainControl()->effectiveTool(), view->effectiveTool(true));
}

TEST_F(WaveViewWindowTest, PencilGivesWayBeyondEightSamplesPerPixel)
{
    TWaveView* view = open(2);
    view->setTool(kWaveToolPencil, true, false);
    view->mainScene()->setSamplesPerPixel(8.0);
    EXPECT_EQ(view->tool(), kWaveToolPencil) << "8 samples per pixel still shows samples";
    view->mainScene()->setSamplesPerPixel(8.5);
    EXPECT_EQ(view->tool(), kWaveToolRangeSelection);

    view->setTool(kWaveToolPlay, true, false);
    view->mainScene()->setSamplesPerPixel(100.0);
    EXPECT_EQ(view->tool(), kWaveToolPlay) << "only the pencil is guarded";
    view->setTool(kWaveToolPencil, true, false);
    view->overviewScene()->setSamplesPerPixel(500.0);
    EXPECT_EQ(view->tool(), kWaveToolPencil) << "the overview's zoom does not count";
}

TEST(WaveViewOverview, CollapseRules)
{
    const struct
    {
        const char* what;
        bool openWithOverview;
        bool reduced;
        int32_t channels;
        int32_t threshold;
        bool extraTabGroup;
        int32_t tabGroups;
        bool collapsed;
    } cases[] = {
        {"stereo, defaults", true, false, 2, 2, false, -1, false},
        {"preference off", false, false, 1, 2, false, -1, true},
        {"reduced interface", true, true, 2, 2, false, -1, true},
        {"more channels than the threshold", true, false, 3, 2, false, -1, true},
        {"as many channels as the threshold", true, false, 6, 6, false, -1, false},
        {"two tab groups without the extra-group preference", true, false, 2, 2, false, 2, true},
        {"two tab groups with the extra-group preference", true, false, 2, 2, true, 2, false},
        {"one tab group", true, false, 2, 2, false, 1, false},
        {"no dock space: rule does not apply", true, false, 2, 2, false, -1, false},
    };
    for (const auto& c : cases) {
        TWaveOverviewCollapseInputs inputs;
        inputs.openWithOverview = c.openWithOverview;
        inputs.reducedInterface = c.reduced;
        inputs.channelCount = c.channels;
        inputs.channelThreshold = c.threshold;
        inputs.overviewInExtraTabGroup = c.extraTabGroup;
        inputs.tabGroupCount = c.tabGroups;
        EXPECT_EQ(ShouldCollapseWaveOverview(inputs), c.collapsed) << c.what;
    }
}

TEST_F(WaveViewWindowTest, ManyChannelsOpenWithTheOverviewCollapsed)
{
    Wave::Preferences().waveChannelThresholdToOpenOverview = 2;
    open(4);
    showAt(800, 600);
    const QList<int> sizes = m_view->splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0], 0) << "the overview is collapsed";
    EXPECT_GT(sizes[1], 0);
}

TEST_F(WaveViewWindowTest, StereoOpensWithTheOverviewShown)
{
    open(2);
    showAt(800, 600);
    const QList<int> sizes = m_view->splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GT(sizes[0], 0);
    EXPECT_GT(sizes[1], sizes[0]) << "stretch 25 against 100";
}

TEST_F(WaveViewWindowTest, MementoTakesTheSplitterWhenTheUserNeverMovedIt)
{
    open(2);
    showAt(800, 600);
    const QList<int> sizes = m_view->splitter()->sizes();
    std::unique_ptr<TWaveViewMemento> memento(m_view->captureMemento());
    EXPECT_EQ(memento->overviewSize, sizes[0]);
    EXPECT_EQ(memento->mainSize, sizes[1]);
    EXPECT_FALSE(memento->viewsSynchronised);
    EXPECT_EQ(memento->mainState.visibleFirst, m_view->mainScene()->firstVisibleFrame());
    EXPECT_EQ(memento->mainState.visibleLast, m_view->mainScene()->lastVisibleFrame());
}

TEST_F(WaveViewWindowTest, MementoKeepsTheLastUserMoveAfterALayoutResize)
{
    open(2);
    showAt(800, 600);
    const int before = m_view->splitter()->sizes().value(0);
    WaveViewSplitterDrag::moveHandle(m_view->splitter(), before + 60, 1);
    const QList<int> moved = m_view->userSplitterSizes();
    ASSERT_EQ(moved.size(), 2) << "the drag reached the splitter";
    EXPECT_EQ(moved, m_view->splitter()->sizes());

    m_view->resize(800, 400);
    QApplication::processEvents();
    ASSERT_NE(m_view->splitter()->sizes(), moved) << "the layout changed the sizes";
    std::unique_ptr<TWaveViewMemento> memento(m_view->captureMemento());
    EXPECT_EQ(memento->overviewSize, moved[0]);
    EXPECT_EQ(memento->mainSize, moved[1]);
}

TEST_F(WaveViewWindowTest, MementoRestoresSizesAndSyncUnlessSizesAreInvalid)
{
    // Shown so that the splitter has exactly the room of the stored sizes.
    const auto shownSizes = [this](const TWaveViewMemento* memento) {
        open(2, memento);
        const int handle = m_view->splitter()->handleWidth();
        m_view->resize(800, 90 + 300 + handle + 23);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view));
        return m_view->splitter()->sizes();
    };
    const QList<int> ownSizes = shownSizes(nullptr);
    delete m_view;
    m_view = nullptr;
    ASSERT_NE(ownSizes, (QList<int>{90, 300})) << "the stored sizes must differ from the splitter's own";

    const struct
    {
        const char* what;
        int32_t overview;
        int32_t main;
        bool sizesApplied;
    } cases[] = {
        {"valid sizes", 90, 300, true},
        {"collapsed overview is valid", 0, 390, true},
        {"main below 1", 90, 0, false},
        {"negative overview", -1, 300, false},
    };
    for (const auto& c : cases) {
        TWaveViewMemento memento;
        memento.overviewSize = c.overview;
        memento.mainSize = c.main;
        memento.viewsSynchronised = true;
        memento.mainState.displayType = kRainbowDisplay;
        const QList<int> sizes = shownSizes(&memento);
        const QList<int> expected = c.sizesApplied ? QList<int>({c.overview, c.main}) : ownSizes;
        EXPECT_EQ(sizes, expected) << c.what;
        // The rest of the memento applies either way.
        EXPECT_TRUE(m_view->viewsSynchronised()) << c.what;
        EXPECT_EQ(m_view->mainControl()->linkedControl(), m_view->overviewControl()) << c.what;
        EXPECT_EQ(m_view->mainScene()->displayType(), kRainbowDisplay) << c.what;
        delete m_view;
        m_view = nullptr;
    }
}

TEST(WaveViewMemento, ArchiveRoundTrip)
{
    TWaveViewMemento written;
    written.mainSize = 321;
    written.overviewSize = 0;
    written.viewsSynchronised = true;
    written.mainState.visibleFirst = 1000;
    written.mainState.visibleLast = 5000;
    written.mainState.verticalZoom = 4.0;
    written.mainState.displayType = kRainbowDisplay;
    written.mainState.laneFlags = QByteArray("\x01\x02", 2);
    written.mainState.timeFormat.flags = kTimeSamples;
    written.overviewState.displayType = kWaveletDisplay; // reopens as the waveform
    written.overviewState.editIndicators = false;

    TArchiveSerializer writer(0, QByteArrayLiteral("WaveViewMementoTest"));
    {
        const TArchiveWriteSection section(writer, "dat");
        written.write(writer);
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    TWaveViewMemento read;
    {
        const TArchiveReadSection section(reader, "dat");
        ASSERT_TRUE(section.exists());
        ASSERT_TRUE(read.read(reader));
    }
    EXPECT_EQ(read.mainSize, 321);
    EXPECT_EQ(read.overviewSize, 0);
    EXPECT_TRUE(read.viewsSynchronised);
    EXPECT_EQ(read.mainState.visibleFirst, 1000);
    EXPECT_EQ(read.mainState.visibleLast, 5000);
    EXPECT_EQ(read.mainState.verticalZoom, 4.0);
    EXPECT_EQ(read.mainState.displayType, kRainbowDisplay);
    EXPECT_EQ(read.mainState.laneFlags, QByteArray("\x01\x02", 2));
    EXPECT_EQ(read.mainState.timeFormat.flags, uint32_t(kTimeSamples));
    EXPECT_EQ(read.overviewState.displayType, kWaveformDisplay);
    EXPECT_FALSE(read.overviewState.editIndicators);
}

// The factory over a document whose file exists, with or without an
// ancillary file beside it.
class WaveViewFactoryTest : public WaveViewWindowTest
{
protected:
    void SetUp() override
    {
        WaveViewWindowTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_audioPath = m_folder.filePath(QStringLiteral("Take.wav"));
        QFile audio(m_audioPath);
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.write("not read by the factory");
        audio.close();
        m_wave = TRetainPtr<TWave>(new TWave(m_type.get(), m_audioPath));
    }

    QString ancillaryPath() const { return m_type->mementoFilePath(m_audioPath, kCompanionWhereToWrite); }

    void writeAncillary(const TWaveViewMemento& view)
    {
        auto memento = m_type->createMemento();
        auto copy = std::make_unique<TWaveViewMemento>(view);
        memento->setViewMemento(std::move(copy));
        TArchiveSerializer writer(0, m_type->mementoKey());
        {
            const TArchiveWriteSection state(writer, "sta");
            memento->write(writer);
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ancillaryPath()).absolutePath()));
        ASSERT_TRUE(writer.saveAs(ancillaryPath()));
    }

    TWaveView* create()
    {
        m_view = CreateWaveView(nullptr, *m_wave);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        return m_view;
    }

    QTemporaryDir m_folder;
    QString m_audioPath;
};

TEST_F(WaveViewFactoryTest, WithoutAncillaryFileOpensWithDefaults)
{
    ASSERT_FALSE(QFileInfo::exists(ancillaryPath()));
    TWaveView* view = create();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(m_wave->lastMemento());
    EXPECT_FALSE(view->viewsSynchronised());
}

TEST_F(WaveViewFactoryTest, DamagedAncillaryFileLeavesNoMemento)
{
    const QByteArray damaged[] = {
        QByteArray("garbage that is no archive at all"),
        QByteArray(1, '\0'),
        QByteArray(),
    };
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ancillaryPath()).absolutePath()));
        QFile file(ancillaryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        m_wave = TRetainPtr<TWave>(new TWave(m_type.get(), m_audioPath));
        TWaveView* view = create();
        ASSERT_NE(view, nullptr) << bytes.size();
        EXPECT_FALSE(m_wave->lastMemento()) << bytes.size();
        EXPECT_FALSE(view->viewsSynchronised());
        EXPECT_TRUE(QFileInfo::exists(ancillaryPath())) << "a damaged file is left as it is";
        delete m_view;
        m_view = nullptr;
    }
}

TEST_F(WaveViewFactoryTest, ForeignArchiveLeavesNoMemento)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("MementoMontage"));
    {
        const TArchiveWriteSection state(writer, "sta");
        writer.writeInt(1, "x");
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ancillaryPath()).absolutePath()));
    ASSERT_TRUE(writer.saveAs(ancillaryPath()));
    create();
    EXPECT_FALSE(m_wave->lastMemento());
}

TEST_F(WaveViewFactoryTest, GoodAncillaryFileIsReadAndApplied)
{
    TWaveViewMemento stored;
    stored.viewsSynchronised = true;
    stored.overviewSize = 70;
    stored.mainSize = 250;
    stored.mainState.displayType = kRainbowDisplay;
    writeAncillary(stored);

    TWaveView* view = create();
    view->resize(800, 70 + 250 + view->splitter()->handleWidth() + 23);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_TRUE(m_wave->lastMemento()) << "stored in the document";
    const auto* viewMemento = dynamic_cast<const TWaveViewMemento*>(m_wave->lastMemento()->viewMemento());
    ASSERT_NE(viewMemento, nullptr);
    EXPECT_EQ(viewMemento->mainSize, 250);
    EXPECT_TRUE(view->viewsSynchronised());
    EXPECT_EQ(view->splitter()->sizes(), (QList<int>{70, 250}));
    EXPECT_EQ(view->mainScene()->displayType(), kRainbowDisplay);
}

TEST_F(WaveViewFactoryTest, DocumentWithAMementoDoesNotReadTheFile)
{
    TWaveViewMemento stored;
    stored.viewsSynchronised = true;
    writeAncillary(stored);
    m_wave->doc_restoreMemento(std::make_shared<TWaveMemento>());
    TWaveView* view = create();
    EXPECT_FALSE(view->viewsSynchronised()) << "the document's own memento has no view part";
}

TEST_F(WaveViewFactoryTest, ClosingWritesTheAncillaryFileReadBackNextTime)
{
    TWaveView* view = create();
    view->setViewsSynchronised(true, view->mainControl());
    view->dv_storeMemento();
    ASSERT_TRUE(QFileInfo::exists(ancillaryPath()));
    delete m_view;
    m_view = nullptr;

    m_wave = TRetainPtr<TWave>(new TWave(m_type.get(), m_audioPath));
    EXPECT_TRUE(create()->viewsSynchronised());
}

TEST_F(WaveViewFactoryTest, NoAncillaryFileWhenSettingsAreNotSaved)
{
    Wave::Preferences().saveWaveSettings = false;
    create()->dv_storeMemento();
    EXPECT_FALSE(QFileInfo::exists(ancillaryPath()));
}

TEST_F(WaveViewWindowTest, InstalledHookBuildsTheWindow)
{
    const TWaveMetaDocumentHooks saved = WaveMetaDocumentHooks();
    InstallWaveViewHooks();
    m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 2, 44100));
    IDocView* view = m_type->createView(nullptr, m_wave.get());
    WaveMetaDocumentHooks() = saved;
    ASSERT_NE(view, nullptr);
    m_view = dynamic_cast<TWaveView*>(view);
    ASSERT_NE(m_view, nullptr);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(m_view->wave(), m_wave.get());
}

TEST(WaveViewChangeRule, WhatAChangeRefreshes)
{
    TAudioEditState base;
    base.selectionFirst = 10;
    base.selectionLast = 20;
    base.cursor = 5;
    base.focusedChannels = 0b01;
    const auto with = [&](auto change) {
        TAudioEditState state = base;
        change(state);
        return state;
    };
    const struct
    {
        const char* what;
        bool seen;
        TAudioEditState current;
        uint64_t previousMask;
        uint64_t currentMask;
        bool cursor;
        bool selection;
    } cases[] = {
        {"first model: both", false, base, 0b11, 0b11, true, true},
        {"nothing changed", true, base, 0b11, 0b11, false, false},
        {"cursor moved", true, with([](TAudioEditState& s) { s.cursor = 6; }), 0b11, 0b11, true, false},
        {"selection start", true, with([](TAudioEditState& s) { s.selectionFirst = 11; }), 0b11, 0b11, false, true},
        {"selection end", true, with([](TAudioEditState& s) { s.selectionLast = 21; }), 0b11, 0b11, false, true},
        {"focused channel changed", true, with([](TAudioEditState& s) { s.focusedChannels = 0b10; }), 0b11, 0b11,
         false, true},
        {"focus outside the file counts as the whole file", true,
         with([](TAudioEditState& s) { s.focusedChannels = 0b100; }), 0b11, 0b11, false, true},
        {"bits beyond the file do not count", true, with([](TAudioEditState& s) { s.focusedChannels = 0b101; }),
         0b11, 0b11, false, false},
    };
    for (const auto& c : cases) {
        const TWaveChangeRefresh refresh = WaveChangeRefresh(c.seen, base, c.previousMask, c.current, c.currentMask);
        EXPECT_EQ(refresh.cursorCommands, c.cursor) << c.what;
        EXPECT_EQ(refresh.selectionCommands, c.selection) << c.what;
    }
}

TEST_F(WaveViewWindowTest, NotificationCodesReachTheScenes)
{
    TWaveView* view = open(2);
    EXPECT_EQ(view->documentNotification(1003, 1234, false), 1);
    EXPECT_EQ(view->mainScene()->playbackPosition(), 1234);
    EXPECT_EQ(view->overviewScene()->playbackPosition(), 1234);
    EXPECT_EQ(view->documentNotification(1004, 0, false), 1);
    EXPECT_EQ(view->mainScene()->playbackPosition(), -1);
    EXPECT_EQ(view->overviewScene()->playbackPosition(), -1);
    EXPECT_EQ(view->documentNotification(4242, 0, false), 1) << "unknown codes go on to the next view";
}

TEST_F(WaveViewWindowTest, ClosingForTheSequencerSendsCancelOnceUnlessQuitting)
{
    QStringList cancelled;
    WaveViewHooks().isSequencerEdit = [](const TWave&) { return true; };
    WaveViewHooks().cancelSequencerFileEdit = [&cancelled](const QString& path) { cancelled.append(path); };
    open(2);
    delete m_view;
    m_view = nullptr;
    EXPECT_EQ(cancelled.size(), 1);

    WaveViewHooks().quitting = [] { return true; };
    open(2);
    delete m_view;
    m_view = nullptr;
    EXPECT_EQ(cancelled.size(), 1) << "nothing while the application quits";
}

// ------------------------------------------------- the window's leftovers

// Two windows on one document: the document's notices reach both, and a
// closed window is never called again and leaves no subscription behind.
TEST_F(WaveViewWindowTest, TwoWindowsOnOneDocumentBothHearItAndAClosedOneNothing)
{
    TWaveView* first = open(2);
    auto* second = new TWaveView(nullptr, m_wave.get(), nullptr);
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(m_wave->clientNotifierCount(), 2);
    EXPECT_EQ(m_wave->versionObserverCount(), 2);

    m_wave->onPlaybackPosition(700);
    EXPECT_EQ(first->mainScene()->playbackPosition(), 700);
    EXPECT_EQ(second->mainScene()->playbackPosition(), 700) << "the second window hears the document too";

    delete second;
    EXPECT_EQ(m_wave->clientNotifierCount(), 1);
    EXPECT_EQ(m_wave->versionObserverCount(), 1);
    m_wave->onPlaybackPosition(800);
    EXPECT_EQ(first->mainScene()->playbackPosition(), 800);

    QSignalSpy channelNotices(m_wave.get(), &TWave::signalNewEditCursorChannel);
    emit GetWaveNotificationCenter()->signalCursorModeChange();
    EXPECT_EQ(channelNotices.count(), 1);

    delete m_view;
    m_view = nullptr;
    EXPECT_EQ(m_wave->clientNotifierCount(), 0) << "a closed window leaves nothing behind";
    EXPECT_EQ(m_wave->versionObserverCount(), 0);
    emit GetWaveNotificationCenter()->signalCursorModeChange();
    EXPECT_EQ(channelNotices.count(), 1) << "nor a connection of the notification centre";
    m_wave->onPlaybackPosition(900);
}

// The audio clipboard's announcement of a new export.
class WaveViewTestClipboard : public QObject
{
    Q_OBJECT

signals:
    void signalAboutToSetExportableAudioRangeClipboard();
};

class WaveViewDocumentTest : public WaveViewWindowTest
{
protected:
    // A document of the channels holding frames of a ramp per channel.
    TWaveView* openWithFrames(int32_t channels, int64_t frames)
    {
        auto memory = std::make_unique<TMemoryFile>(int(frames * channels * 2));
        auto* samples = reinterpret_cast<int16_t*>(memory->bytes.data());
        for (int64_t f = 0; f < frames; ++f) {
            for (int32_t c = 0; c < channels; ++c)
                samples[f * channels + c] = WaveViewSample(f, c);
        }
        m_wave = TWave::createFromMemory(m_type.get(), std::move(memory), TSamplePattern(kFormatInt16, channels, 44100),
                                         BUntitledCopy(false));
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        return m_view;
    }
    static int16_t WaveViewSample(int64_t frame, int32_t channel)
    {
        return int16_t((frame * 7 + channel * 1000) % 16000 - 8000);
    }
    static TExportableRangeCache preparedExport()
    {
        TExportableRangeCache cache;
        cache.first = 10;
        cache.last = 99;
        cache.channelMask = 0b11;
        cache.path = QStringLiteral("prepared.wav");
        return cache;
    }
    void silenceStart()
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kAudioProcessed);
        TChannelLists& lists = m_wave->writableChannelLists();
        TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[0]);
        silenced->silenceRange(0, 9);
        lists[0] = silenced;
    }
};

TEST_F(WaveViewDocumentTest, ThePreparedExportIsDroppedByEveryChangeThatMakesItStale)
{
    WaveViewTestClipboard clipboard;
    WaveViewHooks().audioClipboard = [&clipboard]() -> QObject* { return &clipboard; };
    openWithFrames(2, 1000);
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool dropped;
    } cases[] = {
        {"a new selection", [this] { m_wave->setSelectedRange({20, 399}, 0b11, BUserAction(true)); }, true},
        {"another edit channel", [this] { emit m_wave->signalNewEditCursorChannel(); }, true},
        {"an edit of the audio", [this] { silenceStart(); }, true},
        {"a new export on the clipboard", [&clipboard] { emit clipboard.signalAboutToSetExportableAudioRangeClipboard(); },
         true},
        {"the cursor alone", [this] { m_wave->setCursor(m_wave->editChannelMask(), 500, false, BUserAction(true)); },
         false},
    };
    for (const auto& c : cases) {
        m_wave->setExportableRange(preparedExport());
        c.change();
        EXPECT_EQ(m_wave->exportableRange().isEmpty(), c.dropped) << c.what;
    }

    // A closed window no longer touches the document's export.
    delete m_view;
    m_view = nullptr;
    m_wave->setExportableRange(preparedExport());
    emit clipboard.signalAboutToSetExportableAudioRangeClipboard();
    m_wave->setSelectedRange({30, 299}, 0b11, BUserAction(true));
    EXPECT_FALSE(m_wave->exportableRange().isEmpty());
}

TEST_F(WaveViewDocumentTest, CopyingARangeMakesANewDocument)
{
    const struct
    {
        const char* what;
        int32_t channels;
        std::pair<int64_t, int64_t> range;
        int32_t mode;
        bool subtract;
        int32_t copiedChannels; // 0: nothing is made
        int64_t copiedFrames;
    } cases[] = {
        {"as it is", 2, {100, 399}, kWaveCopyAsIs, false, 2, 300},
        {"mono to stereo", 1, {0, 99}, kWaveCopyToStereo, false, 2, 100},
        {"an empty range is refused", 2, {0, -1}, kWaveCopyAsIs, false, 0, 0},
        {"mixdown of a range", 2, {100, 199}, kWaveCopyMixdown, false, 1, 100},
        {"mixdown of the whole file for an empty range", 2, {0, -1}, kWaveCopyMixdown, true, 1, 1000},
        {"mixdown of a mono file copies the range", 1, {0, 49}, kWaveCopyMixdown, false, 1, 50},
    };
    for (const auto& c : cases) {
        delete m_view;
        m_view = nullptr;
        TWaveView* view = openWithFrames(c.channels, 1000);
        const TRetainPtr<TWave> copy = view->copyRangeToNewDocument(TAudioRange(c.range), c.mode, c.subtract);
        if (c.copiedChannels == 0) {
            EXPECT_FALSE(copy) << c.what;
            continue;
        }
        ASSERT_TRUE(copy) << c.what;
        EXPECT_NE(copy.get(), m_wave.get()) << c.what;
        EXPECT_EQ(copy->audioFormat().channelLayout.channelCount, c.copiedChannels) << c.what;
        EXPECT_EQ(copy->length(), c.copiedFrames) << c.what;
        const int64_t first = c.range.second < c.range.first ? 0 : c.range.first;
        const std::vector<std::vector<double>> samples = WaveViewDocumentSamples(*copy);
        for (int64_t frame : {int64_t(0), c.copiedFrames - 1}) {
            const double left = WaveViewSample(first + frame, 0) / 32768.0;
            const double right = WaveViewSample(first + frame, c.channels == 2 ? 1 : 0) / 32768.0;
            double expected = left;
            if (c.mode == kWaveCopyMixdown && c.channels == 2)
                expected = 0.5 * (c.subtract ? left - right : left + right);
            EXPECT_NEAR(samples[0][size_t(frame)], expected, 1e-6) << c.what << " frame " << frame;
        }
    }

    delete m_view;
    m_view = nullptr;
    m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 2, 44100));
    m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(m_view->copyRangeToNewDocument(TAudioRange({0, -1}), kWaveCopyMixdown));
    EXPECT_FALSE(m_view->copyRangeToNewDocument(TAudioRange({0, 10}), kWaveCopyAsIs)) << "an empty file does nothing";
}

TEST_F(WaveViewDocumentTest, TheWindowsUndoAndRedoStepTheDocumentsVersions)
{
    TWaveView* view = openWithFrames(2, 100);
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kNewMarker);
        m_wave->writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, 10, kMarkerGeneric, 0, 0));
    }
    ASSERT_EQ(m_wave->rawMarkers()->markers().size(), 1);

    view->_ActUndo(nullptr);
    EXPECT_EQ(m_wave->rawMarkers()->markers().size(), 0) << "the main window's undo reaches the document";
    view->_ActRedo2(nullptr);
    EXPECT_EQ(m_wave->rawMarkers()->markers().size(), 1);
    view->_ActUndo2(nullptr);
    view->_ActRedo(nullptr);
    EXPECT_EQ(m_wave->rawMarkers()->markers().size(), 1);
    EXPECT_FALSE(m_wave->versionManager().canRedo());
}

TEST_F(WaveViewDocumentTest, AMixdownGoesThroughTheInstalledChannelProcess)
{
    const TWaveProcessHooks saved = WaveProcessHooks();
    TAudioRange asked;
    bool subtracted = false;
    WaveProcessHooks().channelProcess = [&](TWave& source, const TAudioRange& range, bool subtract) {
        asked = range;
        subtracted = subtract;
        return TWave::createCopyOfRange(nullptr, QString(), source, TAudioRange({0, 9}, 1), false);
    };
    TWaveView* view = openWithFrames(2, 1000);
    const TRetainPtr<TWave> copy = view->copyRangeToNewDocument(TAudioRange({5, 50}, 3), kWaveCopyMixdown, true);
    WaveProcessHooks() = saved;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->length(), 10);
    EXPECT_EQ(asked, TAudioRange({5, 50}, 3));
    EXPECT_TRUE(subtracted);
}

TEST_F(WaveViewWindowTest, TheTimeFormatDialogChangesTheControlsFormat)
{
    TWaveView* view = open(2);
    QSignalSpy formats(view, &TAudioObjectView::signalNewTimeFormat);
    const TTimeFormat before = view->mainScene()->timeFormat();
    EXPECT_FALSE(view->editControlTimeFormat(nullptr, view->mainControl())) << "no dialog, nothing edited";

    int shown = 0;
    bool accept = false;
    WaveViewHooks().editTimeFormat = [&](QWidget*, TTimeFormat& format, bool) {
        ++shown;
        format.kind = TTimeFormat::k_samples;
        format.flags = 3;
        return accept;
    };
    EXPECT_FALSE(view->editControlTimeFormat(nullptr, view->mainControl()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view->mainScene()->timeFormat().kind, before.kind) << "a cancelled dialog changes nothing";
    EXPECT_EQ(formats.count(), 0);

    accept = true;
    EXPECT_TRUE(view->editControlTimeFormat(nullptr, view->overviewControl()));
    EXPECT_EQ(view->overviewScene()->timeFormat().kind, TTimeFormat::k_samples);
    EXPECT_EQ(view->mainScene()->timeFormat().kind, before.kind);
    EXPECT_EQ(formats.count(), 0) << "the overview's format stays its own";

    EXPECT_TRUE(view->editControlTimeFormat(nullptr, view->mainControl()));
    EXPECT_EQ(view->mainScene()->timeFormat().kind, TTimeFormat::k_samples);
    ASSERT_EQ(formats.count(), 1);
    EXPECT_EQ(formats.front().front().toInt(), int(TTimeFormat::k_samples));
}

TEST(WaveViewMenus, TheAudioFileMenuGroupTakesItsIconOnRequest)
{
    const std::unique_ptr<TMenu> plain(TWaveView::buildAudioFileMenu(nullptr, 7, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->objectName(), QStringLiteral("Wave"));
    EXPECT_TRUE(plain->icon().isNull());
    EXPECT_TRUE(plain->property("_kz_icon").isNull());
    const std::unique_ptr<TMenu> withIcon(TWaveView::buildAudioFileMenu(nullptr, 7, 0x2));
    EXPECT_EQ(withIcon->property("_kz_icon").toByteArray(), QByteArrayLiteral("wave_ribbon 16"));
}

// Busy: the status bar's message and indicators go, the scenes take no
// input, and the window's tab in its file tab area shows the busy mark.
TEST_F(WaveViewWindowTest, ABusyWindowHidesItsIndicatorsAndMarksItsTab)
{
    TFileItemTabbedArea area(nullptr, QByteArrayLiteral("files"), QByteArray());
    TWaveView* view = open(2);
    const int index = area.tg_insertPanel(kPlaceUnset, view);
    ASSERT_GE(index, 0);
    area.show();
    view->dv_statusBar()->showMessage(QStringLiteral("done"));

    view->setInteractive(0, 0);
    EXPECT_TRUE(view->dv_statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(view->selectionIndicator()->isHidden());
    EXPECT_TRUE(view->mousePositionLabel()->isHidden());
    EXPECT_FALSE(view->mainScene()->isEnabled());
    EXPECT_FALSE(view->overviewScene()->isEnabled());
    EXPECT_TRUE(area.tabBar()->isTabBusy(index));

    view->setInteractive(1, 0);
    EXPECT_FALSE(view->selectionIndicator()->isHidden());
    EXPECT_TRUE(view->mainScene()->isEnabled());
    EXPECT_FALSE(area.tabBar()->isTabBusy(index));
    area.tg_removePanel(view);
    view->setParent(nullptr);
}

} // namespace

#include "wave_view_test.moc"
