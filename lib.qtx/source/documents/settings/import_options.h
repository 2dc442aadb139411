#pragma once

// The small settings groups of montage file import, the clip list's media
// filter and three project archive dialogs, each a section of the global
// settings file. Users read and change the variables directly; main thread.
// The archive dialogs' passwords are kept by the secret store: the settings
// file holds a marked reference only.

#include <QtCore/QString>

#include <cstdint>

struct TImportFileOptions
{
    bool copy = true;                           // "cpy"
    QString subFolder = QStringLiteral("audio"); // "sub"
};
TImportFileOptions& ImportFileOptions();

// Bit n: media kind n shows in the clip list; bit 16 also lets through
// audio clips on tracks of kind 2. Bit 0 is always set after reading.
inline constexpr int32_t kDefaultClipMediaType = 0x0001000F;
int32_t& ClipMediaType();

struct TProjectCreateBackupOptions
{
    QString folder; // empty: the "Projects" document folder
    int32_t type = 1;
    int32_t compressionLevel = 0;
    bool usePassword = false;
    bool showPassword = false;
    QString password;
    bool verifyArchive = false;
    bool copyUnusedFiles = false;
};
TProjectCreateBackupOptions& ProjectCreateBackupOptions();

struct TProjectConsolidateOptions
{
    bool copyExternalFiles = true;
    bool deleteUnusedFiles = false;
    bool deleteAfterCopy = false;
};
TProjectConsolidateOptions& ProjectConsolidateOptions();

struct TUnzipOptions
{
    bool usePassword = false;
    bool showPassword = false;
    QString password;
};
TUnzipOptions& UnzipOptions();

// The folder an empty backup folder becomes.
QString DefaultProjectsFolder();
