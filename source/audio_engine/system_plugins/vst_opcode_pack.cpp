#include "source/audio_engine/system_plugins/vst_opcode_pack.h"

#include "foundation/files/crc32.h"
#include "foundation/logging/log_categories.h"
#include "source/audio_engine/engine_task_scopes.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Nested pack constructions skip the default preset.
std::atomic<int32_t> defaultPresetNesting{0};

struct TValueDescription
{
    const char* key;
    const char* title;
};

constexpr TValueDescription kValues[TVstOpcodePack::kValueCount] = {
    {"Array", "Array"},   {"NumParam", "NumParam"},   {nullptr, nullptr},
    {"Name", "Name"},     {"Gui", "Gui State"},       {"BankCode", "BankCode"},
};

} // namespace

bool PluginUsesChunks(IHostedPluginInstance& instance)
{
    if (instance.vst3())
        return true;
    IVst2Effect* effect = instance.vst2();
    return effect && (effect->flags() & kVst2HasEditor) != 0 && (effect->flags() & kVst2ProgramChunks) != 0;
}

bool FetchVst2Chunk(IHostedPluginInstance& instance, QByteArray& chunk, int32_t& bankCode)
{
    IVst2Effect* effect = instance.vst2();
    if (effect == nullptr)
        return false;
    QMutexLocker lock(&instance.mutex());
    const bool bank = PluginHostingHooks().isOnBankList(effect->uniqueId());
    const void* data = nullptr;
    const intptr_t size = effect->dispatcher(kVst2GetChunk, bank ? 0 : 1, 0, &data, 0.0f);
    qCInfo(LogVst, "plugin effGetChunk -> %d bytes received (checksum: %08X)", int(size),
           unsigned(data && size > 0 ? Crc32(data, size) : 0));
    if (data == nullptr || size <= 0)
        return false;
    chunk = QByteArray(static_cast<const char*>(data), qsizetype(size));
    if (bank) {
        const intptr_t program = effect->dispatcher(kVst2GetProgram, 0, 0, nullptr, 0.0f);
        bankCode = program < 0 ? 1 : int32_t(program) + 1;
    } else {
        bankCode = 0;
    }
    return true;
}

TVstOpcodePack::TVstOpcodePack(const TPluginDescriptorHandle& descriptor, const QString& name,
                               THostedInstanceHolder* holder)
    : AOpcodePack(kValueCount)
    , m_name(name)
{
    setDescriptor(descriptor);
    try {
        m_instance = holder && *holder ? *holder : PluginHostingHooks().openPluginInstance(descriptor, name);
        if (holder && !*holder)
            *holder = m_instance;
        if (!m_instance) {
            m_failed = true;
            return;
        }
        m_usesChunks = PluginUsesChunks(*m_instance);
        header.headerFlags = m_usesChunks ? 1 : 0;
        if (FindEngineScope<kCreatingPluginWithDefaultPreset_tag>()) {
            // Packs made while the default preset loads skip theirs.
            const bool outermost = defaultPresetNesting.fetch_add(1) == 0;
            struct TLeave
            {
                ~TLeave() { defaultPresetNesting.fetch_sub(1); }
            } leave;
            if (outermost) {
                try {
                    PluginHostingHooks().applyDefaultPreset(descriptor, *m_instance);
                } catch (...) {
                    m_failed = true;
                }
            }
        }
        fetchState();
        IVst2Effect* effect = m_instance->vst2();
        m_name = effect ? effect->effectName() : QString();
        m_value2 = 0;
    } catch (...) {
        m_failed = true;
    }
}

TVstOpcodePack::TVstOpcodePack(const TVstOpcodePack& other) = default;

void TVstOpcodePack::fetchState()
{
    if (!m_instance)
        return;
    if (m_usesChunks) {
        qCInfo(LogVst, "will call fetchState from TVstOpcodePack::TVstOpcodePack (%s)",
               qUtf8Printable(DescriptorName(header.descriptor)));
        if (IVst3Effect* effect = m_instance->vst3()) {
            m_chunk = effect->componentState();
            m_controllerState = effect->controllerState();
        } else {
            FetchVst2Chunk(*m_instance, m_chunk, m_bankCode);
        }
        return;
    }
    if (IVst2Effect* effect = m_instance->vst2()) {
        QMutexLocker lock(&m_instance->mutex());
        m_parameters.clear();
        for (int32_t i = 0; i < effect->numParameters(); ++i)
            m_parameters.append(effect->parameter(i));
    }
}

TOpcodePackHeader* TVstOpcodePack::clone() const
{
    return &(new TVstOpcodePack(*this))->header;
}

void TVstOpcodePack::assign(const TOpcodePackHeader& other)
{
    auto* source = dynamic_cast<const TVstOpcodePack*>(other.pack);
    if (source == nullptr || source == this)
        return;
    m_failed = source->m_failed;
    m_chunk.clear();
    m_controllerState.clear();
    if (m_usesChunks) {
        m_chunk = source->m_chunk;
        m_controllerState = source->m_controllerState;
    } else {
        m_parameters = source->m_parameters;
    }
    m_value2 = source->m_value2;
    m_name = source->m_name;
    m_bankCode = source->m_bankCode;
    for (int32_t i = 0; i < kValueCount; ++i)
        markChanged(i);
}

