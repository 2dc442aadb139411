#include "source/codecs/mp3/mp3_encoder_backends.h"

#include "source/codecs/mp3/lame_binding.h"
#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QMutexLocker>

namespace {

TMp3EncoderBackend g_backends[2];
bool g_encoderLoaded = false;

TLameEncoderAdapter* Lame(void* handle)
{
    return static_cast<TLameEncoderAdapter*>(handle);
}

TMp3EncoderBackend LameBackend()
{
    TMp3EncoderBackend backend;
    backend.version = [](QByteArray& version, QByteArray& date) {
        version = TLameEncoderAdapter::versionText();
        date.clear();
        return !version.isEmpty();
    };
    backend.open = [](const TMp3OpenRequest& request) -> void* {
        return new TLameEncoderAdapter(request.sampleRate, request.channels, request.method, request.floatInput,
                                       request.name);
    };
    backend.flags = [](void* handle) { return &Lame(handle)->flags(); };
    backend.applyFlags = [](void* handle, const TMp3EncoderFlags& flags, uint8_t shortFrames) {
        return Lame(handle)->applyFlags(flags, shortFrames);
    };
    backend.applyFormat = [](void* handle, const int32_t format[5]) { return Lame(handle)->applyFormat(format); };
    backend.finalise = [](void* handle, int32_t*, int32_t*, bool) { return Lame(handle)->finalise(); };
    backend.encode = [](void* handle, const void* samples, int32_t count, int32_t* consumed, uint8_t* output,
                        int32_t) { return Lame(handle)->encode(samples, count, consumed, output); };
    backend.tagFrame = [](void* handle) { return Lame(handle)->tagFrame(); };
    backend.formatList = [](void* handle) { return &Lame(handle)->formatList(); };
    backend.close = [](void* handle) { delete Lame(handle); };
    return backend;
}

} // namespace

bool LoadMp3Encoders()
{
    const bool lame = LoadLame();
    QMutexLocker lock(&GlobalContextMutex());
    if (!g_encoderLoaded) {
        g_encoderLoaded = true;
        if (lame)
            g_backends[int(EMp3EncoderKind::Lame)] = LameBackend();
    }
    return g_backends[0].open || g_backends[1].open;
}

const TMp3EncoderBackend& Mp3EncoderBackend(EMp3EncoderKind kind)
{
    static const TMp3EncoderBackend none;
    const int index = int(kind);
    return index == 0 || index == 1 ? g_backends[index] : none;
}

bool IsMp3EncoderAvailable(EMp3EncoderKind kind)
{
    return Mp3EncoderBackend(kind).open != nullptr;
}

EMp3EncoderKind AvailableMp3EncoderKind(EMp3EncoderKind wished)
{
    if (IsMp3EncoderAvailable(wished))
        return wished;
    const EMp3EncoderKind other = wished == EMp3EncoderKind::Lame ? EMp3EncoderKind::Fraunhofer : EMp3EncoderKind::Lame;
    return IsMp3EncoderAvailable(other) ? other : wished;
}

QString EncoderVersionForDisplay(const QByteArray& version)
{
    QString text;
    for (const QByteArray& part : version.split('.')) {
        if (part.isEmpty())
            continue;
        qsizetype zeros = 0;
        while (zeros < part.size() && part[zeros] == '0')
            ++zeros;
        if (!text.isEmpty())
            text += u'.';
        text += QString::fromLatin1(part.mid(zeros));
    }
    return text;
}
