#include "source/wave_view/wave_view.h"

#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/time_text.h"
#include "lib.qtx/source/docking/collapsible_splitter.h"
#include "lib.qtx/source/widgets/status_bar_label.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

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

} // namespace
