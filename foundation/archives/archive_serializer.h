#pragma once

// Writes a tagged archive into memory, in the binary form (the default) or
// the XML form (mode 1), and saves it to a file. Fields go under short keys
// into the current section; TArchiveWriteSection opens and closes sections.
// One thread at a time.

#include "foundation/streams/memory_stream.h"
#include "foundation/archives/markup_archive.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QUuid;

class TArchiveSerializer : public TMarkupArchive
{
public:
    // Writes the head at once: binary, the byte-order mark, room for the
    // checksum and the size, the archive name and the root section; XML, the
    // declaration and the root element named by the archive name. With
    // ownsBuffer false the owner takes stream().begin after finish().
    TArchiveSerializer(qint32 mode, const QByteArray& archiveName, const QString& targetPath = {},
                       bool ownsBuffer = true);
    ~TArchiveSerializer() override;

    QByteArray keyName(const char* name) const override;
    void leaveSection() override;

    // One value record each in the current section.
    void writeBool(quint8 value, TArchiveKey key); // also unsigned 8-bit
    void writeInt8(qint8 value, TArchiveKey key);
    void writeInt16(qint16 value, TArchiveKey key);
    void writeUInt16(quint16 value, TArchiveKey key);
    void writeInt(qint32 value, TArchiveKey key);
    void writeUInt32(quint32 value, TArchiveKey key);
    void writeInt64(qint64 value, TArchiveKey key);
    void writeUInt64(quint64 value, TArchiveKey key);
    void writeFloat(float value, TArchiveKey key);
    void writeDouble(double value, TArchiveKey key);
    // A null text writes nothing; an array is taken up to its first NUL.
    void writeCString(const char* text, TArchiveKey key);
    void writeCString(const QByteArray& text, TArchiveKey key);
    void writeString(const QString& text, TArchiveKey key);
    void writeString(const char16_t* text, TArchiveKey key); // null writes nothing
    void writeBytes(const QByteArray& bytes, TArchiveKey key);
    void writeUuid(const QUuid& id, TArchiveKey key);
    void writeRaw(const void* data, quint32 length, TArchiveKey key);

    // A section under the key holding the absolute path ("apa") and, when
    // baseFolder is not empty and the path lies in it or near it, the path
    // relative to it ("rpa"), so that a moved folder still finds its files.
    void writeRelocatablePath(const QString& path, const QString& baseFolder, TArchiveKey key);

    // Opens the section under the key and makes it current; an existing
    // section of the same key is continued. "/" separates a path of sections,
    // and a leading "/" starts at the root. Use TArchiveWriteSection.
    void openSection(TArchiveKey key);

    // Starts a value whose bytes the caller streams into stream(); endBlock
    // fills in its length. Returns the record's offset (0 in XML mode, where
    // callers write the element themselves). Use TArchiveWriteBlock.
    quint32 beginBlock(TArchiveKey key);
    void endBlock(quint32 record);

    // Completes the archive once and returns its size; later calls return the
    // same size. Nothing can be added afterwards.
    quint32 finish();
    // finish(), then a copy of all bytes.
    QByteArray data();
    // Whether nothing was written after the head (known after finish()).
    bool isEmpty() const { return m_empty; }
    bool isFinished() const { return m_finished; }

    // Saves the archive as the whole content of the file (WriteWholeFile:
    // through a temporary file renamed over it). checkDiskSpace refuses when
    // the volume has less room than the archive; keepFileTimes puts the old
    // file's times back on the new one; hidden is passed to the file layer.
    // Returns false after logging "TArchiveSerializer::saveAs failure" and
    // the path when anything fails; the archive in memory stays as it is.
    bool saveAs(const QString& path, bool checkDiskSpace = false, bool hidden = false, bool keepFileTimes = false);

    // Takes ownership; section and block scopes act on both writers.
    void setSecondary(TArchiveSerializer* secondary);
    TArchiveSerializer* secondary() const { return m_secondary.get(); }

    TOutputMemoryStream& stream() { return m_stream; }
    const QString& targetPath() const { return m_targetPath; }

private:
    void openOneSection(const TArchiveKeyText& key);
    void openElement(const QByteArray& tag);
    void closeElement();
    // Binary: a value record of length bytes aligned to align; returns its offset.
    quint32 beginValue(TArchiveKey key, quint32 length, quint32 align, bool forceLong);
    void writeValue(TArchiveKey key, const void* data, quint32 length, quint32 align);
    void writeXmlValue(TArchiveKey key, const QByteArray& text);
    void writeXmlString(TArchiveKey key, const char* text, qsizetype length, bool forceCdata);
    void link(quint32 record);
    void write32(quint32 offset, quint32 value);
    bool canWrite() const { return !m_finished; }

    TOutputMemoryStream m_stream;
    QString m_targetPath;
    qint32 m_xmlDepth = 0;
    quint32 m_finishedSize = 0;
    quint32 m_headSize = 0;
    bool m_empty = false;
    bool m_finished = false;
    std::unique_ptr<TArchiveSerializer> m_secondary;
    QList<QByteArray> m_elementNames; // XML: open elements, innermost last
    // XML: what each open section scope did: the elements it opened, and the
    // ones a path from the root closed, to be opened again when it ends.
    struct TXmlOpening
    {
        qint32 opened = 0;
        QList<QByteArray> reopen;
    };
    std::vector<TXmlOpening> m_xmlOpenings;
    // Binary: the first section of each (parent, key hash), so that opening a
    // section need not walk every sibling.
    std::unordered_map<quint64, quint32> m_sections;
};

// Opens a section in a writer and its secondary writer; closing makes the
// section that was current before current again (XML: writes the end tag).
class TArchiveWriteSection
{
public:
    TArchiveWriteSection(TArchiveSerializer& writer, TArchiveKey key);
    ~TArchiveWriteSection();
    TArchiveWriteSection(const TArchiveWriteSection&) = delete;
    TArchiveWriteSection& operator=(const TArchiveWriteSection&) = delete;

private:
    TArchiveSerializer& m_writer;
    qint32 m_previous;
    qint32 m_previousSecondary;
};

// A value streamed into the writer's output stream while it lives.
class TArchiveWriteBlock
{
public:
    TArchiveWriteBlock(TArchiveSerializer& writer, TArchiveKey key);
    ~TArchiveWriteBlock();
    TArchiveWriteBlock(const TArchiveWriteBlock&) = delete;
    TArchiveWriteBlock& operator=(const TArchiveWriteBlock&) = delete;

private:
    TArchiveSerializer& m_writer;
    quint32 m_record;
    quint32 m_secondaryRecord;
};
