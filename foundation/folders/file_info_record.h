#pragma once

// TFileInfoRecord: a directory entry's properties in the form of the find
// records that stored listings use: Windows attributes and file times.

#include <QtCore/QString>

#include <cstdint>

class QFileInfo;

enum EFileInfoAttribute : uint32_t {
    kFileInfoReadOnly = 1,
    kFileInfoHidden = 2,
    kFileInfoDirectory = 16,
};

struct TFileInfoRecord
{
    QString name;
    uint32_t attributes = 0; // EFileInfoAttribute bits
    int64_t creationTime = 0; // Windows file times
    int64_t lastAccessTime = 0;
    int64_t lastWriteTime = 0;
    int64_t size = 0;
};

// The name as given; the attributes and times of the entry.
void MakeFileInfoRecord(TFileInfoRecord& record, const QString& name, const QFileInfo& info);
