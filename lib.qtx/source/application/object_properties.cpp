#include "lib.qtx/source/application/object_properties.h"

#include "foundation/system/elapsed_time.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QProcess>

namespace {

constexpr int64_t kRapidRepetitionMs = 100;

struct TAcceleration
{
    int64_t lastCall = 0;
    bool called = false;
    int repetitions = 0;
};

TAcceleration& Acceleration()
{
    static TAcceleration state;
    return state;
}

} // namespace

void SetFlagProperty(QObject* object, const char* name)
{
    SetProperty(object, name, true);
}

void SetBoolProperty(QObject* object, const char* name, bool value)
{
    SetProperty(object, name, value);
}

void SetIntProperty(QObject* object, const char* name, int value)
{
    SetProperty(object, name, value);
}

void ClearProperty(QObject* object, const char* name)
{
    SetProperty(object, name, QVariant());
}

void SetProperty(QObject* object, const char* name, const QVariant& value)
{
    if (object)
        object->setProperty(name, value);
}

bool HasProperty(const QObject* object, const char* name)
{
    return object && HasProperty(*object, name);
}

bool HasProperty(const QObject& object, const char* name)
{
    return object.property(name).isValid();
}

bool PropertyAsBool(const QObject* object, const char* name)
{
    return object && VariantToBool(object->property(name));
}

bool VariantToBool(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

void SetShortcutThru(QObject* object)
{
    SetFlagProperty(object, "k_prop_shortcutThru");
}

void SetAlwaysVisibleToShortcuts(QObject* object)
{
    SetFlagProperty(object, "k_prop_alwaysVisibleToShortcuts");
}

void SetSkipAutoTabChange(QObject* object)
{
    SetFlagProperty(object, "k_prop_skipAutoTabChange");
}

TScopedSignalBlocker::TScopedSignalBlocker(QObject* object, bool enable)
{
    if (!enable || !object)
        return;
    m_object = object;
    m_previous = object->blockSignals(true);
}

TScopedSignalBlocker::~TScopedSignalBlocker()
{
    restore();
}

void TScopedSignalBlocker::restore()
{
    if (QObject* object = m_object.data())
        object->blockSignals(m_previous);
    m_object.clear();
}

TScopedFlagProperty::TScopedFlagProperty(QAbstractItemModel* model, const char* name)
    : m_model(model)
    , m_name(name)
{
    SetFlagProperty(model, name);
}

TScopedFlagProperty::~TScopedFlagProperty()
{
    ClearProperty(m_model.data(), m_name.constData());
}

void InvokeSlotNow(QObject* object, const char* slot)
{
    if (object)
        QMetaObject::invokeMethod(object, slot, Qt::DirectConnection);
}

void InvokeSlotAccelerated(QObject* object, const char* slot)
{
    InvokeSlotAccelerated(object, slot, ElapsedMilliseconds());
}

void InvokeSlotAccelerated(QObject* object, const char* slot, int64_t nowMs)
{
    InvokeSlotNow(object, slot);
    TAcceleration& state = Acceleration();
    if (state.called && nowMs - state.lastCall < kRapidRepetitionMs) {
        InvokeSlotNow(object, slot);
        ++state.repetitions;
        for (const int threshold : {4, 8, 12}) {
            if (state.repetitions > threshold)
                InvokeSlotNow(object, slot);
        }
    } else {
        state.repetitions = 0;
    }
    state.called = true;
    state.lastCall = nowMs;
}

bool IsAncestorOf(const QObject* object, const QObject* ancestor)
{
    if (!object || !ancestor)
        return false;
    for (const QObject* parent = object->parent(); parent; parent = parent->parent()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

bool StartDetachedInstance(const QStringList& arguments)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QString());
}
