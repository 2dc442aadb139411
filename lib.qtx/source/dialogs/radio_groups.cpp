#include "lib.qtx/source/dialogs/radio_groups.h"

#include "foundation/logging/warn_once.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QWidget>

namespace {

QString GroupName(const QWidget* parent)
{
    return QStringLiteral("RGH_") + parent->objectName();
}

} // namespace

TRadioGroupHelper::TRadioGroupHelper(QWidget* parent, const QVariant& current)
    : QObject(parent)
    , m_current(current)
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(GroupName(parent));
    m_buttons->setExclusive(true);
    connect(m_buttons, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool checked) {
        if (!checked)
            return;
        for (const TEntry& entry : m_entries)
            if (entry.button == button)
                emit signalSelected(entry.value);
    });
}

TRadioGroupHelper* TRadioGroupHelper::create(QWidget* parent, const QVariant& current)
{
    return parent ? new TRadioGroupHelper(parent, current) : nullptr;
}

TRadioGroupHelper::~TRadioGroupHelper() = default;

void TRadioGroupHelper::addButton(QAbstractButton* button, const QVariant& value)
{
    if (!button)
        return;
    button->setCheckable(true);
    m_buttons->addButton(button);
    m_entries.append({button, value});
    if (value == m_current)
        button->setChecked(true);
}

QVariant TRadioGroupHelper::checkedValue() const
{
    for (const TEntry& entry : m_entries)
        if (entry.button && entry.button->isChecked())
            return entry.value;
    return QVariant();
}

bool TRadioGroupHelper::setSelected(const QVariant& value)
{
    // An exclusive group refuses to uncheck its last checked button.
    m_buttons->setExclusive(false);
    bool found = false;
    for (const TEntry& entry : m_entries) {
        const bool match = value.isValid() && entry.value == value;
        found |= match;
        if (entry.button && !match)
            entry.button->setChecked(false);
    }
    for (const TEntry& entry : m_entries)
        if (entry.button && value.isValid() && entry.value == value)
            entry.button->setChecked(true);
    m_buttons->setExclusive(true);
    return found;
}

TRadioGroupHelper* RadioGroupOf(const QWidget* parent)
{
    return parent ? parent->findChild<TRadioGroupHelper*>(GroupName(parent)) : nullptr;
}

QVariant GetSelectedVariant(const QWidget* parent)
{
    const TRadioGroupHelper* group = RadioGroupOf(parent);
    const QVariant value = group ? group->checkedValue() : QVariant();
    if (value.isValid())
        return value;
    static std::atomic<bool> warned{false};
    WarnOnce(warned, "GetSelectedVariant", 72);
    return group && !group->entries().isEmpty() ? group->entries().first().value : QVariant();
}

QVariant GetSelectedVariantOr(const QWidget* parent, const QVariant& defaultValue)
{
    const TRadioGroupHelper* group = RadioGroupOf(parent);
    const QVariant value = group ? group->checkedValue() : QVariant();
    return value.isValid() ? value : defaultValue;
}

int GetSelectedInt(const QWidget* parent)
{
    return GetSelectedVariant(parent).toInt();
}

int64_t GetSelectedInt64(const QWidget* parent, int64_t defaultValue)
{
    return GetSelectedVariantOr(parent, QVariant(qint64(defaultValue))).toLongLong();
}

void SetSelectedVariant(QWidget* parent, const QVariant& value)
{
    if (TRadioGroupHelper* group = RadioGroupOf(parent))
        group->setSelected(value);
}

void ConnectSettingScopeChange(QWidget* parent, QObject* receiver)
{
    const TRadioGroupHelper* group = RadioGroupOf(parent);
    if (!group || !receiver)
        return;
    for (const TRadioGroupHelper::TEntry& entry : group->entries())
        if (entry.button)
            QObject::connect(entry.button.data(), SIGNAL(clicked(bool)), receiver, SLOT(_SettingScopeChange()));
}

TRadioGroupHelper* CreateValueRadioGroup(QWidget* parent, int64_t value)
{
    return TRadioGroupHelper::create(parent, QVariant(qint64(value)));
}

bool AddValueRadioButton(QAbstractButton* button, int64_t value)
{
    for (QWidget* parent = button ? button->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        // Only the ancestor's own group: a nested group belongs to its own box.
        if (auto* group = parent->findChild<TRadioGroupHelper*>(GroupName(parent), Qt::FindDirectChildrenOnly)) {
            group->addButton(button, QVariant(qint64(value)));
            return true;
        }
    }
    return false;
}

TRadioGroupHelper* CreateSampleFormatRadioGroup(QWidget* parent)
{
    return CreateValueRadioGroup(parent, 4);
}

bool SelectRadioValue(QWidget* parent, const QVariant& value)
{
    TRadioGroupHelper* group = RadioGroupOf(parent);
    if (!group || !value.isValid())
        return false;
    for (const TRadioGroupHelper::TEntry& entry : group->entries()) {
        if (entry.value == value) {
            group->setSelected(value);
            return true;
        }
    }
    return false;
}
