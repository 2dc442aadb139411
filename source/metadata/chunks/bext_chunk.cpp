#include "source/metadata/chunks/bext_chunk.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/umid.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qsizetype kBextHeaderSize = qsizetype(sizeof(TBextHeader));

QByteArray Today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd").toLatin1();
}

QByteArray Now(const char* format)
{
    return QTime::currentTime().toString(QString::fromLatin1(format)).toLatin1();
}

// One part of the stored USID: the placeholder when its first byte is
// zero; a zero byte inside it takes the placeholder's letter, so that the
// new reference holds no zero byte.
QByteArray UsidPart(const QByteArray& stored, int offset, const QByteArray& placeholder)
{
    QByteArray part = stored.mid(offset, placeholder.size());
    if (part.isEmpty() || part[0] == '\0')
        return placeholder;
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part[i] == '\0')
            part[i] = placeholder[i];
    }
    return part;
}

void WriteUsid(TBextHeader& header)
{
    QByteArray stored(header.originatorReference, sizeof(header.originatorReference));
    stored.resize(17, '\0');
    std::mt19937_64 generator = NewRandomGenerator();
    const QByteArray usid = UsidPart(stored, 0, "CC") + UsidPart(stored, 2, "OOO") + UsidPart(stored, 5, "NNNNNNNNNNNN")
        + Now("hhmmss") + RandomString(generator, "000000000");
    std::memcpy(header.originatorReference, usid.constData(),
                std::min<size_t>(size_t(usid.size()), sizeof(header.originatorReference)));
}

void PutBext(TChunkMap& map, const TBextHeader& header, const QByteArray& codingHistory)
{
    map.insert("bext", MakeChunk(MakeBext(header, codingHistory), "bext"));
}

} // namespace

TBextHeader DefaultBextHeader()
{
    TBextHeader header;
    std::memset(&header, 0, sizeof(header));
    header.version = 2;
    header.loudnessValue = kLoudnessNotSet;
    header.loudnessRange = kLoudnessNotSet;
    header.maxTruePeakLevel = kLoudnessNotSet;
    header.maxMomentaryLoudness = kLoudnessNotSet;
    header.maxShortTermLoudness = kLoudnessNotSet;
    return header;
}

void ParseBext(const QByteArray& data, TBextHeader& header)
{
    if (data.size() < kBextHeaderSize)
        header = DefaultBextHeader();
    else
        std::memcpy(&header, data.constData(), sizeof(header));
}

QByteArray MakeBext(const TBextHeader& header, const QByteArray& codingHistory)
{
    QByteArray data(reinterpret_cast<const char*>(&header), kBextHeaderSize);
    data += codingHistory;
    if (codingHistory.size() & 1)
        data.append('\0');
    return data;
}

QByteArray GetCodingHistory(const QByteArray& data)
{
    if (data.size() <= kBextHeaderSize)
        return {};
    const char* history = data.constData() + kBextHeaderSize;
    return QByteArray(history, qsizetype(strnlen(history, size_t(data.size() - kBextHeaderSize))));
}

int64_t BextTimeReference(const TBextHeader& header)
{
    return int64_t((uint64_t(header.timeReferenceHigh) << 32) | header.timeReferenceLow);
}

void SetBextTimeReference(TBextHeader& header, int64_t samples)
{
    header.timeReferenceLow = uint32_t(uint64_t(samples) & 0xFFFFFFFF);
    header.timeReferenceHigh = uint32_t(uint64_t(samples) >> 32);
}

int64_t GetTimeReference(const QByteArray& list)
{
    const QByteArray data = FindChunk(list, "bext");
    if (data.isEmpty())
        return -1;
    TBextHeader header;
    ParseBext(data, header);
    return BextTimeReference(header);
}

bool SetTimeReference(QByteArray& list, int64_t samples)
{
    const QByteArray data = FindChunk(list, "bext");
    TBextHeader header;
    ParseBext(data, header);
    if (BextTimeReference(header) == samples)
        return false;
    SetBextTimeReference(header, samples);
    SetChunk(MakeBext(header, GetCodingHistory(data)), list, "bext");
    return true;
}

bool ScaleTimeReference(QByteArray& list, double factor)
{
    if (factor == 1.0 || !std::isfinite(factor) || factor == 0.0)
        return false;
    const QByteArray data = FindChunk(list, "bext");
    if (data.isEmpty())
        return false;
    TBextHeader header;
    ParseBext(data, header);
    const int64_t reference = BextTimeReference(header);
    if (reference == 0)
        return false;
    SetBextTimeReference(header, std::llround(double(reference) / factor));
    SetChunk(MakeBext(header, GetCodingHistory(data)), list, "bext");
    return true;
}

