#pragma once

// Radio buttons tied to values, so that a dialog asks which value is chosen
// by naming the buttons' parent widget only. The group is a child of that
// widget named "RGH_" + its object name; a group box may hold a nested group
// (the byte order inside the sample format) whose buttons belong to the inner
// group only. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtCore/QVariant>

#include <cstdint>

class QButtonGroup;
class QWidget;

class TRadioGroupHelper : public QObject
{
    Q_OBJECT

public:
    struct TEntry
    {
        // Null once the button is gone.
        QPointer<QAbstractButton> button;
        QVariant value;
    };

    // A group under parent; the button of current is checked as it is added.
    static TRadioGroupHelper* create(QWidget* parent, const QVariant& current);
    ~TRadioGroupHelper() override;

    void addButton(QAbstractButton* button, const QVariant& value);
    const QList<TEntry>& entries() const { return m_entries; }
    // The value of the first checked button; invalid when none is checked.
    QVariant checkedValue() const;
    // Every button is checked exactly when its value equals value; false when
    // no button carries it (and then none is checked).
    bool setSelected(const QVariant& value);
    void clearSelection() { setSelected(QVariant()); }

signals:
    // The user or a call checked another button.
    void signalSelected(QVariant value);

private:
    TRadioGroupHelper(QWidget* parent, const QVariant& current);

    QVariant m_current;
    QList<TEntry> m_entries;
    // Keeps the buttons exclusive even when they share a parent with another group.
    QButtonGroup* m_buttons;
};

// The group found below parent (recursively, by its object name); null when none.
TRadioGroupHelper* RadioGroupOf(const QWidget* parent);

// Logs a warning once per process when nothing is checked; then the first
// entry's value, or an invalid variant without a group or entries.
QVariant GetSelectedVariant(const QWidget* parent);
QVariant GetSelectedVariantOr(const QWidget* parent, const QVariant& defaultValue);
int GetSelectedInt(const QWidget* parent);
int64_t GetSelectedInt64(const QWidget* parent, int64_t defaultValue);
void SetSelectedVariant(QWidget* parent, const QVariant& value);
// Connects clicked(bool) of every button to the receiver's slot _SettingScopeChange().
void ConnectSettingScopeChange(QWidget* parent, QObject* receiver);

// Helpers of the format dialogs.
TRadioGroupHelper* CreateValueRadioGroup(QWidget* parent, int64_t value);
// Adds the button to the group of its nearest ancestor that has one; false
// when there is none.
bool AddValueRadioButton(QAbstractButton* button, int64_t value);
// The sample format group: 16 bit (4) checked once its button is added.
TRadioGroupHelper* CreateSampleFormatRadioGroup(QWidget* parent);
// False, and nothing changes, when no button carries the value.
bool SelectRadioValue(QWidget* parent, const QVariant& value);
inline bool SelectRadioValue(QWidget* parent, int64_t value)
{
    return SelectRadioValue(parent, QVariant(qint64(value)));
}
