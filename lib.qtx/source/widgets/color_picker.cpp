#include "lib.qtx/source/widgets/color_picker.h"

#include "lib.qtx/source/widgets/color_triangle.h"
#include "lib.qtx/source/widgets/color_triangle_dialog.h"
#include "lib.qtx/source/widgets/screen_queries.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <iterator>

namespace {

// The CSS named colours grouped by hue; #ffa07a comes twice, so the grid
// shows it once.
constexpr QRgb kColorPickerStandardColors[] = {
    // reds and pinks
    0xcd5c5c, 0xf08080, 0xfa8072, 0xe9967a, 0xffa07a, 0xdc143c, 0xff0000, 0xb22222, 0x8b0000, 0xffc0cb, 0xffb6c1,
    0xff69b4, 0xff1493, 0xc71585, 0xdb7093,
    // oranges and yellows
    0xffa07a, 0xff7f50, 0xff6347, 0xff4500, 0xff8c00, 0xffa500, 0xffd700, 0xffff00, 0xffffe0, 0xfffacd, 0xfafad2,
    0xffefd5, 0xffe4b5, 0xffdab9, 0xeee8aa, 0xf0e68c, 0xbdb76b,
    // purples
    0xe6e6fa, 0xd8bfd8, 0xdda0dd, 0xee82ee, 0xda70d6, 0xff00ff, 0xba55d3, 0x9370db, 0x8a2be2, 0x9400d3, 0x9932cc,
    0x8b008b, 0x800080, 0x4b0082, 0x6a5acd, 0x483d8b, 0x7b68ee,
    // greens
    0xadff2f, 0x7fff00, 0x7cfc00, 0x00ff00, 0x32cd32, 0x98fb98, 0x90ee90, 0x00fa9a, 0x00ff7f, 0x3cb371, 0x2e8b57,
    0x228b22, 0x008000, 0x006400, 0x9acd32, 0x6b8e23, 0x808000, 0x556b2f, 0x66cdaa, 0x8fbc8f, 0x20b2aa, 0x008b8b,
    0x008080,
    // cyans and blues
    0x00ffff, 0xe0ffff, 0xafeeee, 0x7fffd4, 0x40e0d0, 0x48d1cc, 0x00ced1, 0x5f9ea0, 0x4682b4, 0xb0c4de, 0xb0e0e6,
    0xadd8e6, 0x87ceeb, 0x87cefa, 0x00bfff, 0x1e90ff, 0x6495ed, 0x4169e1, 0x0000ff, 0x0000cd, 0x00008b, 0x000080,
    0x191970,
    // browns
    0xfff8dc, 0xffebcd, 0xffe4c4, 0xffdead, 0xf5deb3, 0xdeb887, 0xd2b48c, 0xbc8f8f, 0xf4a460, 0xdaa520, 0xb8860b,
    0xcd853f, 0xd2691e, 0x8b4513, 0xa0522d, 0xa52a2a, 0x800000,
    // whites
    0xffffff, 0xfffafa, 0xf0fff0, 0xf5fffa, 0xf0ffff, 0xf0f8ff, 0xf8f8ff, 0xf5f5f5, 0xfff5ee, 0xf5f5dc, 0xfdf5e6,
    0xfffaf0, 0xfffff0, 0xfaebd7, 0xfaf0e6, 0xfff0f5, 0xffe4e1,
    // greys
    0xdcdcdc, 0xd3d3d3, 0xc0c0c0, 0xa9a9a9, 0x808080, 0x696969, 0x778899, 0x708090, 0x2f4f4f, 0x000000};
static_assert(std::size(kColorPickerStandardColors) == 139);

constexpr int kColorPickerCellWidth = 24;
constexpr int kColorPickerCellHeight = 21;

// Colours from the triangle are HSV: cells match on the value alone.
bool ColorPickerSameColor(const QColor& a, const QColor& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.rgba() == b.rgba();
}

} // namespace

// ---- QtColorPicker

QtColorPicker::QtColorPicker(QWidget* parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setCheckable(true);
    setWhatsThis(QCoreApplication::translate("QtColorPicker", "Edit the color of associated element."));
    m_popup = new TColorPickerPopup(TColorPickerPopup::kColumns, m_colorDialog, this);
    connect(m_popup, &TColorPickerPopup::selected, this, &QtColorPicker::setCurrentColor);
    connect(m_popup, &TColorPickerPopup::hid, this, &QtColorPicker::popupClosed);
    connect(this, &QPushButton::toggled, this, &QtColorPicker::buttonPressed);
}

