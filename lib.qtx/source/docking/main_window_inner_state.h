#pragma once

// TWindowInnerState: the record of a top-level window's own state (screen,
// geometry, dock and bar layout, the window's extras) that window layouts
// nest. Its bytes are opaque here; TMainWindow makes and reads them.

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

class TArchiveDeserializer;
class TArchiveSerializer;

struct TWindowInnerState
{
    // The version of records made by TMainWindow; reading sets the byte
    // stream's version from it.
    static constexpr qint32 kCurrentVersion = 12;

    qint32 version = kCurrentVersion;
    qint32 ownVersion = 0;
    QByteArray bytes;
    QUuid id;

    bool operator==(const TWindowInnerState&) const = default;

    // "Ver", "myv", "id", "byt" in the section named by key.
    void write(TArchiveSerializer& writer, const char* key) const;
    // False (the record unchanged) when the section is missing.
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const char* key);
};
