#pragma once

// The elements of a queue in processing order, source first and sink last.
// Changed only on the queue thread between passes or while a controller
// holds the queue; the monitoring window reads snapshots of it.

#include "source/audio_engine/plugin_descriptor.h"

#include <QtCore/QList>

#include <cstdint>
#include <vector>

class TPluginReference;

struct TQueueEntry
{
    TPluginReference* reference = nullptr;
    int32_t stageKind = 0;
    int32_t firstPass = 0;
};

// One element as the monitoring window shows it.
struct TElementRecord
{
    TPluginDescriptorHandle descriptor;
    bool active = false;
    bool meterTap = false;
    bool metered = false;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t inputSampleRate = 0;
    int32_t outputSampleRate = 0;

    friend bool operator==(const TElementRecord& a, const TElementRecord& b);
};

struct TQueueSnapshot
{
    int32_t status = 0;
    QList<TElementRecord> records;

    friend bool operator==(const TQueueSnapshot& a, const TQueueSnapshot& b);
};

class TQueueElementList
{
public:
    void append(TPluginReference* reference, int32_t stageKind);
    // Without a reference to insert before: append. Nothing when that
    // reference is not in the list.
    void insertBefore(TPluginReference* before, TPluginReference* reference, int32_t stageKind);
    int32_t indexOf(const TPluginReference* reference) const;
    bool contains(const TPluginReference* reference) const { return indexOf(reference) >= 0; }
    // The first element with the same or an equal descriptor.
    TPluginReference* findByDescriptor(const TPluginDescriptorHandle& descriptor) const;
    // The first element whose descriptor has the name.
    TPluginReference* findByName(const char* name) const;
    bool remove(const TPluginReference* reference);

    // The first (last) element that is not bypassed; with every element
    // bypassed, the first (last) entry and a warning once per process. Only
    // for lists that are not empty. real-time: no locks, no allocation
    TQueueEntry& firstActive();
    TQueueEntry& lastActive();
    int32_t firstActiveIndex() const;
    int32_t lastActiveIndex() const;

    // Clears the frame counters of every element.
    void resetFrameCounters();
    TQueueSnapshot snapshot(int32_t status) const;

    int32_t size() const noexcept { return int32_t(m_entries.size()); }
    bool isEmpty() const noexcept { return m_entries.empty(); }
    TQueueEntry& operator[](int32_t index) { return m_entries[std::size_t(index)]; }
    const TQueueEntry& operator[](int32_t index) const { return m_entries[std::size_t(index)]; }
    std::vector<TQueueEntry>::iterator begin() { return m_entries.begin(); }
    std::vector<TQueueEntry>::iterator end() { return m_entries.end(); }
    void clear() { m_entries.clear(); }
    void reserve(int32_t room) { m_entries.reserve(std::size_t(room)); }

private:
    std::vector<TQueueEntry> m_entries;
};
