#pragma once

// TMemoryMappedFile: an open disk file mapped into memory from its start,
// whole or for a given length, and worked on in place (the peak and rainbow
// image files). The caller keeps the disk file open, and owns it, for the
// mapping's whole life; there is no remapping.

#include "foundation/files/file_interface.h"

#include <cstdint>

class TFile;

class TMemoryMappedFile : public IFile
{
public:
    // size 0 maps the file's current length; a larger size grows a writable
    // file to it (the new bytes reserved on the disk). Writable when the file
    // was opened for writing. Raises the file layer's messages.
    TMemoryMappedFile(TFile* file, uint64_t size);
    // Unmaps; the file stays open.
    ~TMemoryMappedFile() override;
    TMemoryMappedFile(const TMemoryMappedFile&) = delete;
    TMemoryMappedFile& operator=(const TMemoryMappedFile&) = delete;

    int64_t size() const override { return int64_t(m_size); }
    QString name() const override;
    TFileIdentity identity() const override;

    uint8_t* base() const noexcept { return static_cast<uint8_t*>(m_base); }
    bool isWritable() const noexcept { return m_writable; }

private:
    void* m_base = nullptr;
    uint64_t m_viewLength = 0;
    TFile* m_file;
    bool m_writable = false;
    uint64_t m_size = 0;
};
