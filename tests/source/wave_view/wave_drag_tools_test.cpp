#include "source/wave_view/wave_drag_tools.h"

#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_objects/audio_region.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave_transaction_kinds.h"
#include "tests/source/wave_view/wave_tool_test_window.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

class WaveDragToolsTest : public WaveToolTestWindow
{
protected:
    void SetUp() override
    {
        WaveToolTestWindow::SetUp();
        SetWavePlayRequestEntry([this](TPlaybackSetup& job) { m_playStarts.push_back(job.startFrame); });
        WaveMouseToolHooks().stopPlayback = [this] { ++m_stops; };
        WaveMouseToolHooks().playingDocument = [this]() -> const void* {
            if (m_playingThis)
                return static_cast<const IPlaybackDocument*>(m_wave.get());
            return m_playing ? &m_playing : nullptr;
        };
        WaveMouseToolHooks().seekPlayback = [this](TWave&, int64_t position) { m_seeks.push_back(position); };
    }

    QRect timeRuler() const { return m_scene->zoning().timeRulerRect(); }
    TWaveHitInfo hitWith(QPoint at, int32_t flags) const
    {
        TWaveHitInfo hit = m_scene->hitTest(at);
        hit.flags |= flags;
        return hit;
    }

    std::vector<int64_t> m_playStarts;
    std::vector<int64_t> m_seeks;
    int m_stops = 0;
    bool m_playing = false;     // another document plays
    bool m_playingThis = false; // this document plays
};

TEST_F(WaveDragToolsTest, SelectionSlideKeepsItsLengthAtTheFileEdges)
{
    open(1);
    Wave::Preferences().useWaveUserMagnets = false;
    struct TCase
    {
        const char* name;
        int travel;
        TFrameRange expected;
    };
    const TCase cases[] = {
        {"far left", -2000, {0, 999}},
        {"far right", 2000, {kFrames - 1000, kFrames - 1}},
    };
    for (const TCase& c : cases) {
        select(3000, 3999, 0x1);
        const QPoint from(x(3500), middle(0));
        start(new TMoveWaveSelectionAction(m_scene, from, hitWith(from, kHitInSelection),
                                           Qt::ShiftModifier | Qt::ControlModifier),
              from, Qt::ShiftModifier | Qt::ControlModifier);
        moveSteps(from, from + QPoint(c.travel, 0), Qt::ShiftModifier | Qt::ControlModifier);
        release(from + QPoint(c.travel, 0));
        EXPECT_EQ(selection(), c.expected) << c.name;
    }
    select(3000, 3999, 0x1);
    const QPoint from(x(3500), middle(0));
    start(new TMoveWaveSelectionAction(m_scene, from, hitWith(from, kHitInSelection), {}), from);
    moveSteps(from, from + QPoint(50, 0));
    release(from + QPoint(50, 0));
    const int64_t moved = frameAt(from.x() + 50) - frameAt(from.x());
    EXPECT_EQ(selection().first, 3000 + moved);
    EXPECT_EQ(selection().second - selection().first, 999) << "the length stays";
}

TEST_F(WaveDragToolsTest, SelectionSlideShiftsTheChannelsByTheLanesTravelled)
{
    open(4);
    Wave::Preferences().useWaveUserMagnets = false;
    select(3000, 3999, 0b0011);
    const QPoint from(x(3500), middle(0));
    start(new TMoveWaveSelectionAction(m_scene, from, hitWith(from, kHitInSelection), {}), from);
    moveSteps(from, QPoint(from.x(), middle(2)));
    EXPECT_EQ(m_wave->editChannelMask(), 0b1100u);
    moveSteps(QPoint(from.x(), middle(2)), QPoint(from.x(), middle(3)));
    EXPECT_EQ(m_wave->editChannelMask(), 0b1100u) << "the block stays inside the file";
    release(QPoint(from.x(), middle(3)));
    EXPECT_EQ(selection(), (TFrameRange{3000, 3999}));
}

