#pragma once

// TFileImage: a whole file held as one byte array, read when it is made and
// written back only on request (flush); destroying it never writes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class TFileImage
{
public:
    // readExisting: reads the whole file (raising when it is missing or
    // cannot be read whole); the data holds at least size bytes, the ones
    // after the file's zero, and a size below 1 becomes the file's length.
    // Otherwise size zero bytes, and nothing touches the disk.
    TFileImage(const QString& path, int32_t size, bool readExisting, bool writeBack);
    TFileImage(const TFileImage&) = delete;
    TFileImage& operator=(const TFileImage&) = delete;

    // With writeBack: writes the first size bytes to the path (creating its
    // folder), then clears writeBack, so a second flush writes nothing.
    void flush();

    QByteArray data;
    QString path;
    int32_t size = 0; // the bytes that belong to the file
    bool writeBack = false;
};
