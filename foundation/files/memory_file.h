#pragma once

// TMemoryFile: a file that lives only in memory, a zero-filled byte block of
// a fixed size, named and identified like a disk file so that the buffered
// file layer handles both through IFile. It has no read or write operation:
// its users work on the block. No lock; its users synchronise.

#include "foundation/files/file_interface.h"

#include <QtCore/QByteArray>

class TMemoryFile : public IFile
{
public:
    // A size of 0 or less gives an empty block.
    explicit TMemoryFile(int size);

    int64_t size() const override { return bytes.size(); }
    // "MemoryFile " and the block's address in upper-case hexadecimal, at
    // least eight digits.
    QString name() const override;
    TFileIdentity identity() const override { return {this, m_id}; }

    QByteArray bytes;

private:
    int64_t m_id;
};
