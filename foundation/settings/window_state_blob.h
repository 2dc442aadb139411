#pragma once

// The saved state of a top-level window: Qt's state bytes with the stream
// version they were made with, the window's own version and its id.

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

class TWindowStateBlob
{
public:
    int32_t version = 12;
    int32_t ownVersion = 0;
    QByteArray stateBytes;
    QUuid id;

    // A section under the key: "Ver", "myv", "id" and the bytes as "byt".
    void writeState(TArchiveSerializer& writer, TArchiveKey key) const;
    // Reads what is there with the current values as defaults; false when
    // the section or "byt" is missing.
    bool readState(TArchiveDeserializer& reader, TArchiveKey key);

    friend bool operator==(const TWindowStateBlob&, const TWindowStateBlob&) = default;
};
