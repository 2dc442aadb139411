#pragma once

// WAV files for the tests of this folder: made with sox when it is
// installed, else written byte by byte; and the sample values they hold.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <cstdint>
#include <vector>

namespace WaveTest {

inline void AppendLe(QByteArray& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray Chunk(const char* id, const QByteArray& content)
{
    QByteArray chunk(id, 4);
    AppendLe(chunk, uint64_t(content.size()), 4);
    chunk += content;
    if (content.size() & 1)
        chunk.append('\0');
    return chunk;
}

// The fmt content of a plain PCM (tag 1) or float (tag 3) record.
inline QByteArray FormatContent(uint16_t tag, int channels, int rate, int bits)
{
    QByteArray fmt;
    const int block = channels * ((bits + 7) / 8);
    AppendLe(fmt, tag, 2);
    AppendLe(fmt, uint64_t(channels), 2);
    AppendLe(fmt, uint64_t(rate), 4);
    AppendLe(fmt, uint64_t(rate) * uint64_t(block), 4);
    AppendLe(fmt, uint64_t(block), 2);
    AppendLe(fmt, uint64_t(bits), 2);
    return fmt;
}

// A RIFF/WAVE file of the given chunks after "fmt ".
inline QByteArray WaveFile(const QByteArray& fmt, const QByteArray& data, const QByteArray& extraChunks = {})
{
    QByteArray body = QByteArray("WAVE") + Chunk("fmt ", fmt) + extraChunks + Chunk("data", data);
    QByteArray file("RIFF");
    AppendLe(file, uint64_t(body.size()), 4);
    return file + body;
}

// Interleaved 16-bit samples: frame f, channel c holds (f * 7 + c * 1000) mod 65536 as signed.
inline int16_t Sample16(int64_t frame, int channel)
{
    return int16_t(uint16_t((frame * 7 + channel * 1000) & 0xFFFF));
}

inline QByteArray Pcm16Data(int64_t frames, int channels)
{
    QByteArray data;
    data.reserve(qsizetype(frames * channels * 2));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            AppendLe(data, uint16_t(Sample16(f, c)), 2);
    return data;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 16-bit WAV of Pcm16Data made by sox from the raw samples when sox is
// installed, else written here. soxUsed tells which.
inline bool MakePcm16Wave(const QString& path, int64_t frames, int channels, int rate, bool* soxUsed = nullptr)
{
    const QByteArray data = Pcm16Data(frames, channels);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (soxUsed)
        *soxUsed = !sox.isEmpty();
    if (!sox.isEmpty()) {
        const QString raw = path + QStringLiteral(".raw");
        if (!WriteFile(raw, data))
            return false;
        const int code = QProcess::execute(sox, {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                                 QString::number(rate), QStringLiteral("-e"),
                                                 QStringLiteral("signed-integer"), QStringLiteral("-b"),
                                                 QStringLiteral("16"), QStringLiteral("-c"),
                                                 QString::number(channels), raw, path});
        QFile::remove(raw);
        return code == 0;
    }
    return WriteFile(path, WaveFile(FormatContent(1, channels, rate, 16), data));
}

} // namespace WaveTest
