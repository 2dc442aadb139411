#pragma once

// TCacheFileNaming: how a file derived from a source file is named inside a
// cache folder (decoded shadow copies, marker and peak companions): the MD5
// digest of the source path, optionally of its time and size too, after the
// source's file name and a minus sign.

#include <QtCore/QString>

#include <cstdint>

class TFileStamp;

class TCacheFileNaming
{
public:
    // Name on, time and size off, the suffix kept.
    explicit TCacheFileNaming(const QString& folder);
    // A copy, or for null no folder, every switch off and the suffix kept.
    explicit TCacheFileNaming(const TCacheFileNaming* other);
    TCacheFileNaming(const TCacheFileNaming&) = default;
    TCacheFileNaming& operator=(const TCacheFileNaming&) = default;

    // The peak files' suffix "gpk".
    void setPeakSuffix();

    // Empty for an empty stamp. force puts time and size into the digest
    // whatever the switches say.
    QString cachePath(const TFileStamp& source, bool force) const;

    QString folder;
    uint8_t useName = 0;
    uint8_t useTime = 0;
    uint8_t useSize = 0;
    QString suffix; // empty: the name keeps its suffix
};
