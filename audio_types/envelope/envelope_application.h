#pragma once

// Envelopes acting on audio and on effect parameters during playback and
// rendering. The streaming side reads only a snapshot of rendered lists,
// never the envelopes' points, so nothing here takes a lock.

#include "audio_types/envelope/envelope_render_cache.h"
#include "source/shared/flex_vector.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>

#include <cstdint>

class IParameterAutomationSink;
class TEnvelope;
class TEnvelopeSnapshot;
struct TEnvelopePair;

// Pan levels run 0.0..2.0 with 1.0 the centre; above 1.0 toward the first channel.
enum EPanLaw : int32_t {
    kPanLawNone = -1,
    kPanChannelDamp = 0,    // "Channel Damp", "0 dB"
    kPanConstantPower = 1,  // "Constant Power", "+3 dB"
    kPanChannelBoost45 = 2, // "Channel Boost", "+4.5 dB"
    kPanChannelBoost6 = 3,  // "Channel Boost", "+6 dB"
};

// Replaces the pan level by the gain of the first or the second channel.
void applyPanLaw(double& level, int32_t panLaw, bool secondChannel);
// Drops the part of a block before position 0; false when nothing is left.
bool clipBlockStart(int64_t& position, int32_t& length, int32_t& bufferOffset);
// real-time: no locks, no allocation (the copy shares the list)
QList<TRenderedPoint> snapshotRenderedList(const TEnvelopeSnapshot* snapshot, uint64_t uid);

// real-time: no locks, no allocation
// Multiplies the block by the envelopes' levels, the gain and the pan law
// (pan laws come only with gain 1.0). envelopeLength: samples of the owner.
void applyEnvelopes(const TEnvelopePair& pair, const TEnvelopeSnapshot* snapshot, int64_t envelopeLength,
                    double* const* buffers, int32_t channelCount, int64_t blockPosition, int32_t blockLength,
                    double gain, int32_t panLaw);

// real-time: no locks, no allocation
// Adds automation points (value = level / 2) to the sink for every active
// effect-parameter envelope whose parameter is not excluded; offsets count
// from the block start. Returns whether any envelope fed points.
bool feedParameterAutomation(const TEnvelopeSnapshot* snapshot, int64_t blockPosition, int32_t blockLength,
                             const QList<TRetainPtr<TEnvelope>>& envelopes, IParameterAutomationSink& sink,
                             const TFlexVector<uint32_t>& excludedParameters);
