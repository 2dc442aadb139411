#pragma once

// An envelope editor shown over a short mono file held in memory, the file
// active in the notification centre, so its scene shows the whole file as
// the process range. Mouse events go through the scene's mouse observer.

#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"
#include "source/wave_view/envelope_editor_tools.h"
#include "source/wave_view/wave_notification_center.h"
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
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

inline Qt::MouseButtons& EnvelopeEditorHeldButtons()
{
    static Qt::MouseButtons held = Qt::NoButton;
    return held;
}

inline Qt::KeyboardModifiers& EnvelopeEditorModifiers()
{
    static Qt::KeyboardModifiers modifiers;
    return modifiers;
}

// A flat envelope through the (position, level) pairs; selected: indices.
inline TRetainPtr<TEnvelope> MakeEditorEnvelope(std::initializer_list<std::pair<double, float>> points,
                                                std::initializer_list<int> selected = {})
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    const int count = int(points.size());
    int i = 0;
    for (const auto& [position, level] : points) {
        const uint32_t flags = i == 0 ? kFlatStartFlags : (i == count - 1 ? kFlatEndFlags : kSustainInnerFlags);
        envelope->points.append({position, level, flags});
        ++i;
    }
    for (int index : selected)
        envelope->points[index].flags |= kPointSelected;
    return envelope;
}

class EnvelopeEditorWindow : public ::testing::Test
{
protected:
    static constexpr int64_t kFrames = 1000;

    void SetUp() override
    {
        SetPhysicalInputQuery([] { return EnvelopeEditorModifiers(); }, [] { return EnvelopeEditorHeldButtons(); });
        auto memory = std::make_unique<TMemoryFile>(int(kFrames * int64_t(sizeof(float))));
        auto* samples = reinterpret_cast<float*>(memory->bytes.data());
        for (int64_t frame = 0; frame < kFrames; ++frame)
            samples[frame] = float(0.5 * std::sin(2.0 * M_PI * double(frame) / 100.0));
        m_wave = TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat32, 1, 44100),
                                         BUntitledCopy(false));
        ASSERT_TRUE(m_wave);
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        GetWaveNotificationCenter()->setActiveView(m_view);
        m_control = new TWaveEnvelopeControl();
        m_control->resize(700, 353);
    }

    void TearDown() override
    {
        if (m_control)
            m_control->scene()->mouseObserver()->FinishMouseAction(TMouseObserver::kEndGestureNow);
        delete m_control;
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete m_view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_wave = TRetainPtr<TWave>();
        SetPhysicalInputQuery(nullptr, nullptr);
        EnvelopeEditorHeldButtons() = Qt::NoButton;
        EnvelopeEditorModifiers() = {};
    }

    // Binds the list, shows the editor and paints it once.
    void attach(int32_t scaleKind)
    {
        m_control->setEnvelopes(&m_envelopes, scaleKind);
        QObject::connect(scene(), &TWaveEnvelopeScene::signalEnvelopeChange, [this] { ++m_signals; });
        m_control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_control));
        paint();
        ASSERT_TRUE(scene()->isActive());
    }
    void paint() { scene()->repaint(); }

    TWaveEnvelopeScene* scene() const { return m_control->scene(); }
    const TEnvelope& envelope(int index = 0) const { return *m_envelopes[index]; }
    std::vector<float> levels(int index = 0) const
    {
        std::vector<float> result;
        for (const TEnvelopePoint& p : envelope(index).points)
            result.push_back(p.level);
        return result;
    }
    std::vector<double> positions(int index = 0) const
    {
        std::vector<double> result;
        for (const TEnvelopePoint& p : envelope(index).points)
            result.push_back(p.position);
        return result;
    }
    std::vector<int> selected(int index = 0) const
    {
        std::vector<int> result;
        for (int i = 0; i < envelope(index).points.size(); ++i) {
            if (envelope(index).points[i].flags & kPointSelected)
                result.push_back(i);
        }
        return result;
    }
    int undoSteps() const { return scene()->undoList().count(); }

    // Where the painter drew the point (from its screen point cache).
    QPoint pointPixel(int pointIndex, int envelopeIndex = 0) const
    {
        TWaveEnvelopePointCache& cache = scene()->viewContext().screenPoints;
        const TWaveEnvelopePointCache::TEntry* entry = cache.find(envelope(envelopeIndex).uid);
        if (!entry || entry->start < 0 || pointIndex - entry->start >= int(entry->lower.size()))
            return QPoint(-1, -1);
        const QPointF p = entry->lower[size_t(pointIndex - entry->start)];
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }
    // The middle of the straight segment that starts at the point.
    QPoint segmentMiddle(int pointIndex) const
    {
        return (pointPixel(pointIndex) + pointPixel(pointIndex + 1)) / 2;
    }

    // --- events on the scene ---
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QCursor::setPos(scene()->mapToGlobal(at));
        QMouseEvent event(type, QPointF(at), QPointF(scene()->mapToGlobal(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(scene(), &event);
    }
    void press(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        EnvelopeEditorModifiers() = modifiers;
        EnvelopeEditorHeldButtons() = Qt::LeftButton;
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void moveTo(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        EnvelopeEditorModifiers() = modifiers;
        send(QEvent::MouseMove, at, Qt::NoButton, EnvelopeEditorHeldButtons(), modifiers);
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        EnvelopeEditorModifiers() = modifiers;
        EnvelopeEditorHeldButtons() = Qt::NoButton;
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at, modifiers);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, modifiers);
        const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 4);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps, modifiers);
        release(to, modifiers);
    }
    // Ends a tool that waits for a further click, as the double-click interval would.
    void endGesture()
    {
        scene()->mouseObserver()->FinishMouseAction(TMouseObserver::kEndGestureNow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    TWaveEnvelopeControl* m_control = nullptr;
    TEnvelopeList m_envelopes;
    int m_signals = 0;
};
