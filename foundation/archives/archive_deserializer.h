#pragma once

// Reads a tagged archive: a whole file loaded into memory, or bytes given in
// memory. XML archives are turned into the binary form first, and every value
// of theirs is then text. Every read takes a default, which it returns when
// the entry is absent, so a missing field, section or file yields defaults.
// Damaged data reads as absent entries, never outside the buffer.
// One thread at a time.

#include "foundation/streams/memory_stream.h"
#include "foundation/archives/markup_archive.h"
#include "foundation/paths/path.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdlib>
#include <memory>

class TArchiveDeserializer : public TMarkupArchive
{
public:
    // An archive that holds nothing.
    TArchiveDeserializer(qint32 mode, bool reportErrors);
    // Loads the whole file; a file that is XML ("<?xml", after an optional
    // UTF-8 byte-order mark) is read as XML whatever the mode. A file that
    // cannot be opened or read throws TException. A damaged file raises "The
    // file is damaged (or it is of the wrong format)." with reportErrors;
    // without, it is logged and the archive holds nothing (a checksum failure
    // alone leaves the records readable, valid() false).
    TArchiveDeserializer(qint32 mode, const QString& path, bool ownsBuffer, bool reportErrors);
    // Mode 1 converts the text from XML; otherwise the data is read in place
    // and must outlive the reader. ownsBuffer: free(data) on destruction.
    TArchiveDeserializer(qint32 mode, const void* data, quint32 size, bool ownsBuffer, bool reportErrors);
    // The reader keeps a shared copy of the array.
    TArchiveDeserializer(qint32 mode, const QByteArray& bytes, bool ownsBuffer, bool reportErrors);
    ~TArchiveDeserializer() override;

    bool hasKey(TArchiveKey key, int lookupMode = kLookupFirst) override;
    // For "Tracks:tr": "Tracks" when the archive came from XML, "tr" otherwise.
    QByteArray keyName(const char* name) const override;

    // Binary: the text at offset 12; XML: the first element's name.
    const QByteArray& archiveName() const { return m_name; }
    const QString& sourcePath() const { return m_sourcePath; }
    // Whether the archive passed the checks of size and checksum.
    bool valid() const { return m_valid; }
    bool hasData() const { return extent() != 0; }
    bool hasTextValues() const { return m_textValues; }

    bool readBool(bool fallback, TArchiveKey key);
    qint8 readInt8(qint8 fallback, TArchiveKey key);
    quint8 readUInt8(quint8 fallback, TArchiveKey key);
    qint16 readInt16(qint16 fallback, TArchiveKey key);
    quint16 readUInt16(quint16 fallback, TArchiveKey key);
    qint32 readInt(qint32 fallback, TArchiveKey key);
    quint32 readUInt32(quint32 fallback, TArchiveKey key);
    qint64 readInt64(qint64 fallback, TArchiveKey key);
    quint64 readUInt64(quint64 fallback, TArchiveKey key);
    float readFloat(float fallback, TArchiveKey key);
    double readDouble(double fallback, TArchiveKey key);
    // The 8-bit string up to its NUL; from XML, the content of a CDATA
    // section within the text when there is one.
    QByteArray readCString(const QByteArray& fallback, TArchiveKey key);
    QByteArray readCString(const char* fallback, TArchiveKey key);
    QString readString(const QString& fallback, TArchiveKey key);
    TPath readPath(const TPath& fallback, TArchiveKey key);

    // Fields whose key or encoding changed over time.
    QString readStringOrLegacy(const QString& fallback, TArchiveKey key, TArchiveKey legacyUtf8Key);
    QString readStringWithLegacyKeys(const QString& fallback, TArchiveKey utf16Key, TArchiveKey utf8Key,
                                     TArchiveKey localKey);
    QString readUtf8OrLatin1(TArchiveKey latin1Key, TArchiveKey utf8Key);
    TPath readPathOrLegacy(const TPath& fallback, TArchiveKey key, TArchiveKey legacyLocalKey);

