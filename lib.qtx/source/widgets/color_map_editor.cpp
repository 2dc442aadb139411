#include "lib.qtx/source/widgets/color_map_editor.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/widgets/color_triangle_dialog.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kColorMapHandleWidth = 8;
constexpr int kColorMapHandleHeight = 12;

// Colour 8 of the active scheme stands for disabled parts.
QColor ColorMapDisabledColor(const QWidget* widget)
{
    if (const auto& scheme = GuiHooks().schemeColor) {
        const QColor color = scheme(8);
        if (color.isValid())
            return color;
    }
    return widget->palette().color(QPalette::Disabled, QPalette::WindowText);
}

TValueColorStops ColorMapValueStops(const TColorMap& map)
{
    TValueColorStops stops;
    stops.reserve(map.size());
    for (const TGradientStop& stop : map)
        stops.append({stop.position, stop.color});
    return stops;
}

QString ColorMapText(const char* text)
{
    return QCoreApplication::translate("UI", text);
}

} // namespace

bool SameColorMap(const TColorMap& a, const TColorMap& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TGradientStop& x, const TGradientStop& y) {
        return x.position == y.position && x.color == y.color;
    });
}

// ---- TColorMapEditor

TColorMapEditor::TColorMapEditor(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(60, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_labelArea = new TLabelArea(this);
    m_labelArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_labelArea->setFixedHeight(12);
    m_handleArea = new TColorHandleArea(this);
    m_handleArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_handleArea->setFixedHeight(12);
    m_handleArea->setContentsMargins(0, 0, 0, 0);
    m_groove = new TColorGroove(this);
    layout->addWidget(m_labelArea);
    layout->addWidget(m_handleArea);
    layout->addWidget(m_groove);

    const TColorMap initial = {
        {1.0, QColor(255, 0, 0)},   {0.8, QColor(255, 255, 0)}, {0.7, QColor(0, 255, 0)}, {0.6, QColor(0, 255, 255)},
        {0.5, QColor(0, 0, 255)},   {0.4, QColor(128, 0, 128)}, {0.0, QColor(0, 0, 0)},
    };
    setColorMap(initial, false);
}

TColorMapEditor::~TColorMapEditor() = default;

TColorMap& TColorMapEditor::clipboard()
{
    static TColorMap map;
    return map;
}

TColorMap TColorMapEditor::colorMap() const
{
    TColorMap map;
    map.reserve(m_handles.size());
    for (const TColorHandle* handle : m_handles)
        map.append({handle->position(), handle->color()});
    std::stable_sort(map.begin(), map.end(),
                     [](const TGradientStop& a, const TGradientStop& b) { return a.position < b.position; });
    return map;
}

TColorMapEditor::TPositionRange TColorMapEditor::positionRange(const TColorMap& map)
{
    TPositionRange range;
    if (map.isEmpty())
        return range;
    range.lowest = map.first().position;
    range.highest = range.lowest;
    for (const TGradientStop& stop : map) {
        range.lowest = std::min(range.lowest, stop.position);
        range.highest = std::max(range.highest, stop.position);
    }
    range.valid = true;
    return range;
}

int TColorMapEditor::labelDecimals(const TColorMap& map)
{
    const TPositionRange range = positionRange(map);
    const double extent = range.highest - range.lowest;
    return extent <= 1 ? 2 : extent <= 10 ? 1 : 0;
}

void TColorMapEditor::setColorMap(const TColorMap& map, bool silent)
{
    if (map.size() < 2)
        return;
    // A stop off the number line would break the order and the geometry.
    if (std::any_of(map.begin(), map.end(), [](const TGradientStop& stop) { return !std::isfinite(stop.position); }))
        return;
    if (SameColorMap(map, colorMap()))
        return;
    TColorMap sorted = map;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TGradientStop& a, const TGradientStop& b) { return a.position < b.position; });
    qDeleteAll(m_handles);
    m_handles.clear();
    for (const TGradientStop& stop : sorted)
        m_handles.append(newHandle(stop.position, stop.color));
    for (TColorHandle* handle : m_handles) {
        placeHandle(handle);
        handle->show();
    }
    notifyColorMapChanged(silent);
    m_handleArea->update();
    m_labelArea->update();
}

TColorHandle* TColorMapEditor::newHandle(double position, const QColor& color)
{
    return new TColorHandle(this, position, color, m_handleArea);
}

std::optional<double> TColorMapEditor::positionAt(int index) const
{
    if (index < 0 || index >= m_handles.size())
        return std::nullopt;
    return m_handles[index]->position();
}

void TColorMapEditor::setHandlePosition(int index, double position)
{
    if (index < 0 || index >= m_handles.size())
        return;
    TColorHandle* handle = m_handles[index];
    handle->setPosition(position);
    placeHandle(handle);
    handle->update();
    m_handleArea->update();
    m_labelArea->update();
    notifyColorMapChanged(false);
}

