#include "source/audio_engine/queue_element_list.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/warn_once.h"
#include "source/audio_engine/ae_abstract_plugin.h"

#include <atomic>

bool operator==(const TElementRecord& a, const TElementRecord& b)
{
    return SameDescriptor(a.descriptor, b.descriptor) && a.active == b.active && a.meterTap == b.meterTap
        && a.metered == b.metered && a.inputChannels == b.inputChannels && a.outputChannels == b.outputChannels
        && a.inputSampleRate == b.inputSampleRate && a.outputSampleRate == b.outputSampleRate;
}

bool operator==(const TQueueSnapshot& a, const TQueueSnapshot& b)
{
    return a.status == b.status && a.records == b.records;
}

void TQueueElementList::append(TPluginReference* reference, int32_t stageKind)
{
    m_entries.push_back(TQueueEntry{reference, stageKind, 0});
}

void TQueueElementList::insertBefore(TPluginReference* before, TPluginReference* reference, int32_t stageKind)
{
    if (before == nullptr) {
        append(reference, stageKind);
        return;
    }
    const int32_t index = indexOf(before);
    if (index < 0)
        return;
    m_entries.insert(m_entries.begin() + index, TQueueEntry{reference, stageKind, 0});
}

int32_t TQueueElementList::indexOf(const TPluginReference* reference) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].reference == reference)
            return int32_t(i);
    }
    return -1;
}

TPluginReference* TQueueElementList::findByDescriptor(const TPluginDescriptorHandle& descriptor) const
{
    for (const TQueueEntry& entry : m_entries) {
        if (entry.reference && SameDescriptor(entry.reference->descriptor, descriptor))
            return entry.reference;
    }
    return nullptr;
}

TPluginReference* TQueueElementList::findByName(const char* name) const
{
    for (const TQueueEntry& entry : m_entries) {
        if (entry.reference && DescriptorNamed(entry.reference->descriptor, name))
            return entry.reference;
    }
    return nullptr;
}

bool TQueueElementList::remove(const TPluginReference* reference)
{
    const int32_t index = indexOf(reference);
    if (index < 0)
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

int32_t TQueueElementList::firstActiveIndex() const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].reference && !m_entries[i].reference->isBypassed())
            return int32_t(i);
    }
    return -1;
}

int32_t TQueueElementList::lastActiveIndex() const
{
    for (std::size_t i = m_entries.size(); i > 0; --i) {
        if (m_entries[i - 1].reference && !m_entries[i - 1].reference->isBypassed())
            return int32_t(i - 1);
    }
    return -1;
}

TQueueEntry& TQueueElementList::firstActive()
{
    static std::atomic<bool> warned{false};
    const int32_t index = firstActiveIndex();
    if (index >= 0)
        return m_entries[std::size_t(index)];
    WarnOnce(warned, "firstActive", 113);
    return m_entries.front();
}

TQueueEntry& TQueueElementList::lastActive()
{
    static std::atomic<bool> warned{false};
    const int32_t index = lastActiveIndex();
    if (index >= 0)
        return m_entries[std::size_t(index)];
    WarnOnce(warned, "lastActive", 127);
    return m_entries.back();
}

void TQueueElementList::resetFrameCounters()
{
    for (TQueueEntry& entry : m_entries) {
        if (entry.reference)
            entry.reference->element()->resetFrameCounters();
    }
}

TQueueSnapshot TQueueElementList::snapshot(int32_t status) const
{
    TQueueSnapshot snapshot;
    snapshot.status = status;
    snapshot.records.reserve(qsizetype(m_entries.size()));
    for (const TQueueEntry& entry : m_entries) {
        if (entry.reference == nullptr)
            continue;
        const APlugin* element = entry.reference->element();
        TElementRecord record;
        record.descriptor = entry.reference->descriptor;
        record.active = !entry.reference->isBypassed();
        record.meterTap = element->meterTap();
        record.metered = element->isMetered();
        record.inputChannels = element->inputChannels();
        record.outputChannels = element->outputChannels();
        record.inputSampleRate = element->inputSampleRate();
        record.outputSampleRate = element->outputSampleRate();
        snapshot.records.append(record);
    }
    return snapshot;
}
