#include "source/audio_io/streaming/streaming_log.h"

#include "foundation/numbers/time_text.h"

#include <cstdio>
#include <cstring>

QByteArray TLogEntry<const char*>::text() const
{
    return payload ? QByteArray(payload) : QByteArray();
}

TAny TStreamingLogEntry::value() const
{
    return TAny(*this);
}

QByteArray TStreamingLogEntry::text() const
{
    // One line printed into a fixed buffer of 200 bytes, as the readers expect.
    char line[200];
    const unsigned long long blockNumber = block;
    const int sessionNumber = int(session);
    const char* what = message ? message : "";
    if (hasDuration) {
        const QByteArray time = DurationToString(duration).toLocal8Bit();
        std::snprintf(line, sizeof line, "%llu / %d : %s -> %s", blockNumber, sessionNumber, what, time.constData());
    } else if (hasNumber) {
        std::snprintf(line, sizeof line, "%llu / %d : %s -> %d", blockNumber, sessionNumber, what, number);
    } else {
        std::snprintf(line, sizeof line, "%llu / %d : %s", blockNumber, sessionNumber, what);
    }
    return QByteArray(line, int(std::strlen(line)));
}

QString FormatQueueLevel(double value, std::optional<double> reference)
{
    const QString text = QString::number(value, 'f', 1);
    if (!reference || *reference == 0.0)
        return text;
    return QStringLiteral("%1 (%2%)").arg(text).arg(int(value * 100.0 / *reference));
}
