#include "lib.qtx/source/docking/dock_sticker_widget.h"

#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/style/icons/image_resource.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace {

const char* const kStickerSideWords[] = {"left", "right", "top", "bottom", "center"};

// Images come at ratio 1 or 2; a ratio below 1 would divide by zero.
int StickerPixelRatio(const QPixmap& image)
{
    return std::max(1, int(image.devicePixelRatio()));
}

// The image's size in widget pixels, halves rounded away from zero.
QSize StickerLogicalSize(const QPixmap& image)
{
    const double ratio = StickerPixelRatio(image);
    return QSize(int(std::lround(image.width() / ratio)), int(std::lround(image.height() / ratio)));
}

} // namespace

TDockStickerWidget::TDockStickerWidget(TDocker* docker)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_baseImage(GetStyleImage("window/dock/base"))
    , m_docker(docker)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setWindowOpacity(0.9);
}

TDockStickerWidget::~TDockStickerWidget() = default;

QString TDockStickerWidget::ImageName(const TDockLocation& location, bool highlighted)
{
    const int side = int(location.position);
    QString name = QString::fromLatin1(side >= 0 && side <= 4 ? kStickerSideWords[side] : "center");
    if (highlighted)
        name.prepend(QStringLiteral("highlight/"));
    name.prepend(location.slideOut ? QStringLiteral("window/dock/autohide/") : QStringLiteral("window/dock/normal/"));
    return name;
}

void TDockStickerWidget::AddEntry(const TDockLocation& location)
{
    TDockStickerEntry entry;
    entry.location = location;
    entry.normalImage = GetStyleImage(ImageName(location, false));
    entry.highlightedImage = GetStyleImage(ImageName(location, true));
    m_entries.append(entry);
}

bool TDockStickerWidget::isCompound() const
{
    return m_entries.size() > 1 || (m_entries.size() == 1 && m_entries.first().location.position == kDockIntoGroup);
}

bool TDockStickerWidget::HasCenterEntry() const
{
    for (const TDockStickerEntry& each : m_entries) {
        if (each.location.position == kDockIntoGroup)
            return true;
    }
    return false;
}

TDockSpace* TDockStickerWidget::DockSpace() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.first().location.dockSpace();
}

void TDockStickerWidget::Place(const QRect& target)
{
    if (m_entries.isEmpty())
        return;
    if (isCompound()) {
        // The cross is sized by the plain area stickers, whatever the entries are.
        const auto image = [](const char* side) { return GetStyleImage(QStringLiteral("window/dock/normal/") + side); };
        const QPixmap left = image("left");
        const QPixmap top = image("top");
        const QPixmap right = image("right");
        const QPixmap bottom = image("bottom");
        const QPixmap center = image("center");
        const int ratio = StickerPixelRatio(center);
        const int width = (center.width() + right.width() + left.width()) / ratio + 12;
        const int height = (center.height() + bottom.height() + top.height()) / ratio + 12;
        m_basePosition = QPoint((left.width() / 2) / ratio, (top.height() / 2) / ratio);
        for (TDockStickerEntry& each : m_entries) {
            const QSize size = StickerLogicalSize(each.normalImage);
            switch (each.location.position) {
            case kDockLeft:
                each.position = QPoint(0, (height - size.height()) / 2);
                break;
            case kDockRight:
                each.position = QPoint(width - size.width(), (height - size.height()) / 2);
                break;
            case kDockTop:
                each.position = QPoint((width - size.width()) / 2, 0);
                break;
            case kDockBottom:
                each.position = QPoint((width - size.width()) / 2, height - size.height());
                break;
            default:
                each.position = QPoint((width - size.width()) / 2, (height - size.height()) / 2);
                break;
            }
        }
        move(target.left() + (target.width() - width) / 2, target.top() + (target.height() - height) / 2);
        resize(width, height);
        return;
    }

    TDockStickerEntry& only = m_entries.first();
    const int ratio = StickerPixelRatio(only.normalImage);
    const QSize size = StickerLogicalSize(only.normalImage);
    const int inset = 40 / ratio;
    const bool autoHide = only.location.slideOut;
    // Inclusive edges, as QRect::right and bottom give them.
    const int right = target.left() + target.width() - 1;
    const int bottom = target.top() + target.height() - 1;
    const int alongY = autoHide ? target.top() + inset : target.top() + (target.height() - size.height()) / 2;
    const int alongX = autoHide ? target.left() + inset : target.left() + (target.width() - size.width()) / 2;
    QPoint at;
    switch (only.location.position) {
    case kDockLeft:
        at = QPoint(target.left(), alongY);
        break;
    case kDockRight:
        at = QPoint(right - size.width(), alongY);
        break;
    case kDockTop:
        at = QPoint(alongX, target.top());
        break;
    default:
        at = QPoint(alongX, bottom - size.height());
        break;
    }
    only.position = QPoint(0, 0);
    move(at);
    resize(size);
}

void TDockStickerWidget::UpdateHover(const QPoint& point)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const TDockStickerEntry& each = m_entries.at(i);
        const QRect hit(each.position, StickerLogicalSize(each.normalImage));
        if (!hit.contains(point))
            continue;
        if (i == m_hovered)
            return;
        m_hovered = i;
        update();
        emit signalEnterDockSticker(this, i);
        return;
    }
    if (m_hovered != -1) {
        m_hovered = -1;
        update();
        emit signalLeaveDockSticker();
    }
}

void TDockStickerWidget::SetFlash(bool flash)
{
    if (flash == m_flash)
        return;
    m_flash = flash;
    update();
}

void TDockStickerWidget::_SimulateDrop()
{
    if (m_hovered >= 0 && m_hovered < m_entries.size())
        emit signalClickedSticker(m_entries.at(m_hovered).location);
}

void TDockStickerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isCompound())
        painter.drawPixmap(m_basePosition, m_baseImage);
    for (int i = 0; i < m_entries.size(); ++i) {
        const TDockStickerEntry& each = m_entries.at(i);
        const bool lit = m_flash || i == m_hovered;
        painter.drawPixmap(each.position, lit ? each.highlightedImage : each.normalImage);
    }
}

void TDockStickerWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // In drag mode the release decides, through the controller.
    if (m_docker && m_docker->pickMode() == kPickByClick && m_hovered >= 0 && m_hovered < m_entries.size())
        emit signalClickedSticker(m_entries.at(m_hovered).location);
}
