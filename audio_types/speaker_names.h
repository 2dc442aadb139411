#pragma once

// The speaker name table (display name, short label, place in a stereo pair
// for every speaker id) and the tables between VST 3 speaker bits and
// speaker ids. Built once at start on the main thread by the layout
// registry's start hook, read-only afterwards and so safe on any thread;
// before the build every look-up finds nothing.

#include "audio_types/speaker_map.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QString>

#include <cstdint>

// Pair types of a speaker.
inline constexpr int32_t kSpeakerLeftOfPair = 1;
inline constexpr int32_t kSpeakerRightOfPair = 2;
inline constexpr int32_t kSpeakerSingle = 3;

struct TSpeakerRecord
{
    QString name; // translated under the context "Audio"
    QString label; // not translated
    int32_t pairType = 3; // 1 left of a pair, 2 right of a pair, 3 single
    ESpeaker partner = kSpeakerNone;
};

// Builds (or rebuilds) the three tables.
void BuildSpeakerTables();

// The record of the speaker, or null.
const TSpeakerRecord* SpeakerRecordOf(ESpeaker id);
// Empty text for an id without a record.
QString SpeakerName(ESpeaker id);
// With numberPlainChannels, plain channels 1 to 6 are labelled by their number alone.
QString SpeakerLabel(ESpeaker id, bool numberPlainChannels);
// kSpeakerNone for a single speaker or an id without a record.
ESpeaker SpeakerPartner(ESpeaker id);
// 3 for the speaker of a one-speaker map; 0 for an id without a record.
int32_t SpeakerPairType(ESpeaker id, int32_t mapLength);

// Labels in map order joined by "-"; names joined by " / ".
QString SpeakerLabels(const TSpeakerMap& map, bool numberPlainChannels);
QString SpeakerNames(const TSpeakerMap& map);

// bit is the bit value (one bit set). kSpeakerNone for a bit without a speaker.
ESpeaker SpeakerOfVst3Bit(uint64_t bit);
// 0 for a speaker without a VST 3 bit.
uint64_t Vst3BitOfSpeaker(ESpeaker id);

// Speakers whose WAVE channel-mask bit is set, in the fixed order of the
// WAVE speaker positions; other bits are ignored.
TSpeakerMap::Ptr SpeakerMapOfWaveMask(uint32_t mask);
TFlexVector<ESpeaker> SpeakerIdsOfWaveMask(uint32_t mask);