TEST_F(WaveDragToolsTest, ChannelEdgeDragResizesOrMovesTheSelectedChannels)
{
    open(4);
    struct TCase
    {
        const char* name;
        int32_t edge;
        Qt::KeyboardModifiers modifiers;
        int32_t toLane;
        uint64_t expected;
    };
    const TCase cases[] = {
        {"top edge up", kHitChannelTop, {}, 0, 0b0111},
        {"top edge below the bottom one swaps", kHitChannelTop, {}, 3, 0b1100},
        {"bottom edge down", kHitChannelBottom, {}, 3, 0b1110},
        {"block moved down stays inside", kHitChannelTop, Qt::ShiftModifier | Qt::ControlModifier, 3, 0b1100},
        {"block moved up", kHitChannelBottom, Qt::ShiftModifier | Qt::ControlModifier, 0, 0b0011},
    };
    for (const TCase& c : cases) {
        select(1000, 1999, 0b0110);
        const QPoint from(x(1500), c.edge == kHitChannelTop ? lane(1).top() : lane(2).bottom());
        start(new TWaveVerticalSelectionAction(m_scene, from, hitWith(from, c.edge), c.modifiers), from, c.modifiers);
        moveSteps(from, QPoint(from.x(), middle(c.toLane)), c.modifiers);
        release(QPoint(from.x(), middle(c.toLane)), c.modifiers);
        EXPECT_EQ(m_wave->editChannelMask(), c.expected) << c.name;
        EXPECT_EQ(selection(), (TFrameRange{1000, 1999})) << c.name;
    }
}

TEST_F(WaveDragToolsTest, PlayToolPlaysTheLaneFromThePressAndStopsAtRelease)
{
    open(2);
    struct TCase
    {
        const char* name;
        int y;
        uint64_t muted;
    };
    const TCase cases[] = {
        {"upper half of the left lane", upper(0), 0x2},
        {"lower half of the right lane", lower(1), 0x1},
        {"lower half of the left lane", lower(0), 0x0},
    };
    for (const TCase& c : cases) {
        m_playStarts.clear();
        m_stops = 0;
        const QPoint at(x(2500), c.y);
        auto* tool = new TPlayToolAction(m_scene, at, m_scene->hitTest(at), {});
        EXPECT_EQ(tool->mutedChannels(), c.muted) << c.name;
        start(tool, at);
        ASSERT_EQ(m_playStarts.size(), 1u) << c.name;
        EXPECT_EQ(m_playStarts[0], frameAt(at.x())) << c.name;
        release(at);
        EXPECT_EQ(m_stops, 1) << c.name;
        EXPECT_EQ(m_wave->cursorPosition(), frameAt(at.x())) << c.name;
    }
}

TEST_F(WaveDragToolsTest, TimeRulerClickPlacesTheCursorOrStartsThisFile)
{
    open(1);
    struct TCase
    {
        bool otherFilePlaying;
        bool playsThisFile;
    };
    for (const TCase& c : {TCase{false, false}, TCase{true, true}}) {
        m_playing = c.otherFilePlaying;
        m_playStarts.clear();
        m_wave->setCursor(0x1, 0, true, BUserAction(true));
        const QPoint at(x(5000), timeRuler().center().y());
        start(new TWaveTimeRulerMouseAction(m_scene, at, hitWith(at, kHitTimeRuler), {}), at);
        release(at);
        endGesture();
        if (c.playsThisFile) {
            ASSERT_FALSE(m_playStarts.empty());
            EXPECT_EQ(m_playStarts.front(), frameAt(at.x()));
        } else {
            EXPECT_TRUE(m_playStarts.empty());
            EXPECT_EQ(m_wave->cursorPosition(), frameAt(at.x()));
        }
    }
}

TEST_F(WaveDragToolsTest, ScrubSeeksOncePerPositionOnTheTimer)
{
    open(1);
    m_playingThis = true;
    Wave::Preferences().scrubberDelayMs = 0;
    const QPoint at(x(2000), timeRuler().center().y());
    auto* tool = new TWaveTimeRulerMouseAction(m_scene, at, hitWith(at, kHitTimeRuler), {});
    const QPointer<TWaveTimeRulerMouseAction> alive(tool);
    EXPECT_TRUE(tool->isScrubbing());
    EXPECT_EQ(tool->pendingSeek(), frameAt(at.x()));
    start(tool, at);
    tool->onTimer();
    tool->onTimer();
    EXPECT_EQ(m_seeks, (std::vector<int64_t>{frameAt(at.x())})) << "never twice to the same position";
    moveTo(QPoint(x(3000), at.y()));
    ASSERT_TRUE(alive);
    tool->onTimer();
    ASSERT_EQ(m_seeks.size(), 2u);
    EXPECT_LE(std::abs(m_seeks[1] - 3000), 12);
    release(QPoint(x(3000), at.y()));
    endGesture();
}

TEST_F(WaveDragToolsTest, StopAfterScrubLeavesTheCursorAtTheLastSeek)
{
    open(1);
    m_playingThis = true;
    Wave::Preferences().scrubberDelayMs = 0;
    Wave::Preferences().stopAfterPlaybackScrub = true;
    const QPoint at(x(2000), timeRuler().center().y());
    auto* tool = new TWaveTimeRulerMouseAction(m_scene, at, hitWith(at, kHitTimeRuler), {});
    start(tool, at);
    moveSteps(at, QPoint(x(3000), at.y()));
    tool->onTimer();
    ASSERT_FALSE(m_seeks.empty());
    const int64_t lastSeek = m_seeks.back();
    moveSteps(QPoint(x(3000), at.y()), QPoint(x(4000), at.y()));
    release(QPoint(x(4000), at.y()));
    endGesture();
    EXPECT_EQ(m_stops, 1);
    EXPECT_EQ(m_wave->cursorPosition(), lastSeek);
}

