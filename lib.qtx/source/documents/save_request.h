#pragma once

// What a save is asked to do: the request (a mode and a path), the file
// format a document writes and the opaque options that travel with it.

#include "foundation/files/file_format.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

struct TSaveRequest
{
    TSaveRequest() = default;
    explicit TSaveRequest(int32_t mode)
        : mode(mode)
    {
    }
    // A save as (mode 2) to the path.
    explicit TSaveRequest(const QString& path)
        : mode(2)
        , path(path)
    {
    }

    // 1 own path without dialog; 2 save as; 3 base save-as dialog; 4 a copy
    // not adopted; 5 special write; 6 overwrite without question; 7 export;
    // 8 a location not adopted; 9 a template from the template dialog.
    int32_t mode = 1;
    QString path;
};

// How an existing file is overwritten: {type, kind} for the file
// overwriting protocol. {1, 1} replaces silently, {1, 2} keeps the old file
// as a backup silently, types 2 to 4 ask with the kind's buttons; type 0:
// no policy given.
using TOverwritePolicy = std::pair<int32_t, int32_t>;

// The answers of the file overwriting protocol.
enum EOverwriteAnswer : int32_t {
    kOverwriteReplace = 1,
    kOverwriteKeepOld = 2,
    kOverwriteUniqueName = 3,
    kOverwriteCancel = 4,
};

using TFileFormatPtr = std::shared_ptr<AFileFormat>;

struct TSaveOptions
{
    // Called with true once a save completed.
    std::function<void(bool)> completion;
};
using TSaveOptionsPtr = std::shared_ptr<TSaveOptions>;
