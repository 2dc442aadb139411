#include "lib.qtx/source/widgets/spin_box.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

#include <cmath>

ASpinBox::ASpinBox(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setAccelerated(true);
    setKeyboardTracking(false);
    setWrapping(true);
}

ASpinBox::~ASpinBox() = default;

QSize ASpinBox::computeHint(const QString& text) const
{
    ensurePolished();
    const int height = lineEdit()->sizeHint().height();
    // Room for the text cursor beside the text.
    const int width = fontMetrics().horizontalAdvance(text) + 2;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, height), this);
}

QSize ASpinBox::sizeHint() const
{
    if (!m_sizeHint.isValid())
        m_sizeHint = computeHint(sizeHintText());
    return m_sizeHint;
}

QSize ASpinBox::minimumSizeHint() const
{
    if (!m_minimumSizeHint.isValid())
        m_minimumSizeHint = computeHint(QStringLiteral("1000"));
    return m_minimumSizeHint;
}

void ASpinBox::clearSizeHintCache()
{
    m_sizeHint = QSize();
    m_minimumSizeHint = QSize();
}

void ASpinBox::moveByController(double x, int kind)
{
    const double scaled = kind == kCoarseControllerKind ? x * 10.0 : x;
    // std::round rounds halves away from zero.
    stepBy(int(std::round(scaled)));
}

bool ASpinBox::extendContextMenu(QMenu*)
{
    return false;
}

bool ASpinBox::handleContextMenuAction(QAction*)
{
    return false;
}

bool ASpinBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    return QAbstractSpinBox::event(event);
}

void ASpinBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

QAbstractSpinBox::StepEnabled ASpinBox::stepEnabled() const
{
    // Wrapping: both directions always, unless nobody may edit.
    return isReadOnly() ? StepNone : StepEnabled(StepUpEnabled | StepDownEnabled);
}