TEST_F(WaveDragToolsTest, VerticalDragFromTheRulerZooms)
{
    open(1);
    m_scene->setVisibleRange(2000, 3999, true);
    QCoreApplication::processEvents();
    struct TCase
    {
        const char* name;
        int distance; // below the ruler band (negative: above)
        bool zoomsOut;
    };
    for (const TCase& c : {TCase{"down", 120, true}, TCase{"up", -60, false}}) {
        m_scene->setVisibleRange(2000, 3999, true);
        const double before = m_scene->samplesPerPixel();
        const QRect band = m_scene->zoning().rulerBandRect();
        const QPoint from(x(3000), timeRuler().center().y());
        const QPoint to(from.x(), c.distance > 0 ? band.bottom() + c.distance : band.top() + c.distance);
        const TOperation* lastStep = m_view->mainControl()->lastDoneOperation();
        start(new TWaveTimeRulerMouseAction(m_scene, from, hitWith(from, kHitTimeRuler), {}), from);
        moveSteps(from, to);
        release(to);
        endGesture();
        EXPECT_NE(m_view->mainControl()->lastDoneOperation(), lastStep) << c.name << ": one navigation step";
        if (c.zoomsOut) {
            EXPECT_GT(m_scene->samplesPerPixel(), before) << c.name;
        } else {
            EXPECT_LT(m_scene->samplesPerPixel(), before) << c.name;
        }
    }
}

TEST_F(WaveDragToolsTest, AltDragInTheRulerSelectsWholeDivisions)
{
    open(1);
    WaveMouseToolHooks().rulerGridLine = [](TWaveScene&, int64_t position, bool after) -> std::optional<int64_t> {
        const int64_t line = (position / 1000) * 1000;
        return after ? line + 1000 : line;
    };
    struct TCase
    {
        const char* name;
        int64_t from;
        int64_t to;
        TFrameRange expected;
        int64_t cursor;
    };
    const TCase cases[] = {
        {"rightwards", 2500, 4200, {2000, 4999}, 5000},
        {"back to the left", 2500, 1500, {1000, 2999}, 1000},
    };
    for (const TCase& c : cases) {
        m_wave->clearSelection();
        const QPoint from(x(c.from), timeRuler().center().y());
        const QPoint to(x(c.to), from.y());
        start(new TWaveTimeQuantizedSelection(m_scene, from, hitWith(from, kHitTimeRuler), Qt::AltModifier), from,
              Qt::AltModifier);
        moveSteps(from, to, Qt::AltModifier);
        release(to, Qt::AltModifier);
        EXPECT_EQ(selection(), c.expected) << c.name;
        EXPECT_EQ(m_wave->cursorPosition(), c.cursor) << c.name;
    }
}

TEST_F(WaveDragToolsTest, DragOutOffersALocalFileOfTheSelection)
{
    open(2);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(TDragWaveSelectionAction::createMimeData(*m_wave, folder.path()), nullptr) << "no selection";
    select(1000, 1999, 0x3);
    std::unique_ptr<QMimeData> mime(TDragWaveSelectionAction::createMimeData(*m_wave, folder.path()));
    ASSERT_NE(mime, nullptr);
    ASSERT_EQ(mime->urls().size(), 1);
    const QUrl url = mime->urls().front();
    ASSERT_TRUE(url.isLocalFile());
    const QFileInfo file(url.toLocalFile());
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.absolutePath().startsWith(QFileInfo(folder.path()).absoluteFilePath()));
    EXPECT_GE(file.size(), 1000 * 2 * 4) << "1000 stereo frames of 32-bit samples";
    EXPECT_TRUE(HasAudioRegion(mime.get()));

    // Audio exported to the clipboard is offered as it is.
    const QList<QUrl> exportedFiles{QUrl::fromLocalFile(folder.filePath(QStringLiteral("exported.wav")))};
    auto* exported = new QMimeData; // the clipboard takes it
    exported->setUrls(exportedFiles);
    exported->setData(QStringLiteral("Korvane/WaveAudioExport"), QByteArray("x"));
    QGuiApplication::clipboard()->setMimeData(exported);
    std::unique_ptr<QMimeData> offered(TDragWaveSelectionAction::createMimeData(*m_wave, folder.path()));
    QGuiApplication::clipboard()->clear();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->urls(), exportedFiles);
    EXPECT_TRUE(offered->hasFormat(QStringLiteral("Korvane/WaveAudioExport")));
    EXPECT_TRUE(offered->data(QStringLiteral("Korvane/WaveAudioExport")).isEmpty());
}

