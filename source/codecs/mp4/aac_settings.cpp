#include "source/codecs/mp4/aac_settings.h"

#include <QtCore/QtEndian>

QByteArray TAacSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    const int32_t words[] = {fileKind, type, bitRateMode, bitRate, vbrQuality, reserved1, encoder, reserved2};
    for (int i = 0; i < 8; ++i)
        qToLittleEndian<qint32>(words[i], bytes.data() + 4 * i);
    return bytes;
}

bool TAacSettings::fromBytes(const QByteArray& bytes, TAacSettings& settings)
{
    if (bytes.size() != kSize && bytes.size() != kOlderSize)
        return false;
    TAacSettings read;
    int32_t* words[] = {&read.fileKind, &read.type,    &read.bitRateMode, &read.bitRate,
                        &read.vbrQuality, &read.reserved1, &read.encoder,   &read.reserved2};
    for (qsizetype i = 0; i < bytes.size() / 4; ++i)
        *words[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    settings = read;
    return true;
}