QtColorPicker::~QtColorPicker() = default;

void QtColorPicker::addColor(const QColor& color, const QString& text, int index)
{
    if (m_popup)
        m_popup->addColorItem(color, text, index);
    if (!m_firstColorAdded) {
        m_firstColorAdded = true;
        m_color = color;
        setText(text);
        m_iconStale = true;
        update();
    }
}

void QtColorPicker::addStandardColors()
{
    if (m_standardColorsAdded)
        return;
    m_standardColorsAdded = true;
    for (const QRgb rgb : kColorPickerStandardColors)
        addColor(QColor::fromRgb(rgb), QString(), -1);
    if (m_withTransparent)
        addColor(QColor(Qt::transparent), QCoreApplication::translate("QtColorPicker", "Transparent"), -1);
}

void QtColorPicker::setColorQuietly(const QColor& color)
{
    m_color = color;
    m_iconStale = true;
    update();
}

void QtColorPicker::setPressHandler(std::function<void()> handler)
{
    delete m_popup;
    m_popup = nullptr;
    m_pressHandler = std::move(handler);
    connect(this, &QPushButton::pressed, this, [this] {
        if (m_pressHandler)
            m_pressHandler();
    });
}

void QtColorPicker::setCurrentColor(const QColor& col)
{
    if (!col.isValid() || ColorPickerSameColor(col, m_color))
        return;
    // Without a popup (a press handler replaced it) there are no cells.
    TColorPickerItem* item = nullptr;
    if (m_popup) {
        item = m_popup->itemForColor(col);
        if (!item) {
            addColor(col, QString(), 0);
            item = m_popup->itemForColor(col);
        }
    }
    m_color = col;
    setText(!m_fixedText.isEmpty() ? m_fixedText : item ? item->text() : QString());
    m_iconStale = true;
    if (m_popup)
        m_popup->hide();
    repaint();
    if (m_popup) {
        m_popup->setLastSelectedColor(col);
        if (item)
            item->setSelected(true);
    }
    emit colorChanged(col);
}

void QtColorPicker::buttonPressed(bool toggled)
{
    if (m_popupSuppressed || !toggled || !m_popup)
        return;
    addStandardColors();

    QPoint position = mapToGlobal(rect().bottomLeft());
    const QRect area = GetVirtualDesktopGeometry();
    const QSize hint = m_popup->sizeHint();
    position.setX(std::max(position.x(), area.left()));
    position.setY(std::max(position.y(), area.top()));
    if (area.width() < position.x() + hint.width())
        position.setX(area.width() - hint.width());
    if (area.bottom() < position.y() + hint.height())
        position.setY(area.bottom() - hint.height());
    m_popup->move(position);

    m_popup->deselectAll();
    if (TColorPickerItem* item = m_popup->itemForColor(m_color))
        item->setSelected(true);

    clearFocus();
    update();
    m_popup->setFocus();
    m_popup->show();
}

void QtColorPicker::popupClosed()
{
    setChecked(false);
    setFocus();
}

void QtColorPicker::paintEvent(QPaintEvent* event)
{
    if (m_iconStale) {
        QPixmap pixmap(24, 24);
        pixmap.fill(palette().color(QPalette::Dark));
        QColor shown = m_color;
        // An exact grey is moved off the grey line by one step of red.
        if (shown.isValid() && shown.red() == shown.green() && shown.green() == shown.blue())
            shown.setRed(shown.red() >= 128 ? shown.red() - 1 : shown.red() + 1);
        {
            QPainter painter(&pixmap);
            painter.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), shown);
        }
        setIcon(QIcon(pixmap));
        m_iconStale = false;
    }
    QPushButton::paintEvent(event);
}

// ---- TColorPickerPopup

