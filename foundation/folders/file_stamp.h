#pragma once

// TFileStamp: a file's path with its size and last-modification time, taken
// when the stamp is made, so that a later check can tell whether it changed.

#include <QtCore/QString>

#include <cstdint>

class TFileStamp
{
public:
    // Empty: no path, no time, size 0.
    TFileStamp() = default;
    // With probe and an existing file: the path, its size and its time.
    // Otherwise empty.
    TFileStamp(const QString& path, bool probe);
    // A copy, or an empty stamp for null.
    explicit TFileStamp(const TFileStamp* other);
    TFileStamp(const TFileStamp&) = default;
    TFileStamp& operator=(const TFileStamp&) = default;

    bool isEmpty() const noexcept { return path.isEmpty(); }
    bool operator==(const TFileStamp&) const = default;

    QString path; // empty when no file was found
    int64_t modified = 0; // Windows file time: 100-ns units since 1601-01-01 UTC
    int64_t size = 0;
};