void TColorMapEditor::addHandle(const QColor& color, const QPoint& pointInGroove)
{
    // The position comes from the stops already there: counted in, the new
    // handle's provisional 0 would stretch the range of a map above 0.
    TColorHandle* handle = newHandle(0.0, color);
    handle->move(pointInGroove.x() - kColorMapHandleWidth / 2, 0);
    handle->setPosition(positionFromPixel(handle));
    m_handles.append(handle);
    handle->show();
    sortHandles();
    notifyColorMapChanged(false);
}

void TColorMapEditor::removeHandle(int index)
{
    if (index < 0 || index >= m_handles.size())
        return;
    delete m_handles.takeAt(index);
    notifyColorMapChanged(false);
}

QString TColorMapEditor::labelFor(double position, int decimals) const
{
    if (m_labelFormatter)
        return m_labelFormatter(position);
    return QString::number(position, 'f', decimals);
}

void TColorMapEditor::setLabelsShown(bool shown)
{
    m_labelsShown = shown;
    m_labelArea->setVisible(shown);
}

void TColorMapEditor::notifyColorMapChanged(bool silent)
{
    m_groove->regenerateImage();
    m_groove->update();
    if (m_labelArea->isVisible())
        m_labelArea->update();
    if (!silent)
        emit signalUpdatedColorGroove();
}

int TColorMapEditor::span() const
{
    return m_handleArea->contentsRect().width() - 2 * kSpanInset;
}

double TColorMapEditor::positionFromPixel(const TColorHandle* handle) const
{
    const TPositionRange range = positionRange(colorMap());
    const int s = span();
    if (s <= 0)
        return range.lowest;
    const double centre = std::clamp(handle->x() + kColorMapHandleWidth / 2 - kSpanInset, 0, s);
    return centre / s * (range.highest - range.lowest) + range.lowest;
}

void TColorMapEditor::placeHandle(TColorHandle* handle)
{
    const TPositionRange range = positionRange(colorMap());
    const double extent = range.highest - range.lowest;
    const double fraction = extent > 0 ? (handle->position() - range.lowest) / extent : 0.0;
    const double x = fraction * std::max(span(), 0) + kSpanInset - kColorMapHandleWidth / 2;
    handle->move(int(std::round(x)), 0);
}

void TColorMapEditor::sortHandles()
{
    std::stable_sort(m_handles.begin(), m_handles.end(),
                     [](const TColorHandle* a, const TColorHandle* b) { return a->position() < b->position(); });
}

void TColorMapEditor::editColorHandleColor(TColorHandle* handle)
{
    if (!handle)
        return;
    QPointer<TColorHandle> guarded(handle);
    QColor color = handle->color();
    ChooseColorWithTriangle(m_handleArea, color, [this, guarded](const QColor& live) {
        if (!guarded)
            return;
        guarded->setColor(live);
        notifyColorMapChanged(false);
    });
}

void TColorMapEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (TColorHandle* handle : m_handles)
        placeHandle(handle);
}

// ---- TColorHandle

TColorHandle::TColorHandle(TColorMapEditor* editor, double position, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_position(position)
    , m_color(color)
{
    setFixedSize(kColorMapHandleWidth, kColorMapHandleHeight);
    setToolTip(m_editor->labelFor(m_position, 1));
}

void TColorHandle::setPosition(double position)
{
    m_position = position;
    setToolTip(m_editor->labelFor(m_position, 1));
}

void TColorHandle::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TColorHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(isEnabled() ? m_color : ColorMapDisabledColor(this));
    const QPolygonF box{QPointF(4, 12), QPointF(0, 8), QPointF(0, 0), QPointF(8, 0), QPointF(8, 8), QPointF(4, 12)};
    painter.drawPolygon(box);
}

// ---- TColorHandleArea

TColorHandleArea::TColorHandleArea(TColorMapEditor* editor)
    : QWidget(editor)
    , m_editor(editor)
{
}

int TColorHandleArea::handleIndexAt(const QPoint& point, bool includeEnds) const
{
    const QList<TColorHandle*>& handles = m_editor->handles();
    const int count = int(handles.size());
    for (int i = includeEnds ? 0 : 1; i < (includeEnds ? count : count - 1); ++i) {
        if (handles[i]->geometry().contains(point))
            return i;
    }
    return -1;
}

void TColorHandleArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int index = handleIndexAt(point, false);
        if (index < 0)
            return;
        m_dragged = m_editor->handles()[index];
        m_grabOffset = m_dragged->x() - point.x();
    } else if (event->button() == Qt::RightButton) {
        openColorHandleMenu(handleIndexAt(point, true));
    }
}

void TColorHandleArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragged)
        return;
    m_dragged->move(m_grabOffset + event->position().toPoint().x(), 0);
    m_dragged->setPosition(m_editor->positionFromPixel(m_dragged));
    m_editor->placeHandle(m_dragged);
    m_editor->sortHandles();
    m_editor->notifyColorMapChanged(false);
    update();
}

void TColorHandleArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragged.clear();
}

void TColorHandleArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = handleIndexAt(event->position().toPoint(), true);
    if (index >= 0)
        m_editor->editColorHandleColor(m_editor->handles()[index]);
}

