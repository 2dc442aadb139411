#pragma once

// Opcode packs: the parameter and state container of one queue element. The
// user interface, presets and the queue exchange parameters only through
// packs; writing a value sets its changed flag and reading it clears it.
// A pack is written by one thread at a time: the queue thread touches an
// element's pack only between passes or while a controller holds the queue.

#include "source/audio_engine/plugin_descriptor.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>

class AOpcodePack;

// The public face of a pack, embedded in it; elements, presets and the
// user interface hold a pointer to it rather than to the pack.
struct TOpcodePackHeader
{
    TPluginDescriptorHandle descriptor;
    AOpcodePack* pack = nullptr;
    int32_t parameterCount = 0;
    int32_t headerFlags = 0; // bit 0: a hosted plug-in whose state is a chunk
};

// Which parameters an apply call concerns.
enum EParameterSelection : int32_t {
    kSelectAll = -3, // after construction
    kSelectAccepted = -2, // all that hasParameter accepts; also "the whole state"
    kSelectChanged = -1, // those whose changed flag is set; also "none"
};

struct TOpcodeParameterInfo
{
    int32_t kind = 2; // 3 text, 4 binary, the others numbers
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 1.0;
    QString unit;
    int32_t reserved = 0;
    int32_t hint = 0;
};

using TParameterValueList = QList<QPair<int32_t, QString>>;

class AOpcodePack
{
public:
    // A count of -1 gives a pack without flags that treats every index as out of range.
    explicit AOpcodePack(int32_t parameterCount);
    // The flags are shared with the source until either side writes.
    AOpcodePack(const AOpcodePack& other);
    AOpcodePack& operator=(const AOpcodePack&) = delete;
    virtual ~AOpcodePack();

    virtual bool hasEffect() const { return true; }
    virtual TOpcodePackHeader* clone() const = 0;
    virtual void assign(const TOpcodePackHeader& other) = 0;
    virtual bool hasParameter(int32_t index) const = 0;
    virtual QString parameterTitle(int32_t index) const = 0;
    // Null for a parameter that presets do not store.
    virtual const char* parameterKey(int32_t index) const = 0;
    virtual void parameterInfo(int32_t index, TOpcodeParameterInfo& info) const = 0;
    // Clears the changed flag.
    virtual double getValue(int32_t index);
    // Sets the changed flag.
    virtual void setValue(int32_t index, double value);
    virtual void setData(int32_t index, const void* bytes, int32_t length);
    virtual void getData(int32_t index, void* destination, int32_t capacity);
    // 1 with count and width when the parameter has data; -1 otherwise.
    virtual int32_t dataSize(int32_t index, int32_t& count, int32_t& width) const;
    virtual TParameterValueList valueList(int32_t index, int32_t format) const;
    virtual bool hasValueList(int32_t index) const;

    void setDescriptor(const TPluginDescriptorHandle& descriptor);
    bool markChanged(int32_t index);
    bool clearChanged(int32_t index);
    bool isChanged(int32_t index) const;
    bool isParameterSelected(int32_t index) const;
    // Under kSelectChanged: the parameters whose flag is clear.
    bool isParameterSelectedUnflagged(int32_t index) const;
    QByteArray dataAsByteArray(int32_t index);

    bool isInRange(int32_t index) const noexcept { return index >= 0 && index < m_parameterCount; }
    int32_t parameterCount() const noexcept { return m_parameterCount; }
    int32_t selectionMode() const noexcept { return m_selectionMode; }
    void setSelectionMode(int32_t mode) noexcept { m_selectionMode = mode; }

    TOpcodePackHeader header;

private:
    bool selected(int32_t index, bool unflagged) const;

    int32_t m_parameterCount;
    int32_t m_selectionMode = kSelectAll;
    QByteArray m_changedFlags;
};

// Deletes the pack a header points to; a header other than the pack's own
// embedded one is left pointing at nothing.
void DestroyOpcodePack(TOpcodePackHeader* header);
