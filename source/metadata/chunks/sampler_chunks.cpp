#include "source/metadata/chunks/sampler_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/little_endian_fields.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace {

// One cent of MIDIPitchFraction: 2^32 / 100, truncated as stored files expect.
constexpr uint32_t kPitchFractionPerCent = 42949672;
constexpr int kLoopsOffset = 36;
constexpr int kLoopSize = 24;

std::shared_ptr<TSamplerMetaData> CopyOf(const std::shared_ptr<const TSamplerMetaData>& current)
{
    return current ? std::make_shared<TSamplerMetaData>(*current) : std::make_shared<TSamplerMetaData>();
}

bool Has(const QByteArray& payload, int offset, int size)
{
    return payload.size() >= offset + size;
}

uint32_t U32At(const QByteArray& payload, int offset)
{
    return qFromLittleEndian<quint32>(payload.constData() + offset);
}

uint8_t Byte(int32_t value)
{
    return uint8_t(value & 0xFF);
}

} // namespace

std::shared_ptr<TSamplerMetaData> ReadSmplChunk(const std::shared_ptr<const TSamplerMetaData>& current,
                                                const QByteArray& payload)
{
    std::shared_ptr<TSamplerMetaData> sampler = CopyOf(current);
    if (Has(payload, 12, 4))
        sampler->unityNote = int8_t(Byte(int32_t(U32At(payload, 12))));
    if (Has(payload, 16, 4)) {
        sampler->fineTuneCents = int32_t(U32At(payload, 16) / kPitchFractionPerCent);
        if (sampler->fineTuneCents > 50) {
            sampler->unityNote += 1;
            sampler->fineTuneCents -= 100;
        }
    }
    if (!Has(payload, 28, 4))
        return sampler;
    // The count is outside data: no more loops than the payload holds.
    const int64_t present = (payload.size() - kLoopsOffset) / kLoopSize;
    const int64_t count = std::clamp<int64_t>(std::min<int64_t>(U32At(payload, 28), present), 0, 2);
    for (int64_t i = 0; i < 2; ++i) {
        TSamplerLoop& loop = sampler->loops[size_t(i)];
        if (i >= count) {
            loop.start = -1;
            loop.end = -1;
            continue;
        }
        const int base = kLoopsOffset + int(i) * kLoopSize;
        loop.start = U32At(payload, base + 8);
        loop.end = int64_t(U32At(payload, base + 12)) + 1;
        // Unsigned in the file: PlayCount 0x80000000 must not overflow on the way down.
        loop.playCount = int32_t(U32At(payload, base + 20) - 1u);
    }
    return sampler;
}

std::shared_ptr<TSamplerMetaData> ReadInstChunk(const std::shared_ptr<const TSamplerMetaData>& current,
                                                const QByteArray& payload)
{
    std::shared_ptr<TSamplerMetaData> sampler = CopyOf(current);
    if (payload.size() < 7)
        return sampler;
    const auto byte = [&](int offset) { return uint8_t(payload[offset]); };
    sampler->gain = int8_t(byte(2));
    sampler->lowNote = byte(3);
    sampler->highNote = byte(4);
    sampler->lowVelocity = byte(5);
    sampler->highVelocity = byte(6);
    return sampler;
}

TSamplerChunks MakeSamplerChunks(const TSamplerMetaData& sampler, int32_t sampleRate)
{
    const int32_t rate = sampleRate != 0 ? sampleRate : 44100;
    const int32_t fineTune = std::clamp(sampler.fineTuneCents, -99, 99);
    int32_t note = sampler.unityNote;
    if (fineTune < 0)
        note = std::max(note - 1, 0);
    const uint32_t cents = uint32_t(fineTune < 0 ? fineTune + 100 : fineTune);

    // Present loops in slot order; an absent first slot does not hide the second.
    QByteArray loops;
    uint32_t count = 0;
    for (const TSamplerLoop& loop : sampler.loops) {
        if (loop.start < 0)
            continue;
        ++count;
        AppendU32(loops, 0); // cue point id
        AppendU32(loops, 0); // type: forward
        AppendU32(loops, uint32_t(loop.start));
        AppendU32(loops, uint32_t(loop.end - 1));
        AppendU32(loops, 0); // fraction
        // The reader keeps PlayCount - 1 (endless, 0, as -1): written back symmetrically.
        AppendU32(loops, loop.playCount < 0 ? 0u : uint32_t(loop.playCount) + 1u);
    }

    QByteArray smpl;
    AppendU32(smpl, 0); // manufacturer
    AppendU32(smpl, 0); // product
    AppendU32(smpl, uint32_t(1000000000 / rate));
    AppendU32(smpl, uint32_t(note));
    AppendU32(smpl, cents * kPitchFractionPerCent);
    AppendU32(smpl, 0); // SMPTE format
    AppendU32(smpl, 0); // SMPTE offset
    AppendU32(smpl, count);
    AppendU32(smpl, 0); // sampler data
    smpl += loops;

    const char inst[7] = {char(Byte(note)),
                          char(Byte(int32_t(cents))),
                          char(Byte(sampler.gain)),
                          char(Byte(sampler.lowNote)),
                          char(Byte(sampler.highNote)),
                          char(Byte(sampler.lowVelocity)),
                          char(Byte(sampler.highVelocity))};
    return {MakeChunk(smpl, "smpl"), MakeChunk(QByteArray(inst, 7), "inst")};
}