bool TVstOpcodePack::hasParameter(int32_t index) const
{
    return isInRange(index);
}

QString TVstOpcodePack::parameterTitle(int32_t index) const
{
    return isInRange(index) && kValues[index].title ? QString::fromLatin1(kValues[index].title) : QString();
}

const char* TVstOpcodePack::parameterKey(int32_t index) const
{
    return isInRange(index) ? kValues[index].key : nullptr;
}

void TVstOpcodePack::parameterInfo(int32_t index, TOpcodeParameterInfo& info) const
{
    switch (index) {
    case kVstPackArray:
    case kVstPackGuiState:
        info.kind = 4;
        break;
    case kVstPackName:
        info.kind = 3;
        break;
    case kVstPackParameterCount:
        info.kind = 2;
        info.minimum = 0.0;
        info.maximum = 1.0;
        break;
    case kVstPackBankCode:
        info.kind = 2;
        info.maximum = 10000.0;
        info.step = 1.0;
        break;
    default:
        info.kind = 2;
        break;
    }
}

double TVstOpcodePack::getValue(int32_t index)
{
    clearChanged(index);
    switch (index) {
    case kVstPackBankCode:
        return m_bankCode;
    case kVstPackMonoFromStereo:
        return m_value2;
    case kVstPackParameterCount:
        return m_usesChunks ? 0.0 : double(m_parameters.size());
    default:
        return 0.0;
    }
}

void TVstOpcodePack::setValue(int32_t index, double value)
{
    if (index == kVstPackMonoFromStereo)
        m_value2 = int32_t(value);
    else if (index == kVstPackBankCode)
        m_bankCode = int32_t(value);
    else
        return;
    markChanged(index);
}

void TVstOpcodePack::setData(int32_t index, const void* bytes, int32_t length)
{
    length = std::max(length, 0);
    switch (index) {
    case kVstPackArray:
        if (m_usesChunks) {
            m_chunk = QByteArray(static_cast<const char*>(bytes), bytes ? length : 0);
        } else {
            m_parameters.resize(length, 0.0f);
            if (bytes && length > 0)
                std::memcpy(m_parameters.data(), bytes, sizeof(float) * std::size_t(length));
        }
        break;
    case kVstPackGuiState:
        m_controllerState = QByteArray(static_cast<const char*>(bytes), bytes ? length : 0);
        break;
    case kVstPackName: {
        const char* text = static_cast<const char*>(bytes);
        const int32_t size = text ? int32_t(qstrnlen(text, std::size_t(length))) : 0;
        m_name = QString::fromLocal8Bit(text, size);
        break;
    }
    default:
        return;
    }
    markChanged(index);
}

void TVstOpcodePack::getData(int32_t index, void* destination, int32_t capacity)
{
    clearChanged(index);
    if (destination == nullptr || capacity <= 0)
        return;
    switch (index) {
    case kVstPackArray:
        if (m_usesChunks) {
            if (m_chunk.size() <= capacity)
                std::memcpy(destination, m_chunk.constData(), std::size_t(m_chunk.size()));
        } else {
            const int32_t count = std::min(capacity, int32_t(m_parameters.size()));
            std::memcpy(destination, m_parameters.constData(), sizeof(float) * std::size_t(count));
        }
        break;
    case kVstPackGuiState:
        if (m_controllerState.size() <= capacity)
            std::memcpy(destination, m_controllerState.constData(), std::size_t(m_controllerState.size()));
        break;
    case kVstPackName: {
        const QByteArray text = m_name.toLocal8Bit();
        const int32_t count = std::min(capacity - 1, int32_t(text.size()));
        std::memcpy(destination, text.constData(), std::size_t(count));
        static_cast<char*>(destination)[count] = '\0';
        break;
    }
    default:
        break;
    }
}

int32_t TVstOpcodePack::dataSize(int32_t index, int32_t& count, int32_t& width) const
{
    switch (index) {
    case kVstPackArray:
        if (m_usesChunks) {
            count = int32_t(m_chunk.size());
            width = 1;
        } else {
            count = int32_t(m_parameters.size());
            width = 4;
        }
        return 1;
    case kVstPackName:
        count = kNameBytes;
        width = 1;
        return 1;
    case kVstPackGuiState:
        count = int32_t(m_controllerState.size());
        width = 1;
        return 1;
    default:
        return -1;
    }
}

void TVstOpcodePack::setParameterValues(const QList<float>& values)
{
    m_parameters = values;
    markChanged(kVstPackArray);
}

void TVstOpcodePack::setChunk(const QByteArray& chunk)
{
    m_chunk = chunk;
    markChanged(kVstPackArray);
}

void TVstOpcodePack::setControllerState(const QByteArray& state)
{
    m_controllerState = state;
    markChanged(kVstPackGuiState);
}

void TVstOpcodePack::setBankCode(int32_t code)
{
    m_bankCode = code;
    markChanged(kVstPackBankCode);
}
