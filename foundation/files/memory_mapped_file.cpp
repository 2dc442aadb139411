#include "foundation/files/memory_mapped_file.h"

#include "foundation/files/file_texts.h"
#include "foundation/system/exception.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"
#include "foundation/files/system_file_linux.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

// The two texts differ in their last words on purpose: one is shown when the
// file cannot be prepared, the other when the view cannot be made.
[[noreturn]] void RaiseMappingFailure(int64_t code, const TFile& file, bool view)
{
    if (code == kErrorNotEnoughMemory) {
        RaiseException(TErrorPolicy{},
                       view ? FileText("File error caused by lack of space in the virtual memory file. Please "
                                       "increase the size of the virtual memory file in the operating system.")
                            : FileText("File error caused by lack of space in the virtual memory file. Please "
                                       "increase the size of the virtual memory of the operating system."),
                       code);
    }
    if (!view)
        ReportDiskFull(code, TPath(file.path()));
    RaiseException(TErrorPolicy{}, FileText("Unknown file error: Unable to create mapped file."), code);
    throw TException(); // the throwing policy never returns
}

} // namespace

TMemoryMappedFile::TMemoryMappedFile(TFile* file, uint64_t size)
    : m_file(file)
{
    if (!file || !file->isOpen()) {
        RaiseException(TErrorPolicy{},
                       FileText("%1\nAn error occurred. This file could not be opened.").arg(file ? file->name() : QString()),
                       kErrorInvalidHandle);
        return; // not reached: the throwing policy always throws
    }
    const TFileOpenMode& flags = file->flags();
    m_writable = flags.has(EOpenFlag::ReadWrite) || flags.has(EOpenFlag::Write);

    // The mapping object: the file must hold the mapped length. A zero-length
    // file cannot be mapped; a read-only one cannot grow.
    const int64_t length = file->size();
    int64_t code = kErrorSuccess;
    const uint64_t wanted = size != 0 ? size : uint64_t(std::max<int64_t>(length, 0));
    if (wanted == 0 || length < 0)
        RaiseMappingFailure(length < 0 ? kErrorInvalidHandle : kErrorInvalidParameter, *file, false);
    if (wanted > uint64_t(length)) {
        if (!m_writable)
            RaiseMappingFailure(kErrorAccessDenied, *file, false);
        if (!SetSystemFileSize(file->systemHandle(), int64_t(wanted), code))
            RaiseMappingFailure(code, *file, false);
    }
    m_size = wanted;

    m_viewLength = m_size;
    m_base = MapSystemFile(file->systemHandle(), m_viewLength, m_writable, code);
    if (!m_base) {
        m_viewLength = 0;
        RaiseMappingFailure(code, *file, true);
    }
}

TMemoryMappedFile::~TMemoryMappedFile()
{
    UnmapSystemFile(m_base, m_viewLength);
}

QString TMemoryMappedFile::name() const
{
    return m_file ? m_file->name() : QString();
}

TFileIdentity TMemoryMappedFile::identity() const
{
    return m_file ? TFileIdentity{this, m_file->id()} : TFileIdentity{nullptr, 0};
}
