#pragma once

// A shown audio-file window over a short document held in memory, for
// driving the mouse tools of its main scene with synthetic press, move and
// release events. The document's samples are a
// sine of 100 frames a period, so every selection edge has a zero crossing
// nearby. Presses go through the scene's choice of tool.

#include "audio_types/layout_registry.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_playback.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_drag_tools.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_view.h"

#include "foundation/files/memory_file.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/mouse_observer.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

inline Qt::MouseButtons& WaveToolTestHeldButtons()
{
    static Qt::MouseButtons held = Qt::NoButton;
    return held;
}

inline Qt::KeyboardModifiers& WaveToolTestModifiers()
{
    static Qt::KeyboardModifiers modifiers;
    return modifiers;
}

class WaveToolTestWindow : public ::testing::Test
{
protected:
    static constexpr int64_t kFrames = 8000;

    void SetUp() override
    {
        BuildLayoutRegistry(); // stereo files are a speaker pair
        m_preferences = Wave::Preferences();
        m_toolHooks = WaveMouseToolHooks();
        m_pointerHooks = WaveScenePointerHooks();
        // Edges stay where the pointer put them unless a test asks.
        Wave::Preferences().snapToZeroCrossing = false;
        SetPhysicalInputQuery([] { return WaveToolTestModifiers(); }, [] { return WaveToolTestHeldButtons(); });
        TDragWaveSelectionAction::setDragRunner([this](QDrag&) {
            ++m_dragsRun;
            return Qt::CopyAction;
        });
    }

    void TearDown() override
    {
        delete m_view;
        m_view = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_wave = TRetainPtr<TWave>();
        TDragWaveSelectionAction::setDragRunner({});
        SetWavePlayRequestEntry({});
        SetPhysicalInputQuery(nullptr, nullptr);
        WaveToolTestHeldButtons() = Qt::NoButton;
        WaveToolTestModifiers() = {};
        Wave::Preferences() = m_preferences;
        WaveMouseToolHooks() = m_toolHooks;
        WaveScenePointerHooks() = m_pointerHooks;
    }

    // A sine over every channel; the window shows the whole file.
    void open(int32_t channels)
    {
        auto memory = std::make_unique<TMemoryFile>(int(kFrames * channels * int64_t(sizeof(float))));
        auto* samples = reinterpret_cast<float*>(memory->bytes.data());
        for (int64_t frame = 0; frame < kFrames; ++frame) {
            for (int32_t c = 0; c < channels; ++c)
                samples[frame * channels + c] = float(0.5 * std::sin(2.0 * M_PI * double(frame) / 100.0));
        }
        m_wave = TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat32, channels, 44100),
                                         BUntitledCopy(false));
        ASSERT_TRUE(m_wave);
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(900, 600);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
        m_scene = m_view->mainScene();
        ASSERT_NE(m_scene, nullptr);
        m_scene->setVisibleRange(0, kFrames - 1, true);
        QCoreApplication::processEvents();
        ASSERT_GT(m_scene->zoning().laneCount(), 0);
        ASSERT_NE(m_scene->mouseObserver(), nullptr);
    }

    // --- geometry ---
    int x(int64_t frame) const { return int(m_scene->frameToX(frame)); }
    int64_t frameAt(int x) const { return m_scene->xToFrame(x); }
    QRect lane(int32_t channel) const
    {
        return m_scene->zoning().laneRect(m_scene->zoning().channelToLane(channel), false);
    }
    int upper(int32_t channel) const { return lane(channel).top() + lane(channel).height() / 4; }
    int lower(int32_t channel) const { return lane(channel).bottom() - lane(channel).height() / 4; }
    int middle(int32_t channel) const { return lane(channel).center().y(); }

    // --- events on the main scene ---
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QCursor::setPos(m_scene->mapToGlobal(at));
        QMouseEvent event(type, QPointF(at), QPointF(m_scene->mapToGlobal(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(m_scene, &event);
    }
    void press(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        WaveToolTestModifiers() = modifiers;
        WaveToolTestHeldButtons() = button;
        send(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    // A tool made here instead of by the scene's choice.
    void start(TMouseAction* tool, QPoint at, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        WaveToolTestModifiers() = modifiers;
        WaveToolTestHeldButtons() = button;
        QCursor::setPos(m_scene->mapToGlobal(at));
        m_scene->mouseObserver()->StartMouseAction(
            tool, {QEvent::MouseButtonPress, int(button), int(button), at, int(modifiers)});
    }
    void moveTo(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        WaveToolTestModifiers() = modifiers;
        send(QEvent::MouseMove, at, Qt::NoButton, WaveToolTestHeldButtons(), modifiers);
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        WaveToolTestModifiers() = modifiers;
        WaveToolTestHeldButtons() = Qt::NoButton;
        send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    // Press, moves in steps of a few pixels to the end, release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, modifiers);
        moveSteps(from, to, modifiers);
        release(to, modifiers);
    }
    void moveSteps(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 4);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps, modifiers);
    }
    // Lets a tool that waits for a further click go.
    void endGesture()
    {
        m_scene->mouseObserver()->FinishMouseAction(TMouseObserver::kEndGestureNow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- the document ---
    TFrameRange selection() const
    {
        return m_wave->hasSelection() ? m_wave->selectionRange() : TFrameRange{0, -1};
    }
    void select(int64_t first, int64_t last, uint64_t channels)
    {
        m_wave->setSelectedRange({first, last}, channels, BUserAction(true));
    }
    qsizetype historySize() const { return m_wave->versionManager().history().size(); }
    QString lastUndoText() const { return m_wave->versionManager().history().constLast().undoText; }
    std::vector<double> samples(int32_t channel, int64_t first, int64_t last) const
    {
        const TRetainPtr<TWaveModel> model = m_wave->currentModel();
        TWaveInputStreamer<double> streamer(model, uint64_t(1) << channel,
                                            TWaveInputStreamer<double>::DefaultReadSpec(),
                                            TReadMapSystem(first, last + 1));
        std::vector<double> values(size_t(last - first + 1));
        double* channels[] = {values.data()};
        TReadBlockRequest request;
        int64_t done = 0;
        while (done < int64_t(values.size())) {
            const int32_t read = streamer.readBlock(channels, int32_t(done), int32_t(int64_t(values.size()) - done),
                                                    request);
            if (read <= 0)
                break;
            done += read;
        }
        values.resize(size_t(done));
        return values;
    }

    Wave::TPreferences m_preferences;
    TWaveMouseToolHooks m_toolHooks;
    TWaveScenePointerHooks m_pointerHooks;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    TWaveScene* m_scene = nullptr;
    int m_dragsRun = 0;
};