TEST_F(WaveDragToolsTest, ClickInsideTheSelectionActsAsARangeClick)
{
    open(1);
    select(2000, 5999, 0x1);
    const QPoint at(x(4000), middle(0));
    press(at);
    release(at);
    endGesture();
    EXPECT_FALSE(m_wave->hasSelection());
    EXPECT_EQ(m_wave->cursorPosition(), frameAt(at.x()));
    EXPECT_EQ(m_dragsRun, 0);

    select(2000, 5999, 0x1);
    press(at);
    moveSteps(at, at + QPoint(40, 0));
    EXPECT_EQ(m_dragsRun, 1) << "dragging out starts the drag once";
    release(at + QPoint(40, 0));
    endGesture();
    EXPECT_EQ(selection(), (TFrameRange{2000, 5999})) << "the selection stays";
}

TEST_F(WaveDragToolsTest, HandScrollMovesTheViewNotBeforeTheStart)
{
    open(1);
    struct TCase
    {
        int travel;
        bool toStart;
    };
    for (const TCase& c : {TCase{50, false}, TCase{-50, false}, TCase{2000, true}}) {
        m_scene->setVisibleRange(3000, 4999, true);
        QCoreApplication::processEvents();
        const int64_t first = m_scene->firstVisibleFrame();
        const double samplesPerPixel = m_scene->samplesPerPixel();
        const QPoint from(400, m_scene->zoning().markerLineRect().center().y());
        start(new TSlideWaveAction(m_scene, from, hitWith(from, kHitMarkerBar), {}), from);
        moveSteps(from, from + QPoint(c.travel, 0));
        release(from + QPoint(c.travel, 0));
        endGesture();
        if (c.toStart) {
            EXPECT_EQ(m_scene->firstVisibleFrame(), 0);
        } else {
            EXPECT_NEAR(double(m_scene->firstVisibleFrame()), double(first) - c.travel * samplesPerPixel,
                        samplesPerPixel + 1)
                << c.travel;
        }
    }
}

TEST_F(WaveDragToolsTest, DoubleClickBesideAMarkerRenamesItOrAsksForItsComment)
{
    open(1);
    TMarkerId id = 0;
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kNewMarker);
        TMarker* marker = new TMarker(QStringLiteral("old"), {}, 2000, kMarkerGeneric, 0, 0);
        id = m_wave->writableMarkers().insertMarker(marker)->id();
    }
    int asked = 0;
    WaveScenePointerHooks().askText = [&asked](QWidget*, const QString&, const QString&, QString& text) {
        ++asked;
        text = QStringLiteral("new");
        return true;
    };
    QSignalSpy comments(m_wave.get(), &TWave::signalMarkerCommentRequest);
    struct TCase
    {
        Qt::KeyboardModifiers modifiers;
        int asks;
        int commentRequests;
    };
    for (const TCase& c : {TCase{Qt::ControlModifier, 0, 1}, TCase{{}, 1, 1}}) {
        const QPoint at(x(2000) + 20, m_scene->zoning().markerLineRect().center().y());
        TWaveHitInfo hit = hitWith(at, kHitOtherMarker);
        hit.marker = m_wave->rawMarkers()->findById(id).marker;
        start(new TSlideWaveAction(m_scene, at, hit, c.modifiers), at, c.modifiers);
        release(at, c.modifiers);
        press(at, c.modifiers);
        release(at, c.modifiers);
        endGesture();
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(comments.count(), c.commentRequests);
    }
    EXPECT_EQ(m_wave->rawMarkers()->findById(id).marker->name(), QStringLiteral("new"));
}

TEST_F(WaveDragToolsTest, MiddleDoubleClickTogglesFitAndUnityVerticalZoom)
{
    open(1);
    TWaveControl* control = m_view->mainControl();
    control->setVerticalZoom(1.0);
    const QPoint at(400, m_scene->zoning().markerLineRect().center().y());
    const auto doubleClick = [&] {
        start(new TSlideWaveAction(m_scene, at, hitWith(at, kHitMarkerBar), {}), at, {}, Qt::MiddleButton);
        release(at, {}, Qt::MiddleButton);
        press(at, {}, Qt::MiddleButton);
        release(at, {}, Qt::MiddleButton);
        endGesture();
    };
    doubleClick();
    const double fitted = control->verticalZoomFactor();
    EXPECT_GT(fitted, 1.0) << "the half-scale sine is fitted";
    doubleClick();
    EXPECT_EQ(control->verticalZoomFactor(), 1.0);
}

} // namespace
