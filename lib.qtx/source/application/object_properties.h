#pragma once

// Small helpers on Qt objects that widgets, dialogs and editors share:
// dynamic properties (and the three hint keys of shortcut and tab
// handling), a scoped signal blocker, a scoped flag on a model, slot calls
// now or accelerated by rapid repetition, ancestry, and a new instance of
// the program. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>

class QAbstractItemModel;
class QObject;

// All do nothing (or answer false) for a null object.
void SetFlagProperty(QObject* object, const char* name);
void SetBoolProperty(QObject* object, const char* name, bool value);
void SetIntProperty(QObject* object, const char* name, int value);
// Removes the dynamic property.
void ClearProperty(QObject* object, const char* name);
void SetProperty(QObject* object, const char* name, const QVariant& value);
bool HasProperty(const QObject* object, const char* name);
bool HasProperty(const QObject& object, const char* name);
bool PropertyAsBool(const QObject* object, const char* name);
bool VariantToBool(const QVariant& value);

// Hints read by the shortcut and tab handling of the widgets: key presses
// of the widget reach the shortcuts, the widget's shortcuts stay reachable
// while it is hidden, the tab bar keeps its tab when dragged over.
void SetShortcutThru(QObject* object);
void SetAlwaysVisibleToShortcuts(QObject* object);
void SetSkipAutoTabChange(QObject* object);

// Blocks the object's signals for its life (when enabled) and puts the
// previous state back at its end, unless the object is gone by then.
class TScopedSignalBlocker
{
public:
    TScopedSignalBlocker(QObject* object, bool enable);
    ~TScopedSignalBlocker();
    TScopedSignalBlocker(const TScopedSignalBlocker&) = delete;
    TScopedSignalBlocker& operator=(const TScopedSignalBlocker&) = delete;

    // Restores now and forgets the object.
    void restore();

private:
    QPointer<QObject> m_object;
    bool m_previous = false;
};

// The model carries the property (true) for the scope's life.
class TScopedFlagProperty
{
public:
    TScopedFlagProperty(QAbstractItemModel* model, const char* name);
    ~TScopedFlagProperty();
    TScopedFlagProperty(const TScopedFlagProperty&) = delete;
    TScopedFlagProperty& operator=(const TScopedFlagProperty&) = delete;

private:
    QPointer<QAbstractItemModel> m_model;
    QByteArray m_name;
};

// The slot (name only, no arguments) at once; nothing for a null object.
void InvokeSlotNow(QObject* object, const char* slot);
// The slot at once, and again as calls follow each other within 100 ms:
// once more, then up to four times more as the repetitions pass 4, 8 and
// 12. A pause of 100 ms starts over. nowMs: the process clock in ms.
void InvokeSlotAccelerated(QObject* object, const char* slot);
void InvokeSlotAccelerated(QObject* object, const char* slot, int64_t nowMs);
// ancestor is a parent, grand-parent... of object (not object itself).
bool IsAncestorOf(const QObject* object, const QObject* ancestor);
// The program's own executable, detached, with these arguments.
bool StartDetachedInstance(const QStringList& arguments);
