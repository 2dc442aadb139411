#include "lib.qtx/source/application/input_state.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int64_t kRecentPressMs = 500;
constexpr qsizetype kInputLinearScanLimit = 8;

struct TInputState
{
    QPointer<QObject> lastPressedObject;
    int64_t lastPressTime = 0;
    QPoint lastPressPosition;
    bool popupAtPress = false;
    Qt::KeyboardModifiers lastModifiers;
    bool painted = false;
    int64_t dragStartTime = 0;
    bool widgetUpdated = false;
    bool (*timerTicking)() = nullptr;
};

TInputState& State()
{
    static TInputState state;
    return state;
}

int RoundHalfAway(qreal value)
{
    return int(value < 0 ? value - 0.5 : value + 0.5);
}

} // namespace

int gNextTabWinPresses = 0;

QObject* LastPressedObject()
{
    return State().lastPressedObject.data();
}

void SetLastPressedObject(QObject* object)
{
    State().lastPressedObject = object;
}

QPoint RoundedGlobalPosition(const QPointF& position)
{
    return QPoint(RoundHalfAway(position.x()), RoundHalfAway(position.y()));
}

int64_t LastPressTime()
{
    return State().lastPressTime;
}

QPoint LastPressPosition()
{
    return State().lastPressPosition;
}

void SetLastPress(int64_t time, const QPoint& position)
{
    State().lastPressTime = time;
    State().lastPressPosition = position;
}

QPoint RecentPressPosition(int64_t now)
{
    if (now - State().lastPressTime <= kRecentPressMs)
        return State().lastPressPosition;
    return QPoint(-1, -1);
}

bool PopupAtPress()
{
    return State().popupAtPress;
}

void SetPopupAtPress(bool open)
{
    State().popupAtPress = open;
}

Qt::KeyboardModifiers LastKeyboardModifiers()
{
    return State().lastModifiers;
}

void SetLastKeyboardModifiers(Qt::KeyboardModifiers modifiers)
{
    State().lastModifiers = modifiers;
}

bool WasPainted()
{
    return State().painted;
}

void SetPainted(bool painted)
{
    State().painted = painted;
}

int64_t DragStartTime()
{
    return State().dragStartTime;
}

void SetDragStartTime(int64_t time)
{
    State().dragStartTime = time;
}

void NoteWidgetUpdateScheduled()
{
    // A repaint the timer's own tick asks for is painted with that tick's state.
    if (State().timerTicking && State().timerTicking())
        return;
    State().widgetUpdated = true;
}

bool WidgetUpdateScheduled()
{
    return State().widgetUpdated;
}

void ClearWidgetUpdateScheduled()
{
    State().widgetUpdated = false;
}

void SetMasterTimerTickingQuery(bool (*query)())
{
    State().timerTicking = query;
}

// --- update suppression ---

qsizetype TUpdateSuppressionMap::lowerBound(const QWidget* widget) const
{
    const std::less<const QWidget*> before;
    if (m_entries.size() <= kInputLinearScanLimit) {
        qsizetype i = 0;
        while (i < m_entries.size() && before(m_entries[i].widget, widget))
            ++i;
        return i;
    }
    const auto at = std::lower_bound(m_entries.cbegin(), m_entries.cend(), widget,
                                     [&before](const TEntry& entry, const QWidget* w) { return before(entry.widget, w); });
    return at - m_entries.cbegin();
}

int32_t& TUpdateSuppressionMap::getOrInsert(const QWidget* widget)
{
    const qsizetype at = lowerBound(widget);
    if (at == m_entries.size() || m_entries[at].widget != widget)
        m_entries.insert(at, TEntry{widget, 0});
    return m_entries[at].count;
}

void TUpdateSuppressionMap::remove(const QWidget* widget)
{
    const qsizetype at = lowerBound(widget);
    if (at < m_entries.size() && m_entries[at].widget == widget)
        m_entries.removeAt(at);
}

bool TUpdateSuppressionMap::contains(const QWidget* widget) const
{
    const qsizetype at = lowerBound(widget);
    return at < m_entries.size() && m_entries[at].widget == widget;
}

TUpdateSuppressionMap& UpdateSuppressionMap()
{
    static TUpdateSuppressionMap map;
    return map;
}

// --- mouse-release calls ---

void TMouseReleaseCalls::add(QObject* object, std::function<void()> call)
{
    if (object == nullptr)
        return;
    for (const TCall& waiting : std::as_const(m_calls)) {
        if (waiting.object == object)
            return;
    }
    m_calls.append(TCall{object, std::move(call)});
}

void TMouseReleaseCalls::run()
{
    // A call may add calls of its own; they wait for the next release.
    QList<TCall> calls;
    calls.swap(m_calls);
    for (const TCall& call : std::as_const(calls)) {
        if (!call.object.isNull() && call.call)
            call.call();
    }
}

TMouseReleaseCalls& MouseReleaseCalls()
{
    static TMouseReleaseCalls calls;
    return calls;
}

// --- main windows ---

QList<QPointer<QWidget>>& MainWindowZOrder()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void MoveMainWindowToFront(QWidget* window)
{
    QList<QPointer<QWidget>>& windows = MainWindowZOrder();
    windows.removeIf([window](const QPointer<QWidget>& entry) { return entry.isNull() || entry == window; });
    windows.prepend(window);
}

int ModifierCommandCode(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (keys == Qt::ShiftModifier)
        return 5;
    if (keys == Qt::ControlModifier)
        return 1;
    if (keys == Qt::AltModifier)
        return 16;
    if (keys == Qt::MetaModifier)
        return 3;
    if (keys == (Qt::MetaModifier | Qt::ShiftModifier))
        return 7;
    return 0;
}
