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

QSize ASpinBox::computeHint(bool minimum) const
{
    ensurePolished();
    const QLineEdit* editor = lineEdit();
    const int h = minimum ? editor->minimumSizeHint().height() : editor->sizeHint().height();
    const QFontMetrics metrics = fontMetrics();
    // Room for the cursor and the margins of the inner editor.
    const int hintW = minimum ? metrics.horizontalAdvance(QStringLiteral("1000")) + 2
                              : metrics.horizontalAdvance(sizeHintText()) + 17;
    // The style takes the buttons and the frame from the trial width; the
    // overhead measured on a first trial corrects the second.
    const int extra = minimum ? 6 : 0;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, hintW + 35, h + extra);
    const QRect e1 = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    const int overhead = option.rect.width() - e1.width();
    option.rect = QRect(0, 0, hintW + overhead, 2 * h - e1.height() + extra);
    const QRect e2 = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    const int width = hintW + overhead + (hintW - e2.width());
    option.rect = rect();
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, h), this).expandedTo(QSize(0, 0));
}

QSize ASpinBox::sizeHint() const
{
    if (m_sizeHint.width() < 1 || m_sizeHint.height() < 1)
        m_sizeHint = computeHint(false);
    return m_sizeHint;
}

QSize ASpinBox::minimumSizeHint() const
{
    if (m_minimumSizeHint.width() < 1 || m_minimumSizeHint.height() < 1)
        m_minimumSizeHint = computeHint(true);
    return m_minimumSizeHint;
}

void ASpinBox::invalidateSizeHints()
{
    m_sizeHint = QSize(-1, -1);
    m_minimumSizeHint = QSize(-1, -1);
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