    QByteArray readBytes(const QByteArray& fallback, TArchiveKey key);
    QUuid readUuid(const QUuid& fallback, TArchiveKey key);
    // The value's length in bytes without moving the lookup cursor; 0 when absent.
    qint32 valueSize(TArchiveKey key);
    // Copies at most length bytes of the value; returns length. An absent
    // value leaves the destination untouched.
    quint32 readRaw(void* destination, quint32 length, TArchiveKey key);

    // The path written by writeRelocatablePath: the relative one resolved
    // against baseFolder when probeName exists there, else the absolute one;
    // empty when the section is absent.
    QString readRelocatablePath(const QString& baseFolder, const QString& probeName, TArchiveKey key);

    // Makes the section under the key current; "/" paths as when writing.
    // False (and nothing changes) when it does not exist. Use TArchiveReadSection.
    bool enterSection(TArchiveKey key);

    // Takes ownership; section scopes and cursors act on both readers.
    void setSecondary(TArchiveDeserializer* secondary);
    TArchiveDeserializer* secondary() const { return m_secondary.get(); }

    // Sections entered through TArchiveReadSection and not yet left.
    qint32 openReadSections() const { return m_openSections; }
    void countReadSection(int step) { m_openSections += step; }

private:
    struct TFree
    {
        void operator()(void* p) const { std::free(p); }
    };

    void loadFile(const QString& path);
    void loadMemory(const char* data, quint32 size);
    void loadXml(const char* text);
    void checkBinary(const char* data, quint32 size);
    void fail(bool sizeFailure);

    bool locate(TArchiveKey key, int lookupMode, TRecord& record);
    // A text value up to its NUL, kept inside its record.
    bool locateText(TArchiveKey key, int lookupMode, QByteArray& text);
    template <typename T>
    T readFixed(T fallback, TArchiveKey key);
    template <typename T>
    T readDecimal(T fallback, TArchiveKey key);
    qint32 readRawCounted(void* destination, quint32 length, TArchiveKey key);

    TInputMemoryStream m_stream;
    QByteArray m_name;
    QString m_sourcePath;
    bool m_ownsBuffer = false;
    bool m_reportErrors = false;
    qint32 m_openSections = 0;
    bool m_textValues = false;
    bool m_valid = false;
    std::unique_ptr<TArchiveDeserializer> m_secondary;
    std::unique_ptr<char, TFree> m_ownedData; // loaded, converted or handed-over bytes
    QByteArray m_sharedData;
};

// Saves the lookup cursor of a reader and its secondary reader and restores
// both when it ends, so that a nested read loop leaves its caller's
// sequential lookup as it was.
class TArchiveCursor
{
public:
    explicit TArchiveCursor(TArchiveDeserializer& reader);
    ~TArchiveCursor();
    TArchiveCursor(const TArchiveCursor&) = delete;
    TArchiveCursor& operator=(const TArchiveCursor&) = delete;

private:
    TArchiveDeserializer& m_reader;
    TMarkupArchive::TCursor m_cursor;
    TMarkupArchive::TCursor m_secondaryCursor;
};

// Enters a section in a reader and its secondary reader; closing restores
// the current sections and the cursors. When the section does not exist the
// current section stays, so reads inside look in the enclosing section:
// test exists() where that matters.
class TArchiveReadSection
{
public:
    TArchiveReadSection(TArchiveDeserializer& reader, TArchiveKey key);
    ~TArchiveReadSection();
    TArchiveReadSection(const TArchiveReadSection&) = delete;
    TArchiveReadSection& operator=(const TArchiveReadSection&) = delete;

    bool exists() const { return m_exists; }
    bool secondaryExists() const { return m_secondaryExists; }

private:
    TArchiveCursor m_cursor;
    TArchiveDeserializer& m_reader;
    qint32 m_previous;
    qint32 m_previousSecondary;
    bool m_exists;
    bool m_secondaryExists;
};
