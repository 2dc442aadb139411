#pragma once

// The key of an entry in a tagged archive: a short name plus an optional
// number. Passed by value; the name is not copied, so it must outlive the key.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <string>

struct TArchiveKey
{
    const char* name = nullptr;
    qint32 length = 0; // bytes of the name; the name need not end with NUL
    qint32 extra = 0;  // a number attached to the name; 0 means none

    constexpr TArchiveKey() = default;
    // A NUL-terminated name.
    constexpr TArchiveKey(const char* name, qint32 extra = 0)
        : name(name)
        , length(name ? qint32(std::char_traits<char>::length(name)) : 0)
        , extra(extra)
    {
    }
    constexpr TArchiveKey(const char* name, qint32 length, qint32 extra)
        : name(name)
        , length(name ? length : 0)
        , extra(extra)
    {
    }
    // Points into the array, which must outlive the key.
    TArchiveKey(const QByteArray& name, qint32 extra = 0)
        : name(name.constData())
        , length(qint32(name.size()))
        , extra(extra)
    {
    }
};

// A key's text is its name followed by the extra value in decimal when that is
// not 0 ("E" and 3 give "E3"); it is at most this long, and a longer text is
// cut so that every record's header and key fit the format's one-byte offsets.
inline constexpr qint32 kMaxArchiveKeyText = 239;

// A name with ":" holds two names: the part before the first ":" names the
// XML element, the part after it the binary key ("Tracks:tr").
QByteArrayView ArchiveKeyXmlName(const char* name, qint32 length);
QByteArrayView ArchiveKeyBinaryName(const char* name, qint32 length);

// The text under which a key is stored and compared, built from one of its
// names; NUL-terminated in text.
struct TArchiveKeyText
{
    TArchiveKeyText(QByteArrayView name, qint32 extra);
    char text[kMaxArchiveKeyText + 1];
    qint32 length = 0;
};

// The XML element name: the XML name, then "-" and the extra value when it is
// not 0 (the key "Gain" with 3 gives Gain-3). Key names hold no "-", since a
// reader splits a tag at its last "-".
QByteArray ArchiveKeyTagName(TArchiveKey key);
// The name up to the first ":".
QByteArray ArchiveKeyBaseName(const char* name);
// A key that points into the array.
TArchiveKey ArchiveKeyFromBytes(const QByteArray& name, qint32 extra);