QMenu* TColorHandleArea::buildColorHandleMenu(int index)
{
    QMenu* menu = NewApplicationMenu(this);
    const int last = int(m_editor->handles().size()) - 1;
    QAction* remove = menu->addAction(NamedIcon(QStringLiteral("delete 16")), ColorMapText("Delete"));
    remove->setEnabled(index != 0 && index != last);
    connect(remove, &QAction::triggered, m_editor, [editor = m_editor, index] { editor->removeHandle(index); });
    menu->addSeparator();
    QAction* edit = menu->addAction(NamedIcon(QStringLiteral("colors 16")), ColorMapText("Edit Color..."));
    QPointer<TColorHandle> handle = m_editor->handles()[index];
    connect(edit, &QAction::triggered, m_editor, [editor = m_editor, handle] {
        if (handle)
            editor->editColorHandleColor(handle);
    });
    if (const auto& extend = m_editor->menuExtender())
        extend(*menu, index, index == last);
    return menu;
}

void TColorHandleArea::openColorHandleMenu(int index)
{
    if (index < 0 || index >= m_editor->handles().size())
        return;
    const std::unique_ptr<QMenu> menu(buildColorHandleMenu(index));
    ExecApplicationMenu(menu.get(), QCursor::pos());
}

// ---- TColorGroove

TColorGroove::TColorGroove(TColorMapEditor* editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setMinimumWidth(40);
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(0, 0, 0, 0);
}

QRect TColorGroove::imageRect() const
{
    return contentsRect().adjusted(TColorMapEditor::kSpanInset, 0, -TColorMapEditor::kSpanInset, -1);
}

void TColorGroove::regenerateImage()
{
    const QRect rect = imageRect();
    m_image = rect.isValid() ? MakeStopsGradientImage(true, rect.size(), ColorMapValueStops(m_editor->colorMap()))
                             : QImage();
    update();
}

void TColorGroove::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    regenerateImage();
}

void TColorGroove::createHandleAt(const QPoint& point)
{
    if (m_image.isNull())
        return;
    const int column = std::clamp(point.x() - TColorMapEditor::kSpanInset, 0, m_image.width() - 1);
    const int row = std::min(2, m_image.height() - 1);
    m_editor->addHandle(QColor(m_image.pixel(column, row)), point);
}

QMenu* TColorGroove::buildMenu(const QPoint& point)
{
    QMenu* menu = NewApplicationMenu(this);
    connect(menu->addAction(ColorMapText("Create Color Handle Here")), &QAction::triggered, this,
            [this, point] { createHandleAt(point); });
    menu->addSeparator();
    connect(menu->addAction(NamedIcon(QStringLiteral("copy 16")), ColorMapText("Copy")), &QAction::triggered,
            m_editor, [editor = m_editor] { TColorMapEditor::clipboard() = editor->colorMap(); });
    QAction* paste = menu->addAction(NamedIcon(QStringLiteral("paste 16")), ColorMapText("Paste"));
    paste->setEnabled(!TColorMapEditor::clipboard().isEmpty());
    connect(paste, &QAction::triggered, m_editor,
            [editor = m_editor] { editor->setColorMap(TColorMapEditor::clipboard(), false); });
    return menu;
}

void TColorGroove::openMenu(const QPoint& point)
{
    const std::unique_ptr<QMenu> menu(buildMenu(point));
    ExecApplicationMenu(menu.get(), QCursor::pos());
}

void TColorGroove::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        openMenu(event->position().toPoint());
}

void TColorGroove::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        createHandleAt(event->position().toPoint());
}

void TColorGroove::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled()) {
        painter.fillRect(contentsRect(), ColorMapDisabledColor(this));
        return;
    }
    painter.drawImage(QPoint(TColorMapEditor::kSpanInset, 0), m_image);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(imageRect());
}

// ---- TLabelArea

TLabelArea::TLabelArea(TColorMapEditor* editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setContentsMargins(0, 0, 0, 0);
}

void TLabelArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int decimals = TColorMapEditor::labelDecimals(m_editor->colorMap());
    const TFontRegistry* fonts = TFontRegistry::instance();
    const QFont font = fonts ? fonts->font(0, TFontRegistry::Regular) : this->font();
    const QFontMetrics metrics = fonts ? fonts->fontMetrics(0, TFontRegistry::Regular) : fontMetrics();
    const QColor color = isEnabled() ? palette().color(QPalette::WindowText) : ColorMapDisabledColor(this);
    painter.setFont(font);
    painter.setPen(color);
    painter.setBrush(color);
    for (const TColorHandle* handle : m_editor->handles()) {
        const QString text = m_editor->labelFor(handle->position(), decimals);
        const int textWidth = metrics.horizontalAdvance(text);
        int x = handle->x() - 2;
        // Near the right edge the text ends at the handle instead of running off.
        if (width() < x + textWidth)
            x = handle->x() + 6 - textWidth;
        painter.drawText(QPoint(x, metrics.height() - 2), text);
    }
}
