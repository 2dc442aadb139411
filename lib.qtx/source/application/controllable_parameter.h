#pragma once

// TControllableParameter: one value of the program that remote-control
// devices and key or MIDI shortcuts can drive (a fader, a spin box, a
// plug-in parameter, a command). Its identity is its key (compared byte by
// byte) and its number (a channel, a band, a slot within the key); it lives
// in the intrusive lists and hash map of the parameter registry, and owners
// derive from it to add their own data. The owner removes a parameter from
// its list before deleting it. Main thread only.

#include "foundation/containers/flex_hash_map.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>

#include <cstdint>

class QObject;

// A parameter known in advance, in a static table.
struct TControllableParameterDescription
{
    const char* key;
    int32_t keyLength;
    int32_t number;
    int32_t value1;
    int32_t value2;
    int32_t options;
};

class TControllableParameter : public THashableElement
{
public:
    // Option bit: the parameter may be driven while a modal dialog is open.
    static constexpr int32_t kControllableWhileModal = 0x10;

    TControllableParameter();
    TControllableParameter(const QByteArray& key, int32_t number);
    explicit TControllableParameter(const TControllableParameterDescription& description);
    ~TControllableParameter() override;

    bool obj_isEqual(const TObject& other, int64_t context) const override;
    // The hash of the key's bytes with the number as seed.
    uint64_t obj_getHashedValue() const override;

    // -1.0: no default value.
    virtual double defaultValue() const;
    // MD5 of the key's bytes followed by the number in four bytes, least
    // significant first.
    virtual QByteArray uniqueKey() const;
    // Option bit 0x10, or no modal widget active.
    virtual bool isControllableNow() const;

    const QByteArray& key() const { return m_key; }
    int32_t number() const { return m_number; }
    int32_t descriptionValue1() const { return m_value1; }
    int32_t descriptionValue2() const { return m_value2; }
    int32_t options() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    const TControllableParameterDescription* description() const { return m_description; }

    // Objects (widgets) attached to the parameter, each once, by identity.
    void attach(const QObject* object);
    void detach(const QObject* object);
    bool isAttached(const QObject* object) const;
    int64_t attachedCount() const { return m_attached.size(); }

private:
    QByteArray m_key;
    int32_t m_number = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    int32_t m_options = 0;
    TFlexVector<const QObject*> m_attached;
    const TControllableParameterDescription* m_description = nullptr;
};
