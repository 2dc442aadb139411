#include "foundation/archives/archive_key.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The name ends at its length or at a NUL inside it, whichever comes first.
qint32 NameLength(const char* name, qint32 length)
{
    if (!name || length <= 0)
        return 0;
    const void* nul = std::memchr(name, 0, size_t(length));
    return nul ? qint32(static_cast<const char*>(nul) - name) : length;
}

} // namespace

QByteArrayView ArchiveKeyXmlName(const char* name, qint32 length)
{
    length = NameLength(name, length);
    const void* colon = length > 0 ? std::memchr(name, ':', size_t(length)) : nullptr;
    return QByteArrayView(name, colon ? static_cast<const char*>(colon) - name : length);
}

QByteArrayView ArchiveKeyBinaryName(const char* name, qint32 length)
{
    length = NameLength(name, length);
    const void* colon = length > 0 ? std::memchr(name, ':', size_t(length)) : nullptr;
    if (!colon)
        return QByteArrayView(name, length);
    const char* after = static_cast<const char*>(colon) + 1;
    return QByteArrayView(after, name + length - after);
}

TArchiveKeyText::TArchiveKeyText(QByteArrayView name, qint32 extra)
{
    qint32 n = qint32(std::min<qsizetype>(name.size(), kMaxArchiveKeyText));
    if (n > 0)
        std::memcpy(text, name.data(), size_t(n));
    if (extra != 0) {
        char digits[16];
        const int count = std::snprintf(digits, sizeof digits, "%d", int(extra));
        const qint32 room = kMaxArchiveKeyText - n;
        const qint32 take = std::min<qint32>(count, room);
        std::memcpy(text + n, digits, size_t(take));
        n += take;
    }
    text[n] = '\0';
    length = n;
}

QByteArray ArchiveKeyTagName(TArchiveKey key)
{
    QByteArray tag = ArchiveKeyXmlName(key.name, key.length).toByteArray();
    if (key.extra != 0)
        tag += '-' + QByteArray::number(key.extra);
    return tag;
}

QByteArray ArchiveKeyBaseName(const char* name)
{
    if (!name)
        return {};
    return ArchiveKeyXmlName(name, qint32(std::strlen(name))).toByteArray();
}

TArchiveKey ArchiveKeyFromBytes(const QByteArray& name, qint32 extra)
{
    return TArchiveKey(name.constData(), qint32(name.size()), extra);
}
