#include "lib.qtx/source/dialogs/label_box.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

TLabelBox::TLabelBox(QWidget* parent)
    : QWidget(parent)
    , m_editor(new QLabel(this))
    , m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(2);
    m_editor->setObjectName(QStringLiteral("_labelBoxText"));
    m_editor->setTextFormat(Qt::AutoText);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_button->setObjectName(QStringLiteral("_labelBoxButton"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_button);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QToolButton::pressed, this, [this] {
        emit signalRightButtonPressed(QRect(m_button->mapToGlobal(QPoint(0, 0)), m_button->size()));
    });
}

TLabelBox::~TLabelBox() = default;

void TLabelBox::setText(const QString& text, const QString& plainText)
{
    m_plainText = plainText;
    m_editor->setText(text);
}
