#include "source/codecs/mp3/mp3_settings.h"

#include <QtCore/QtEndian>

QByteArray TMp3EncoderSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    char* data = bytes.data();
    const int32_t words[] = {bitRate, sampleRate, formatFamily, stereoMode, method, reserved, encoder, vbrQuality};
    for (int i = 0; i < 8; ++i)
        qToLittleEndian<qint32>(words[i], data + 4 * i);
    const uint8_t flags[] = {constantBitRate, intensityStereo, stereoSwitch2, stereoSwitch3, checksum, privateBit,
                             copyright, original, shortFrames, vbrHeader, lengthCompensation, spare};
    for (int i = 0; i < 12; ++i)
        data[32 + i] = char(flags[i]);
    return bytes;
}

bool TMp3EncoderSettings::fromBytes(const QByteArray& bytes, TMp3EncoderSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    const char* data = bytes.constData();
    int32_t* words[] = {&settings.bitRate, &settings.sampleRate, &settings.formatFamily, &settings.stereoMode,
                        &settings.method, &settings.reserved, &settings.encoder, &settings.vbrQuality};
    for (int i = 0; i < 8; ++i)
        *words[i] = qFromLittleEndian<qint32>(data + 4 * i);
    uint8_t* flags[] = {&settings.constantBitRate, &settings.intensityStereo, &settings.stereoSwitch2,
                        &settings.stereoSwitch3, &settings.checksum, &settings.privateBit,
                        &settings.copyright, &settings.original, &settings.shortFrames,
                        &settings.vbrHeader, &settings.lengthCompensation, &settings.spare};
    for (int i = 0; i < 12; ++i)
        *flags[i] = uint8_t(data[32 + i]);
    return true;
}

TMp3EncoderSettings& LastMp3EncoderSettings()
{
    static TMp3EncoderSettings settings;
    return settings;
}
