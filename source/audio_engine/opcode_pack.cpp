#include "source/audio_engine/opcode_pack.h"

AOpcodePack::AOpcodePack(int32_t parameterCount)
    : m_parameterCount(parameterCount)
{
    header.pack = this;
    header.parameterCount = parameterCount;
    if (parameterCount > 0)
        m_changedFlags = QByteArray(parameterCount, '\0');
}

AOpcodePack::AOpcodePack(const AOpcodePack& other)
    : m_parameterCount(other.m_parameterCount)
    , m_changedFlags(other.m_changedFlags)
{
    header.descriptor = other.header.descriptor;
    header.pack = this;
    header.parameterCount = other.header.parameterCount;
    header.headerFlags = other.header.headerFlags;
}

AOpcodePack::~AOpcodePack() = default;

double AOpcodePack::getValue(int32_t index)
{
    clearChanged(index);
    return 0.0;
}

void AOpcodePack::setValue(int32_t index, double /*value*/)
{
    markChanged(index);
}

void AOpcodePack::setData(int32_t index, const void* /*bytes*/, int32_t /*length*/)
{
    markChanged(index);
}

void AOpcodePack::getData(int32_t index, void* /*destination*/, int32_t /*capacity*/)
{
    clearChanged(index);
}

int32_t AOpcodePack::dataSize(int32_t /*index*/, int32_t& /*count*/, int32_t& /*width*/) const
{
    return -1;
}

TParameterValueList AOpcodePack::valueList(int32_t /*index*/, int32_t /*format*/) const
{
    return {};
}

bool AOpcodePack::hasValueList(int32_t /*index*/) const
{
    return false;
}

void AOpcodePack::setDescriptor(const TPluginDescriptorHandle& descriptor)
{
    header.descriptor = descriptor;
}

bool AOpcodePack::markChanged(int32_t index)
{
    if (!isInRange(index))
        return false;
    m_changedFlags[index] = 1; // detaches a shared array first
    return true;
}

bool AOpcodePack::clearChanged(int32_t index)
{
    if (!isInRange(index))
        return false;
    m_changedFlags[index] = 0;
    return true;
}

bool AOpcodePack::isChanged(int32_t index) const
{
    return isInRange(index) && m_changedFlags.at(index) != 0;
}

bool AOpcodePack::selected(int32_t index, bool unflagged) const
{
    if (!isInRange(index))
        return false;
    switch (m_selectionMode) {
    case kSelectChanged:
        return isChanged(index) != unflagged;
    case kSelectAll:
        return true;
    case kSelectAccepted:
        return hasParameter(index);
    default:
        return index == m_selectionMode;
    }
}

bool AOpcodePack::isParameterSelected(int32_t index) const
{
    return selected(index, false);
}

bool AOpcodePack::isParameterSelectedUnflagged(int32_t index) const
{
    return selected(index, true);
}

QByteArray AOpcodePack::dataAsByteArray(int32_t index)
{
    int32_t count = 0;
    int32_t width = 0;
    QByteArray bytes;
    if (dataSize(index, count, width) < 0 || count < 0 || width < 0)
        return bytes;
    const qsizetype size = qsizetype(count) * qsizetype(width);
    bytes.resize(size);
    if (size > 0)
        getData(index, bytes.data(), count);
    return bytes;
}

void DestroyOpcodePack(TOpcodePackHeader* header)
{
    if (header == nullptr || header->pack == nullptr)
        return;
    AOpcodePack* pack = header->pack;
    const bool embedded = header == &pack->header;
    delete pack;
    if (!embedded)
        header->pack = nullptr;
}
