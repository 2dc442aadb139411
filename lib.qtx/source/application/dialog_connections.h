#pragma once

// Connects the edit signals of a dialog's widgets to a slot of its receiver
// (the dialogs pass "_ChangedPreset()"), so that any edit marks the
// dialog's preset as changed. Slots are written as signatures without the
// SLOT() marker. Every function does nothing for a null widget or receiver
// and tells whether at least one connection was made. Main thread only.

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;

bool ConnectLineEditChange(QLineEdit* edit, QObject* receiver);
bool ConnectComboBoxChange(QComboBox* combo, QObject* receiver, const char* slot);
// The program's own text widgets: "signalTextChanged(const QString&)".
bool ConnectTextSignalChange(QObject* widget, QObject* receiver);
bool ConnectButtonChange(QAbstractButton* button, QObject* receiver);
bool ConnectListWidgetChange(QListWidget* list, QObject* receiver);
// The program's numeric spin boxes and knobs: "signalNewValue(double)".
bool ConnectSpinBoxChange(QObject* spinBox, QObject* receiver, const char* slot);
bool ConnectButtonGroupChange(QButtonGroup* group, QObject* receiver);
// Colour buttons: "colorChanged(const QColor&)".
bool ConnectColorChange(QObject* button, QObject* receiver);
// Range controls: "signalMinValueChanged(int)" and "signalMaxValueChanged(int)".
bool ConnectRangeChange(QObject* range, QObject* receiver);
