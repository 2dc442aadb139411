#include "lib.qtx/source/audio_formats/radio_groups.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>

TRadioGroupHelper::TRadioGroupHelper(QGroupBox* groupBox, int64_t value)
    : QObject(groupBox)
    , m_buttons(new QButtonGroup(this))
    , m_initial(value)
{
    m_buttons->setExclusive(true);
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit signalSelected(id);
    });
}

TRadioGroupHelper::~TRadioGroupHelper() = default;

void TRadioGroupHelper::addButton(QAbstractButton* button, int64_t value)
{
    button->setCheckable(true);
    m_buttons->addButton(button, int(value));
    if (value == m_initial)
        button->setChecked(true);
}

int64_t TRadioGroupHelper::selectedValue(int64_t fallback) const
{
    const int id = m_buttons->checkedId();
    return m_buttons->checkedButton() ? int64_t(id) : fallback;
}

bool TRadioGroupHelper::select(int64_t value)
{
    if (int64_t(int(value)) != value)
        return false;
    QAbstractButton* button = m_buttons->button(int(value));
    if (!button)
        return false;
    button->setChecked(true);
    return true;
}

void TRadioGroupHelper::clearSelection()
{
    // An exclusive group refuses to uncheck its last checked button.
    m_buttons->setExclusive(false);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

TRadioGroupHelper* RadioGroupOf(const QWidget* groupBox)
{
    return groupBox ? groupBox->findChild<TRadioGroupHelper*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TRadioGroupHelper* CreateValueRadioGroup(QGroupBox* groupBox, int64_t value)
{
    return new TRadioGroupHelper(groupBox, value);
}

bool AddValueRadioButton(QAbstractButton* button, int64_t value)
{
    for (QWidget* parent = button ? button->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (TRadioGroupHelper* group = qobject_cast<QGroupBox*>(parent) ? RadioGroupOf(parent) : nullptr) {
            group->addButton(button, value);
            return true;
        }
    }
    return false;
}

TRadioGroupHelper* CreateSampleFormatRadioGroup(QGroupBox* groupBox)
{
    return CreateValueRadioGroup(groupBox, 4);
}

bool SelectRadioValue(QWidget* groupBox, int64_t value)
{
    TRadioGroupHelper* group = RadioGroupOf(groupBox);
    return group && group->select(value);
}

bool SelectRadioValue(QWidget* groupBox, const QVariant& value)
{
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    return isNumber && SelectRadioValue(groupBox, int64_t(number));
}

int64_t GetSelectedInt64(const QWidget* groupBox, int64_t fallback)
{
    const TRadioGroupHelper* group = RadioGroupOf(groupBox);
    return group ? group->selectedValue(fallback) : fallback;
}
