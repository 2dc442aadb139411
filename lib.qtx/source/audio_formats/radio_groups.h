#pragma once

// Radio buttons that stand for integer values, grouped under a group box.
// The group keeps its buttons exclusive by itself, so a group box may hold
// a nested group (the byte order inside the sample format) whose buttons
// belong to the inner group only. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <cstdint>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QWidget;

class TRadioGroupHelper : public QObject
{
    Q_OBJECT

public:
    // A child of the group box; value is the value whose button is checked
    // as it is added.
    TRadioGroupHelper(QGroupBox* groupBox, int64_t value);
    ~TRadioGroupHelper() override;

    // Values must fit the button group's int ids.
    void addButton(QAbstractButton* button, int64_t value);
    // The value of the checked button; fallback when none is checked.
    int64_t selectedValue(int64_t fallback) const;
    // Checks the value's button; false, and nothing changes, when the group
    // has none for it.
    bool select(int64_t value);
    // No button checked: a value the group has no button for.
    void clearSelection();
    QButtonGroup* buttons() const { return m_buttons; }

signals:
    // The checked button changed, by the user or through select.
    void signalSelected(qint64 value);

private:
    QButtonGroup* m_buttons;
    int64_t m_initial;
};

// The group of a group box; null when it has none.
TRadioGroupHelper* RadioGroupOf(const QWidget* groupBox);
TRadioGroupHelper* CreateValueRadioGroup(QGroupBox* groupBox, int64_t value);
// Adds the button to the group of its nearest enclosing group box that has
// one; false when there is none.
bool AddValueRadioButton(QAbstractButton* button, int64_t value);
// The sample format group: 16 bit (4) checked once its button is added.
TRadioGroupHelper* CreateSampleFormatRadioGroup(QGroupBox* groupBox);
bool SelectRadioValue(QWidget* groupBox, int64_t value);
// The variant's integer; false for a variant that holds none.
bool SelectRadioValue(QWidget* groupBox, const QVariant& value);
int64_t GetSelectedInt64(const QWidget* groupBox, int64_t fallback);
