#include "lib.qtx/source/docking/ribbon_panel_widget_with_caption.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

TWidgetWithCaption::TWidgetWithCaption(QWidget* parent, QWidget* innerWidget) : QWidget(parent), inner(innerWidget)
{
    captionBox = new QWidget(this);
    auto* captionLayout = new QHBoxLayout(captionBox);
    captionLayout->setContentsMargins(0, 0, 4, 0);
    captionLayout->setSpacing(3);
    iconLabel = new QLabel(captionBox);
    textLabel = new QLabel(captionBox);
    captionLayout->addWidget(iconLabel);
    captionLayout->addWidget(textLabel);
    captionLayout->addStretch();
    iconLabel->hide();
    textLabel->hide();

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(captionBox);
    if (innerWidget != nullptr)
        box->addWidget(innerWidget, 1);
}

void TWidgetWithCaption::setCaption(const QIcon& icon, const QString& text, int captionPlacement)
{
    placement = captionPlacement;
    iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    iconLabel->setVisible(!icon.isNull());
    textLabel->setText(text);
    textLabel->setVisible(!text.isEmpty());
    captionBox->setVisible(!icon.isNull() || !text.isEmpty());
}

QString TWidgetWithCaption::captionText() const
{
    return textLabel->text();
}

QWidget* TWidgetWithCaption::releaseInner()
{
    QWidget* widget = inner.data();
    if (widget != nullptr) {
        layout()->removeWidget(widget);
        widget->setParent(nullptr);
    }
    inner = nullptr;
    return widget;
}

bool TWidgetWithCaption::hasCaption() const
{
    return !captionBox->isHidden();
}

int TWidgetWithCaption::captionWidth() const
{
    return hasCaption() ? captionBox->sizeHint().width() : 0;
}

void TWidgetWithCaption::setCaptionWidth(int width)
{
    captionBox->setMinimumWidth(width);
}
