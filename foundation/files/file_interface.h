#pragma once

// IFile: what the program asks of an open file whatever holds its bytes (the
// disk, memory, a mapping): its length, a name for messages and an identity
// for caches and logs.

#include <QtCore/QString>

#include <cstdint>
#include <utility>

class IFile;

// Identifies one open file: the object and the id of its current opening.
using TFileIdentity = std::pair<const IFile*, int64_t>;

class IFile
{
public:
    virtual ~IFile() = default;
    // Length in bytes; -1 when it cannot be told.
    virtual int64_t size() const = 0;
    // The file as the user knows it (native separators).
    virtual QString name() const = 0;
    virtual TFileIdentity identity() const = 0;

protected:
    IFile() = default;
    IFile(const IFile&) = default;
    IFile& operator=(const IFile&) = default;
};

// name() of the file, or "No File" for null.
QString FileNameOf(const IFile* file);
