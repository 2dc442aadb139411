#include "lib.qtx/source/style/widgets/big_tool_button.h"

#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

struct TBigToolButton::TPrivate
{
    TColors colors;
    QString iconName;
    QString uncheckedIconName;
    QIcon baseIcon;
    QIcon uncheckedBaseIcon;
    QIcon stateIcon;
    QString stateIconKey;
    int stateBits = 0;
    QLabel* captionLabel = nullptr;
    QLabel* iconLabel = nullptr;
    double borderWidth = 0;
    double cornerRadius = 3.0;
    int roundedCorners = 15;
    QString caption;
    TCaptionFontHook captionFontHook;
    TIconLabelHook iconLabelHook;
    TLayoutHook layoutHook;
    QSize buttonSize{-1, -1};
    QMetaObject::Connection screenConnection;
};

TBigToolButton::TBigToolButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<TPrivate>())
{
    setAttribute(Qt::WA_Hover);
}

TBigToolButton::~TBigToolButton()
{
    QObject::disconnect(d->screenConnection);
}

void TBigToolButton::setColors(const TColors& colors)
{
    d->colors = colors;
    refreshLook();
}

void TBigToolButton::setIconName(const QString& name) { d->iconName = name; }
void TBigToolButton::setUncheckedIconName(const QString& name) { d->uncheckedIconName = name; }
void TBigToolButton::setButtonSize(const QSize& size) { d->buttonSize = size; }
void TBigToolButton::setBorderWidth(double width) { d->borderWidth = width; }
void TBigToolButton::setCornerRadius(double radius) { d->cornerRadius = radius; }
void TBigToolButton::setRoundedCorners(int mask) { d->roundedCorners = mask; }
void TBigToolButton::setAllCornersRound() { d->roundedCorners = 15; }
void TBigToolButton::setCaptionFontHook(TCaptionFontHook hook) { d->captionFontHook = std::move(hook); }
void TBigToolButton::setIconLabelHook(TIconLabelHook hook) { d->iconLabelHook = std::move(hook); }
void TBigToolButton::setLayoutHook(TLayoutHook hook) { d->layoutHook = std::move(hook); }

void TBigToolButton::setCaption(const QString& caption)
{
    d->caption = caption;
    if (d->captionLabel)
        d->captionLabel->setText(caption);
}

void TBigToolButton::setIconVisible(bool visible)
{
    if (d->iconLabel)
        d->iconLabel->setVisible(visible);
}

void TBigToolButton::setCheckedState(bool checked)
{
    setChecked(checked);
    d->stateBits = isChecked() ? d->stateBits | kChecked : d->stateBits & ~kChecked;
    refreshLook();
}

int TBigToolButton::lookOf(int stateBits)
{
    switch (stateBits) {
    case 1:
        return 1;
    case 3:
    case 4:
    case 7:
        return 2;
    case 5:
        return 3;
    default:
        return 0;
    }
}

int TBigToolButton::stateBits() const { return d->stateBits; }
int TBigToolButton::look() const { return lookOf(d->stateBits); }
QIcon TBigToolButton::stateIcon() const { return d->stateIcon; }
QString TBigToolButton::stateIconKey() const { return d->stateIconKey; }
QLabel* TBigToolButton::captionLabel() const { return d->captionLabel; }
QLabel* TBigToolButton::iconLabel() const { return d->iconLabel; }

QColor TBigToolButton::captionColor() const
{
    const QColor color = d->colors[size_t(3 * look())];
    return isEnabled() ? color : color.darker(150);
}

std::pair<QColor, QColor> TBigToolButton::tileColors() const
{
    if (isEnabled()) {
        const int s = look();
        return {d->colors[size_t(3 * s + 1)], d->colors[size_t(3 * s + 2)]};
    }
    const QColor fill = d->colors[13].isValid() ? d->colors[13] : d->colors[1].darker(125);
    const QColor border = d->colors[14].isValid() ? d->colors[14] : d->colors[2].lighter(125);
    return {fill, border};
}

void TBigToolButton::build()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(d->buttonSize);
    setContentsMargins(0, 0, 0, 0);
    setCheckable(true);
    if (!d->iconName.isEmpty())
        d->baseIcon = GetComposedIcon(NamedIconBaseName(d->iconName));
    if (!d->uncheckedIconName.isEmpty())
        d->uncheckedBaseIcon = GetComposedIcon(NamedIconBaseName(d->uncheckedIconName));

    d->iconLabel = new QLabel(this);
    d->iconLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (d->iconName.isEmpty() && d->uncheckedIconName.isEmpty())
        d->iconLabel->hide();

    d->captionLabel = new QLabel(d->caption, this);
    QFont font = d->captionLabel->font();
    if (d->captionFontHook) {
        font = d->captionFontHook(font);
    } else {
        font.setPixelSize(9);
    }
    d->captionLabel->setFont(font);
    if (d->caption.isEmpty())
        d->captionLabel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    if (d->layoutHook) {
        const auto [fit, threshold] = d->layoutHook(layout);
        if (fit) {
            const int fitted = fitCaption().second;
            if (fitted < threshold && toolTip().isEmpty())
                setToolTip(d->caption);
        }
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label, 0, Qt::AlignCenter);
    }
    if (d->iconLabelHook)
        d->iconLabelHook(d->iconLabel);
    connect(this, &QToolButton::toggled, this, [this](bool checked) {
        d->stateBits = checked ? d->stateBits | kChecked : d->stateBits & ~kChecked;
        refreshLook();
    });
    refreshLook();
}

