#pragma once

// TEditAreaLayout: the arrangement of a file group's tab groups in the main
// window's edit area. The group keeps it and stores it with its record; the
// main window fills and reads the arrangement, which is opaque here.

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

class TEditAreaLayout
{
public:
    // Empty, with a fresh id.
    TEditAreaLayout();

    // A section under the key with "uid" and the arrangement "arr".
    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // False, and nothing changes, when the section is absent.
    bool read(TArchiveDeserializer& reader, const TArchiveKey& key);

    QUuid id;
    QByteArray arrangement;
};