TColorPickerPopup::TColorPickerPopup(int width, bool withMoreButton, QtColorPicker* parent)
    : QFrame(parent, Qt::Popup)
    , m_picker(parent)
{
    Q_UNUSED(width);
    setFrameStyle(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (withMoreButton) {
        m_moreButton = new TColorPickerButton(this);
        m_moreButton->setFixedSize(kColorPickerCellWidth, kColorPickerCellHeight);
        m_moreButton->setFrameRect(QRect(2, 2, 20, 17));
        connect(m_moreButton, &TColorPickerButton::clicked, this, &TColorPickerPopup::getColorFromDialog);
    }
    rebuildGrid();
}

TColorPickerPopup::~TColorPickerPopup() = default;

void TColorPickerPopup::addColorItem(const QColor& color, const QString& text, int index)
{
    if (TColorPickerItem* existing = itemForColor(color)) {
        deselectAll();
        existing->setSelected(true);
        return;
    }
    auto* item = new TColorPickerItem(color, text, this);
    if (TColorPickerItem* last = itemForColor(m_lastSelected)) {
        last->setSelected(false);
    } else {
        deselectAll();
        item->setSelected(true);
        m_lastSelected = color;
    }
    item->setFocus();
    connect(item, &TColorPickerItem::selected, this, &TColorPickerPopup::updateSelected);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    rebuildGrid();
    update();
}

TColorPickerItem* TColorPickerPopup::itemForColor(const QColor& color) const
{
    for (TColorPickerItem* item : m_items) {
        if (ColorPickerSameColor(item->color(), color))
            return item;
    }
    return nullptr;
}

QWidget* TColorPickerPopup::cellWidget(int row, int column) const
{
    const auto rowAt = m_cells.constFind(row);
    if (rowAt == m_cells.constEnd())
        return nullptr;
    return rowAt->value(column, nullptr);
}

void TColorPickerPopup::deselectAll()
{
    for (TColorPickerItem* item : m_items)
        item->setSelected(false);
}

void TColorPickerPopup::setLastSelectedColor(const QColor& color)
{
    deselectAll();
    m_lastSelected = color;
}

void TColorPickerPopup::rebuildGrid()
{
    delete m_grid;
    m_cells.clear();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setSpacing(0);
    int row = 0;
    int column = 0;
    for (TColorPickerItem* item : m_items) {
        m_grid->addWidget(item, row, column);
        m_cells[row][column] = item;
        if (++column == m_columns) {
            column = 0;
            ++row;
        }
    }
    if (m_moreButton) {
        m_grid->addWidget(m_moreButton, row, column);
        m_cells[row][column] = m_moreButton;
    }
    updateGeometry();
    adjustSize();
}

void TColorPickerPopup::choose(TColorPickerItem* item)
{
    deselectAll();
    item->setSelected(true);
    m_lastSelected = item->color();
    emit selected(item->color());
    hide();
}

void TColorPickerPopup::updateSelected()
{
    auto* chosen = qobject_cast<TColorPickerItem*>(sender());
    for (TColorPickerItem* item : m_items) {
        if (item != chosen)
            item->setSelected(false);
    }
    if (chosen) {
        m_lastSelected = chosen->color();
        emit selected(chosen->color());
    }
    hide();
}

void TColorPickerPopup::getColorFromDialog()
{
    // The popup grabs mouse and keyboard: it goes before the dialog runs.
    hide();
    TColorTriangleDialog dialog(parentWidget());
    dialog.m_colorTriangle->setColor(QColor::fromRgba(m_lastSelected.rgba()));
    connect(dialog.m_colorTriangle, &QtColorTriangle::colorChanged, m_picker, &QtColorPicker::colorChanged);
    if (dialog.exec() == QDialog::Accepted) {
        const QColor chosen = dialog.m_colorTriangle->color();
        addColorItem(chosen, QString(), 0);
        m_lastSelected = chosen;
        emit selected(chosen);
    } else {
        emit m_picker->colorChanged(m_lastSelected);
    }
}

void TColorPickerPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        hide();
}

void TColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    int row = 0;
    int column = 0;
    bool found = false;
    for (auto rowAt = m_cells.cbegin(); rowAt != m_cells.cend() && !found; ++rowAt) {
        for (auto cell = rowAt->cbegin(); cell != rowAt->cend(); ++cell) {
            if (cell.value() && cell.value()->hasFocus()) {
                row = rowAt.key();
                column = cell.key();
                found = true;
                break;
            }
        }
    }
    const bool rowFollows = m_cells.contains(row + 1);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* item = qobject_cast<TColorPickerItem*>(cellWidget(row, column)))
            choose(item);
        return;
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Left:
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = m_grid->columnCount() - 1;
        }
        break;
    case Qt::Key_Up:
        if (row > 0)
            --row;
        else
            column = 0;
        break;
    case Qt::Key_Right:
        if (cellWidget(row, column + 1)) {
            ++column;
        } else if (rowFollows) {
            ++row;
            column = 0;
        }
        break;
    case Qt::Key_Down:
        if (rowFollows) {
            if (cellWidget(row + 1, column)) {
                ++row;
            } else if (m_grid->columnCount() >= 2) {
                int empty = 1;
                while (cellWidget(row + 1, empty))
                    ++empty;
                ++row;
                column = empty - 1;
            }
        }
        break;
    default:
        event->ignore();
        return;
    }
    if (QWidget* widget = cellWidget(row, column))
        widget->setFocus();
}

void TColorPickerPopup::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    for (TColorPickerItem* item : m_items) {
        if (item->isSelected()) {
            item->setFocus();
            return;
        }
    }
    if (QWidget* first = cellWidget(0, 0); first && !m_items.isEmpty())
        first->setFocus();
    else
        setFocus();
}

void TColorPickerPopup::hideEvent(QHideEvent* event)
{
    setFocus();
    emit hid();
    QFrame::hideEvent(event);
}

// ---- TColorPickerItem

TColorPickerItem::TColorPickerItem(const QColor& color, const QString& text, QWidget* parent)
    : QFrame(parent)
    , m_color(color)
    , m_text(text)
{
    setToolTip(text);
    setFixedSize(kColorPickerCellWidth, kColorPickerCellHeight);
    setMouseTracking(true);
}

void TColorPickerItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TColorPickerItem::setColor(const QColor& color, const QString& text)
{
    m_color = color;
    m_text = text;
    setToolTip(text);
    update();
}

void TColorPickerItem::mousePressEvent(QMouseEvent*)
{
    setFocus();
    update();
}

void TColorPickerItem::mouseMoveEvent(QMouseEvent*)
{
    setFocus();
    update();
}

void TColorPickerItem::mouseReleaseEvent(QMouseEvent*)
{
    m_selected = true;
    update();
    emit selected();
}

void TColorPickerItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width() - 1;
    const int h = height() - 1;
    if (m_selected) {
        painter.setPen(QPen(Qt::gray, 0));
        painter.drawRect(1, 1, w - 2, h - 2);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(3, 3, w - 6, h - 6);
    painter.fillRect(QRect(QPoint(4, 4), QPoint(w - 4, h - 4)), m_color);
    if (m_color == QColor(Qt::transparent))
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(0, 0, w, h);
    }
}

// ---- TColorPickerButton

TColorPickerButton::TColorPickerButton(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel);
    setMouseTracking(true);
}

void TColorPickerButton::mousePressEvent(QMouseEvent*)
{
    setFrameShadow(QFrame::Sunken);
    update();
}

void TColorPickerButton::mouseMoveEvent(QMouseEvent*)
{
    setFocus();
    update();
}

void TColorPickerButton::mouseReleaseEvent(QMouseEvent*)
{
    setFrameShadow(QFrame::Raised);
    repaint();
    emit clicked();
}

void TColorPickerButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (parentWidget())
            QCoreApplication::sendEvent(parentWidget(), event);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setFrameShadow(QFrame::Sunken);
        update();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void TColorPickerButton::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (parentWidget())
            QCoreApplication::sendEvent(parentWidget(), event);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setFrameShadow(QFrame::Raised);
        repaint();
        emit clicked();
        return;
    default:
        QFrame::keyReleaseEvent(event);
    }
}

void TColorPickerButton::focusInEvent(QFocusEvent* event)
{
    setFrameShadow(QFrame::Raised);
    update();
    QFrame::focusInEvent(event);
}

void TColorPickerButton::focusOutEvent(QFocusEvent* event)
{
    setFrameShadow(QFrame::Raised);
    update();
    QFrame::focusOutEvent(event);
}

void TColorPickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::SolidLine));
    const int shift = frameShadow() == QFrame::Sunken ? 1 : 0;
    const QPoint centre = rect().center();
    for (const int dx : {-4, 0, 4})
        painter.drawRect(centre.x() + dx + shift, centre.y() + shift, 1, 1);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}