std::pair<int, int> TBigToolButton::fitCaption()
{
    if (!d->captionLabel)
        return {0, 0};
    QFont font = d->captionLabel->font();
    const int start = font.pixelSize();
    int margins = 0;
    if (layout()) {
        const QMargins m = layout()->contentsMargins();
        margins = m.left() + m.right();
    }
    const int available = d->buttonSize.width() - margins;
    int size = start;
    int height = 2;
    while (size > 5) {
        font.setPixelSize(size);
        const QRectF bounds = QFontMetricsF(font).boundingRect(d->caption);
        height = std::max(height, int(std::lround(bounds.height())));
        if (bounds.width() <= available)
            break;
        --size;
    }
    font.setPixelSize(size);
    d->captionLabel->setFont(font);
    d->captionLabel->setMinimumHeight(height);
    return {start, size};
}

void TBigToolButton::refreshLook()
{
    const QColor caption = captionColor();
    if (d->captionLabel) {
        QPalette palette = d->captionLabel->palette();
        palette.setColor(d->captionLabel->foregroundRole(), caption);
        d->captionLabel->setPalette(palette);
        if (d->iconLabel)
            d->iconLabel->setPalette(palette);
    }
    if (d->iconName.isEmpty())
        return;
    const bool useUnchecked = !d->uncheckedBaseIcon.isNull() && !isChecked();
    const QIcon& chosen = useUnchecked ? d->uncheckedBaseIcon : d->baseIcon;
    const QString& chosenName = useUnchecked ? d->uncheckedIconName : d->iconName;
    const double ratio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio()
                                                                 : devicePixelRatioF();
    d->stateIconKey = chosenName + d->colors[size_t(3 * look())].name() + QString::number(ratio, 'g', 6)
                      + (isEnabled() ? QStringLiteral("E") : QStringLiteral("D"));
    QIcon icon = FindCachedNamedIcon(d->stateIconKey);
    if (icon.isNull())
        icon = CacheNamedIcon(d->stateIconKey, MakeIconSilhouette(chosen, caption), false);
    d->stateIcon = icon;
}

bool TBigToolButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        if (isEnabled()) {
            d->stateBits |= kHovered;
            emit hoverChanged(true);
            refreshLook();
            update();
        }
        break;
    case QEvent::HoverLeave:
        if (isEnabled()) {
            d->stateBits &= ~kHovered;
            emit hoverChanged(false);
            refreshLook();
            update();
        }
        break;
    case QEvent::MouseButtonPress:
        if (isEnabled()) {
            d->stateBits |= kPressed;
            if (menu()) {
                refreshLook();
                repaint();
                showMenu();
                d->stateBits &= ~(kHovered | kPressed);
                refreshLook();
                update();
                return true;
            }
            refreshLook();
            update();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isEnabled()) {
            d->stateBits &= ~kPressed;
            refreshLook();
            update();
        }
        break;
    case QEvent::Show:
        if (isEnabled()) {
            QObject::disconnect(d->screenConnection);
            if (QWindow* handle = window()->windowHandle())
                d->screenConnection = connect(handle, &QWindow::screenChanged, this, [this] {
                    refreshLook();
                    update();
                });
            refreshLook();
            update();
        }
        break;
    case QEvent::Hide:
        QObject::disconnect(d->screenConnection);
        break;
    case QEvent::EnabledChange:
        refreshLook();
        update();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void TBigToolButton::paintEvent(QPaintEvent*)
{
    const auto [fill, border] = tileColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole = rect();
    const auto drawTile = [&](double radius) {
        if (d->borderWidth > 0) {
            painter.setBrush(border);
            painter.drawRoundedRect(whole, radius, radius);
            const int inset = int(d->borderWidth);
            const double innerRadius = d->cornerRadius > 0.5 && radius > 0 ? 2 : 0;
            painter.setBrush(fill);
            painter.drawRoundedRect(whole.adjusted(inset, inset, -inset, -inset), innerRadius, innerRadius);
        } else {
            painter.setBrush(fill);
            painter.drawRoundedRect(whole, radius, radius);
        }
    };
    drawTile(d->cornerRadius);
    if (d->roundedCorners != 15) {
        // The half whose corners stay square is drawn again without radius.
        QRectF square = whole;
        switch (d->roundedCorners) {
        case 3:
            square.setTop(whole.center().y());
            break;
        case 5:
            square.setLeft(whole.center().x());
            break;
        case 10:
            square.setRight(whole.center().x());
            break;
        case 12:
            square.setBottom(whole.center().y());
            break;
        default:
            break;
        }
        painter.save();
        painter.setClipRect(square);
        drawTile(0);
        painter.restore();
    }
    if (d->iconLabel && d->iconLabel->isVisible() && !d->stateIcon.isNull()) {
        const QRect label = d->iconLabel->geometry();
        QRect area = label;
        const Qt::Alignment alignment = d->iconLabel->alignment();
        if (alignment & Qt::AlignLeft)
            area = QRect(label.left(), label.top(), label.height(), label.height());
        else if (alignment & Qt::AlignRight)
            area = QRect(label.right() - label.height() + 1, label.top(), label.height(), label.height());
        const int size = NamedIconPixelSize(d->iconName);
        const QSize iconSize(size, size);
        const QRect target(area.center() - QPoint(size / 2, size / 2), iconSize);
        d->stateIcon.paint(&painter, target);
    }
}