int16_t EncodeLoudness(float value)
{
    if (!(value > -144.0f))
        return kLoudnessNotSet; // also NaN
    const long rounded = std::lround(double(value) * 100.0);
    // The largest value stands for "not set", so it is never a measurement.
    return int16_t(std::clamp<long>(rounded, INT16_MIN, kLoudnessNotSet - 1));
}

bool HasLoudness(const TBextHeader& header)
{
    for (const int16_t value : {header.loudnessValue, header.loudnessRange, header.maxTruePeakLevel,
                                header.maxMomentaryLoudness, header.maxShortTermLoudness}) {
        if (value != 0 && value != kLoudnessNotSet)
            return true;
    }
    return false;
}

bool LoudnessPresent(const std::array<float, 6>& values)
{
    return std::any_of(values.begin(), values.end(), [](float value) { return value != kNotMeasured; });
}

QString BextLoudnessText(const TBextHeader& header, int16_t value)
{
    if (header.version < 2 || value == kLoudnessNotSet)
        return {};
    // In whole tenths, the magnitude rounded half up: exact, where a double
    // of the hundredths would round 23.45 down.
    const int magnitude = (std::abs(int(value)) + 5) / 10;
    const QString number = QString::number(magnitude / 10) + u'.' + QString::number(magnitude % 10);
    return value < 0 && magnitude != 0 ? u'-' + number : number;
}

void StampOriginationDateTime(TBextHeader& header, bool force)
{
    if (!force && (header.originationDate[0] != 0 || header.originationTime[0] != 0))
        return;
    WriteFixedBytes(Today(), header.originationDate, sizeof(header.originationDate));
    WriteFixedBytes(Now("hh:mm:ss"), header.originationTime, sizeof(header.originationTime));
}

void UpdateBextForSave(TChunkMap& map, const TMetaDataSaveInfo& info, const TMetaDataProcessOptions& options)
{
    const bool loudness = LoudnessPresent(info.loudness) && HasOption(options, kOptionLoudness);
    const bool stamp = HasOption(options, kOptionOriginationTime);
    const bool anything = loudness || HasOption(options, kOptionUsid) || HasOption(options, kOptionUmid)
        || HasOption(options, kOptionTimeReference) || stamp;

    if (!anything) {
        // Nothing asked for: an existing chunk keeps its values (a chunk of
        // another tool keeps its version and loudness) and gets a date and
        // time only when it has neither.
        const auto found = map.constFind("bext");
        if (found == map.constEnd())
            return;
        const QByteArray data = WholeChunkData(*found);
        TBextHeader header;
        ParseBext(data, header);
        StampOriginationDateTime(header, false);
        PutBext(map, header, GetCodingHistory(data));
        return;
    }

    if (!map.contains("bext"))
        PutBext(map, DefaultBextHeader(), {});
    const QByteArray data = WholeChunkData(map.value("bext"));
    TBextHeader header;
    ParseBext(data, header);
    bool changed = false;

    if (HasOption(options, kOptionTimeReference) && info.timeReference != 0) {
        SetBextTimeReference(header, info.timeReference);
        changed = true;
    }
    if (HasOption(options, kOptionUmid)) {
        const QByteArray umid = MakeUmid(QUuid()).leftJustified(sizeof(header.umid), '\0', true);
        std::memcpy(header.umid, umid.constData(), sizeof(header.umid));
        changed = true;
    }
    if (HasOption(options, kOptionUsid)) {
        WriteFixedBytes(Today(), header.originationDate, sizeof(header.originationDate));
        WriteFixedBytes(Now("hh:mm:ss"), header.originationTime, sizeof(header.originationTime));
        WriteUsid(header);
        changed = true;
    }
    if (loudness) {
        header.version = 2;
        header.loudnessValue = EncodeLoudness(info.loudness[0]);
        header.loudnessRange = EncodeLoudness(info.loudness[1]);
        header.maxMomentaryLoudness = EncodeLoudness(info.loudness[3]);
        header.maxShortTermLoudness = EncodeLoudness(info.loudness[4]);
        header.maxTruePeakLevel = EncodeLoudness(info.loudness[5]);
        StampOriginationDateTime(header, stamp);
    } else if (changed || stamp) {
        // Version and loudness stay as they are: nothing measured them anew.
        StampOriginationDateTime(header, stamp);
    }
    PutBext(map, header, GetCodingHistory(data));
}
