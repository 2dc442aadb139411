#pragma once

// TFileFormatEntry: one registered audio format, from a file I/O plug-in or
// a built-in codec: its description record, the two file-dialog filters
// built from it, and the library it came from.

#include "source/audio_files/formats/fio_interface.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QLibrary;

struct TFileFormatEntry
{
    TFileFormatEntry();
    // Unloads the owned library, if any.
    ~TFileFormatEntry();
    TFileFormatEntry(const TFileFormatEntry&) = delete;
    TFileFormatEntry& operator=(const TFileFormatEntry&) = delete;

    // The capability flags for these properties: the capability query's
    // answer when the format has one and properties are given, else the flags.
    uint32_t capabilities(const TFIO_FileProperties* properties) const;
    bool canRead() const { return capabilities(nullptr) & kFioCanRead; }
    bool canWrite() const { return capabilities(nullptr) & kFioCanWrite; }
    bool opensByPath() const { return capabilities(nullptr) & kFioDecoderOpensPath; }
    // Whether samples of that bit depth lie in the file as plain PCM.
    bool isReadInPlace(int32_t bitsPerSample) const;
    // 8, 16, 20, 24, 32, -32 (bit 5 or 6) and -64 by the bit-depth mask.
    bool supportsBitDepth(int32_t bits) const;
    // Bit 7 with the caller's properties; the flags when they carry no bit depth.
    bool isLossless(const TFIO_FileProperties& properties) const;

    // Builds the read and write filters: "{key}name extra (*.a;*.b)|*.a;*.b".
    void buildFilters();

    FIO_TFormatInfo info;
    QString readFilter;
    QString writeFilter;
    // A library the entry owns; destroying the entry unloads it.
    std::unique_ptr<QLibrary> ownedLibrary;
    // The plug-in library the entry was described by (not owned), or null.
    const QLibrary* sourceLibrary = nullptr;
};

// The parts of a suffix list: split at '|' and ';', trimmed, empty parts left out.
QStringList SplitSuffixList(const QString& list);
