#include "lib.qtx/source/docking/panel_frame_layout.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

constexpr int kPanelFrameLayoutMaxSize = 16777215; // QWIDGETSIZE_MAX

} // namespace

TPanelFrameLayout::TPanelFrameLayout(QWidget* frame)
    : QLayout(frame)
{
}

TPanelFrameLayout::~TPanelFrameLayout()
{
    for (QLayoutItem*& item : m_items) {
        delete item;
        item = nullptr;
    }
}

int TPanelFrameLayout::frameWidth() const
{
    const QWidget* frame = parentWidget();
    return frame ? frame->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, frame) : 0;
}

int TPanelFrameLayout::captionMargin() const
{
    const QWidget* frame = parentWidget();
    return frame ? frame->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, frame) : 0;
}

void TPanelFrameLayout::setWidgetForRole(int role, QWidget* widget)
{
    if (role < 0 || role >= kRoleCount)
        return;
    QWidget* old = widgetForRole(role);
    if (old == widget)
        return;
    if (old) {
        old->hide();
        removeWidget(old);
    }
    // removeWidget has taken and deleted the old item through takeAt.
    delete m_items[role];
    m_items[role] = nullptr;
    if (widget) {
        addChildWidget(widget);
        m_items[role] = new QWidgetItemV2(widget);
        widget->show();
    }
    invalidate();
}

QWidget* TPanelFrameLayout::widgetForRole(int role) const
{
    if (role < 0 || role >= kRoleCount || !m_items[role])
        return nullptr;
    return m_items[role]->widget();
}

void TPanelFrameLayout::addItem(QLayoutItem*)
{
}

int TPanelFrameLayout::count() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](QLayoutItem* item) { return item != nullptr; }));
}

int TPanelFrameLayout::roleOfFilledIndex(int index) const
{
    int filled = 0;
    for (int role = 0; role < kRoleCount; ++role) {
        if (!m_items[role])
            continue;
        if (filled == index)
            return role;
        ++filled;
    }
    return -1;
}

QLayoutItem* TPanelFrameLayout::itemAt(int index) const
{
    const int role = roleOfFilledIndex(index);
    return role < 0 ? nullptr : m_items[role];
}

QLayoutItem* TPanelFrameLayout::takeAt(int index)
{
    const int role = roleOfFilledIndex(index);
    if (role < 0)
        return nullptr;
    QLayoutItem* item = m_items[role];
    m_items[role] = nullptr;
    invalidate();
    return item;
}

int TPanelFrameLayout::captionHeight() const
{
    if (QLayoutItem* caption = m_items[kRoleCaptionBar])
        return caption->widget() ? caption->widget()->sizeHint().height() : caption->sizeHint().height();
    const QWidget* frame = parentWidget();
    const int fontHeight = frame ? frame->fontMetrics().height() : 0;
    // The absent buttons count as 0 pixels high.
    return std::max(0 + 2, fontHeight + 2 * captionMargin());
}

int TPanelFrameLayout::minimumCaptionWidth() const
{
    if (QLayoutItem* caption = m_items[kRoleCaptionBar])
        return caption->widget() ? caption->widget()->minimumSizeHint().width() : caption->minimumSize().width();
    return captionHeight() + 2 * frameWidth() + 3 * captionMargin();
}

QSize TPanelFrameLayout::sizeFromContent(const QSize& content) const
{
    const int fw = frameWidth();
    int width = std::max(content.width(), minimumCaptionWidth());
    int height = std::max(content.height(), 0);
    width = std::max(width + 2 * fw, foldedLength);
    height = height + captionHeight() + 2 * fw;
    width = std::min(width, kPanelFrameLayoutMaxSize);
    height = std::min(height, kPanelFrameLayoutMaxSize);
    if (content.width() < 0)
        width = -1;
    if (content.height() < 0)
        height = -1;
    return QSize(width, height);
}

QSize TPanelFrameLayout::sizeHint() const
{
    QLayoutItem* content = m_items[kRoleContent];
    return sizeFromContent(content ? content->sizeHint() : QSize(-1, -1));
}

QSize TPanelFrameLayout::minimumSize() const
{
    QLayoutItem* content = m_items[kRoleContent];
    return sizeFromContent(content ? content->minimumSize() : QSize(0, 0));
}

QSize TPanelFrameLayout::maximumSize() const
{
    if (QLayoutItem* content = m_items[kRoleContent])
        return sizeFromContent(content->maximumSize());
    const QWidget* frame = parentWidget();
    return frame ? frame->maximumSize() : QSize(kPanelFrameLayoutMaxSize, kPanelFrameLayoutMaxSize);
}

void TPanelFrameLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int fw = frameWidth();
    const int th = captionHeight();
    const QWidget* frame = parentWidget();
    const QMargins margins = frame ? frame->contentsMargins() : QMargins();

    captionArea = QRect(QPoint(fw, fw), QSize(rect.width() - 2 * fw, th)).translated(margins.left(), margins.top());
    QLayoutItem* caption = m_items[kRoleCaptionBar];
    if (caption)
        caption->setGeometry(captionArea);

    QLayoutItem* content = m_items[kRoleContent];
    if (!content || !content->widget() || content->widget()->isHidden())
        return;
    QRect area = rect;
    area.setLeft(rect.left() + fw);
    area.setRight(rect.right() - fw);
    area.setBottom(rect.bottom() - fw);
    // The content overlaps the caption's last two rows.
    area.setTop(caption ? captionArea.bottom() - 1 : fw);
    content->setGeometry(area);
}
