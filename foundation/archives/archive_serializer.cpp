#include "foundation/archives/archive_serializer.h"

#include "foundation/archives/archive_markers.h"
#include "foundation/text/base64.h"
#include "foundation/logging/log_categories.h"
#include "foundation/files/crc32.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path_rules.h"
#include "foundation/system/system_error.h"
#include "foundation/files/whole_file.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>
#include <QtCore/QtEndian>

#include <atomic>
#include <cstring>

namespace {

constexpr quint32 kGrowBy = 32000;
constexpr quint32 kMaxShortValue = 255;

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// Plain text unless a byte is a control or non-ASCII byte (below 32 as a
// signed byte) or markup ("<", ">", "&"), which must not reach the element tree.
bool NeedsCdata(const char* text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<signed char>(text[i]);
        if (c < 32 || c == '<' || c == '>' || c == '&')
            return true;
    }
    return false;
}

template <typename T>
QByteArray LittleEndianBytes(T value)
{
    const T stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored);
}

} // namespace

TArchiveSerializer::TArchiveSerializer(qint32 mode, const QByteArray& archiveName, const QString& targetPath,
                                       bool ownsBuffer)
    : TMarkupArchive(mode, mode == 1 ? ENames::kXmlPart : ENames::kBinaryPart)
    , m_stream(kGrowBy, ownsBuffer ? 1 : 0)
    , m_targetPath(targetPath)
{
    setData(&m_stream, true);
    // The name ends at its first NUL, as the reader reads it.
    const QByteArray name(archiveName.constData());
    if (isXml()) {
        m_stream.writeLine(kXmlDeclaration);
        m_elementNames.append(name);
        m_stream.writeText("<", false);
        m_stream.writeBytes(name);
        m_stream.writeLine(">");
        m_xmlDepth = 1;
        m_headSize = m_stream.position();
        return;
    }
    m_stream.write("LE\0\0", 4);
    m_stream.writeFill(0, 8); // checksum and size, stored by finish()
    m_stream.writeText(name.constData(), true);
    m_root = qint32(m_stream.padTo(4));
    m_stream.writeFill(0, kArchiveSectionHead);
    m_stream.writeText("Root", true);
    char* root = m_stream.begin + m_root;
    root[6] = char(kArchiveSectionHead);
    m_current = m_root;
    m_headSize = (m_stream.position() + 3) & ~3u;
}

TArchiveSerializer::~TArchiveSerializer() = default;

QByteArray TArchiveSerializer::keyName(const char* name) const
{
    const QByteArrayView view(name);
    return (isXml() ? ArchiveKeyXmlName(view.data(), qint32(view.size()))
                    : ArchiveKeyBinaryName(view.data(), qint32(view.size())))
        .toByteArray();
}

void TArchiveSerializer::write32(quint32 offset, quint32 value)
{
    value = qToLittleEndian(value);
    std::memcpy(m_stream.begin + offset, &value, 4);
}

void TArchiveSerializer::link(quint32 record)
{
    const auto section = quint32(m_current);
    const quint32 last = read32(section + 16);
    write32(last != 0 ? last : section + 12, record);
    write32(section + 16, record);
}

quint32 TArchiveSerializer::beginValue(TArchiveKey key, quint32 length, quint32 align, bool forceLong)
{
    const TArchiveKeyText text = keyText(key);
    const bool isShort = !forceLong && length >= 1 && length <= kMaxShortValue;
    const quint32 start = m_stream.padTo(4);
    m_stream.writeFill(0, isShort ? kArchiveShortHead : kArchiveLongHead);
    m_stream.write(text.text, quint32(text.length + 1));
    // Every stored key takes at least 4 bytes.
    if (text.length + 1 < 4)
        m_stream.writeFill(0, quint32(4 - (text.length + 1)));
    const quint32 valueAt = m_stream.padTo(qint32(align));

    unsigned char* header = reinterpret_cast<unsigned char*>(m_stream.begin + start);
    header[4] = isShort ? quint8(length) : 0;
    header[5] = quint8(valueAt - start);
    header[6] = quint8(isShort ? kArchiveShortHead : kArchiveLongHead);
    if (!isShort)
        write32(start + 8, length);
    link(start);
    return start;
}

void TArchiveSerializer::writeValue(TArchiveKey key, const void* data, quint32 length, quint32 align)
{
    if (!canWrite())
        return;
    beginValue(key, length, align, false);
    m_stream.write(data, length);
}

void TArchiveSerializer::writeXmlValue(TArchiveKey key, const QByteArray& text)
{
    if (!canWrite())
        return;
    m_stream.writeElement(key, text.constData(), m_xmlDepth);
}

void TArchiveSerializer::writeXmlString(TArchiveKey key, const char* text, qsizetype length, bool forceCdata)
{
    if (!canWrite())
        return;
    QByteArray bytes(text, length);
    if (!forceCdata && !NeedsCdata(text, length)) {
        m_stream.writeElement(key, bytes.constData(), m_xmlDepth);
        return;
    }
    // "]]>" inside the text would end the section early; splitting it over
    // two sections keeps the element tree intact.
    QByteArray wrapped = kCdataBegin;
    wrapped += bytes.replace(kCdataEnd, "]]]]><![CDATA[>");
    wrapped += kCdataEnd;
    m_stream.writeElement(key, wrapped.constData(), m_xmlDepth);
}

void TArchiveSerializer::writeBool(quint8 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(uint(value)));
    writeValue(key, &value, 1, 1);
}

void TArchiveSerializer::writeInt8(qint8 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(int(value)));
    writeValue(key, &value, 1, 1);
}

void TArchiveSerializer::writeInt16(qint16 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(int(value)));
    writeValue(key, LittleEndianBytes(value).constData(), 2, 2);
}

void TArchiveSerializer::writeUInt16(quint16 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(uint(value)));
    writeValue(key, LittleEndianBytes(value).constData(), 2, 2);
}

void TArchiveSerializer::writeInt(qint32 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(value));
    writeValue(key, LittleEndianBytes(value).constData(), 4, 4);
}

void TArchiveSerializer::writeUInt32(quint32 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(value));
    writeValue(key, LittleEndianBytes(value).constData(), 4, 4);
}

void TArchiveSerializer::writeInt64(qint64 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(value));
    writeValue(key, LittleEndianBytes(value).constData(), 8, 4);
}

void TArchiveSerializer::writeUInt64(quint64 value, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, QByteArray::number(value));
    writeValue(key, LittleEndianBytes(value).constData(), 8, 4);
}

void TArchiveSerializer::writeFloat(float value, TArchiveKey key)
{
    const QByteArray bytes = LittleEndianBytes(value);
    if (isXml())
        return writeXmlValue(key, ToBase64(bytes));
    writeValue(key, bytes.constData(), 4, 4);
}

void TArchiveSerializer::writeDouble(double value, TArchiveKey key)
{
    const QByteArray bytes = LittleEndianBytes(value);
    if (isXml())
        return writeXmlValue(key, ToBase64(bytes));
    writeValue(key, bytes.constData(), 8, 4);
}

void TArchiveSerializer::writeCString(const char* text, TArchiveKey key)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (isXml())
        return writeXmlString(key, text, qsizetype(length), false);
    writeValue(key, text, quint32(length + 1), 4);
}

void TArchiveSerializer::writeCString(const QByteArray& text, TArchiveKey key)
{
    writeCString(text.constData(), key);
}

void TArchiveSerializer::writeString(const QString& text, TArchiveKey key)
{
    if (isXml()) {
        const QByteArray utf8 = text.toUtf8();
        return writeXmlString(key, utf8.constData(), utf8.size(), true);
    }
    if (!canWrite())
        return;
    // UTF-16 units and a 0 unit, little-endian.
    const auto units = quint32(text.size());
    beginValue(key, 2 * (units + 1), 4, false);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        m_stream.write(text.utf16(), 2 * units);
    } else {
        for (QChar c : text)
            m_stream.writeInt16(qint16(qToLittleEndian(c.unicode())));
    }
    m_stream.writeFill(0, 2);
}

void TArchiveSerializer::writeString(const char16_t* text, TArchiveKey key)
{
    if (!text)
        return;
    writeString(QString::fromUtf16(text), key);
}

void TArchiveSerializer::writeBytes(const QByteArray& bytes, TArchiveKey key)
{
    writeRaw(bytes.constData(), quint32(bytes.size()), key);
}

void TArchiveSerializer::writeUuid(const QUuid& id, TArchiveKey key)
{
    writeBytes(id.toRfc4122(), key);
}

void TArchiveSerializer::writeRaw(const void* data, quint32 length, TArchiveKey key)
{
    if (isXml())
        return writeXmlValue(key, ToBase64(data, qint32(length)));
    writeValue(key, data, length, 4);
}

void TArchiveSerializer::writeRelocatablePath(const QString& path, const QString& baseFolder, TArchiveKey key)
{
    TArchiveWriteSection section(*this, key);
    if (!baseFolder.isEmpty()) {
        int kind = kRelativeNone;
        const QString relative = MakeRelativePath(baseFolder, path, &kind);
        if (kind == kRelativeInside || kind == kRelativeUpwards)
            writeString(relative, "rpa");
    }
    writeString(path, "apa");
}

void TArchiveSerializer::openOneSection(const TArchiveKeyText& key)
{
    const quint64 slot = quint64(quint32(m_current)) << 32 | KeyHash(key.text, quint32(key.length));
    const auto known = m_sections.find(slot);
    if (known != m_sections.end()) {
        TRecord section;
        const bool same = readRecord(known->second, section) && section.keyLength == quint32(key.length)
            && std::memcmp(section.key, key.text, size_t(key.length)) == 0;
        // Two keys with one hash: the other one is found the slow way.
        const quint32 existing = same ? known->second : findRecord(key, kLookupFirst, EKind::kSection);
        if (existing != 0) {
            m_current = qint32(existing);
            return;
        }
    }
    const quint32 start = m_stream.padTo(4);
    m_stream.writeFill(0, kArchiveSectionHead);
    m_stream.write(key.text, quint32(key.length + 1));
    if (key.length + 1 < 4)
        m_stream.writeFill(0, quint32(4 - (key.length + 1)));
    auto* header = reinterpret_cast<unsigned char*>(m_stream.begin + start);
    header[6] = quint8(kArchiveSectionHead);
    write32(start + 8, quint32(m_current));
    link(start);
    m_sections.emplace(slot, start);
    m_current = qint32(start);
}

namespace {

// The trimmed, non-empty names of a section path.
QList<QByteArrayView> PathParts(QByteArrayView path)
{
    QList<QByteArrayView> parts;
    for (qsizetype at = 0; at <= path.size();) {
        qsizetype slash = path.indexOf('/', at);
        if (slash < 0)
            slash = path.size();
        const QByteArrayView part = path.sliced(at, slash - at).trimmed();
        if (!part.isEmpty())
            parts.append(part);
        at = slash + 1;
    }
    return parts;
}

} // namespace

void TArchiveSerializer::openElement(const QByteArray& tag)
{
    m_stream.writeTag(TArchiveKey(tag.constData(), qint32(tag.size()), 0), false, m_xmlDepth, true);
    m_elementNames.append(tag);
    ++m_xmlDepth;
}

void TArchiveSerializer::closeElement()
{
    // The root element is closed by finish() only.
    if (m_elementNames.size() <= 1)
        return;
    --m_xmlDepth;
    const QByteArray tag = m_elementNames.takeLast();
    m_stream.writeTag(TArchiveKey(tag.constData(), qint32(tag.size()), 0), true, m_xmlDepth, true);
}

void TArchiveSerializer::openSection(TArchiveKey key)
{
    if (!canWrite())
        return;
    if (isXml()) {
        const QByteArrayView name = ArchiveKeyXmlName(key.name, key.length);
        TXmlOpening opening;
        if (!name.contains('/')) {
            openElement(ArchiveKeyTagName(key));
            opening.opened = 1;
        } else {
            // A path becomes one element per name, as the reader of the text
            // would make sections of it. A path from the root closes the open
            // elements first and opens them again when it ends; the reader
            // joins elements of the same name into one section.
            if (name.startsWith('/')) {
                while (m_elementNames.size() > 1) {
                    opening.reopen.prepend(m_elementNames.last());
                    closeElement();
                }
            }
            const QList<QByteArrayView> parts = PathParts(name);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const qint32 extra = i + 1 == parts.size() ? key.extra : 0;
                openElement(ArchiveKeyTagName(TArchiveKey(parts[i].data(), qint32(parts[i].size()), extra)));
            }
            opening.opened = qint32(parts.size());
        }
        m_xmlOpenings.push_back(opening);
        return;
    }
    const QByteArrayView name = ArchiveKeyBinaryName(key.name, key.length);
    if (!name.contains('/')) {
        openOneSection(TArchiveKeyText(name, key.extra));
        return;
    }
    if (name.startsWith('/'))
        m_current = m_root;
    const QList<QByteArrayView> parts = PathParts(name);
    // The extra value belongs to the last name only.
    for (qsizetype i = 0; i < parts.size(); ++i)
        openOneSection(TArchiveKeyText(parts[i], i + 1 == parts.size() ? key.extra : 0));
}

void TArchiveSerializer::leaveSection()
{
    if (!isXml()) {
        TMarkupArchive::leaveSection();
        return;
    }
    if (m_finished || m_xmlOpenings.empty())
        return;
    const TXmlOpening opening = m_xmlOpenings.back();
    m_xmlOpenings.pop_back();
    for (qint32 i = 0; i < opening.opened; ++i)
        closeElement();
    for (const QByteArray& tag : opening.reopen)
        openElement(tag);
}

quint32 TArchiveSerializer::beginBlock(TArchiveKey key)
{
    if (isXml() || !canWrite())
        return 0;
    return beginValue(key, 0, 4, true);
}

void TArchiveSerializer::endBlock(quint32 record)
{
    if (record == 0 || isXml() || m_finished)
        return;
    const auto* header = reinterpret_cast<const unsigned char*>(m_stream.begin + record);
    const quint32 valueAt = record + header[5];
    write32(record + 8, m_stream.position() - valueAt);
}

quint32 TArchiveSerializer::finish()
{
    if (m_finished)
        return m_finishedSize;
    if (isXml()) {
        m_empty = m_stream.position() == m_headSize;
        // Closes whatever is still open, the root element last.
        while (m_elementNames.size() > 1)
            closeElement();
        const QByteArray root = m_elementNames.takeLast();
        m_stream.writeTag(TArchiveKey(root.constData(), qint32(root.size()), 0), true, 0, true);
        m_xmlDepth = 0;
    } else {
        const quint32 size = m_stream.padTo(4);
        m_empty = size == m_headSize;
        write32(4, Crc32(m_stream.begin + 12, size - 12));
        write32(8, size);
    }
    m_finishedSize = m_stream.position();
    m_finished = true;
    return m_finishedSize;
}

QByteArray TArchiveSerializer::data()
{
    const quint32 size = finish();
    return QByteArray(m_stream.begin, qsizetype(size));
}

bool TArchiveSerializer::saveAs(const QString& path, bool checkDiskSpace, bool hidden, bool keepFileTimes)
{
    const TPath target(path);
    try {
        const quint32 size = finish();
        if (checkDiskSpace) {
            bool answered = false;
            const int64_t room = FreeDiskSpace(TPath::parentPath(target), &answered);
            if (answered && room < int64_t(size)) {
                static std::atomic_flag logged = ATOMIC_FLAG_INIT;
                if (!logged.test_and_set())
                    qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("saveAs", 133);
                ReportDiskFull(kErrorDiskFull, target);
            }
        }
        CreateDirectoryWithMessage(TPath::parentPath(target), true);
        QDateTime created;
        QDateTime lastRead;
        QDateTime lastModified;
        const bool haveTimes = keepFileTimes && GetFileTimes(target, &created, &lastRead, &lastModified);
        WriteWholeFile(target, m_stream.begin, size, hidden, true);
        if (haveTimes)
            SetFileTimes(target, &created, &lastRead, &lastModified);
        return true;
    } catch (...) {
        qCWarning(LogFileSystem).noquote() << "TArchiveSerializer::saveAs failure" << target.toSystemPath();
        return false;
    }
}

void TArchiveSerializer::setSecondary(TArchiveSerializer* secondary)
{
    m_secondary.reset(secondary);
}

// ---------------------------------------------------------------------------

TArchiveWriteSection::TArchiveWriteSection(TArchiveSerializer& writer, TArchiveKey key)
    : m_writer(writer)
    , m_previous(writer.currentSection())
    , m_previousSecondary(writer.secondary() ? writer.secondary()->currentSection() : 0)
{
    writer.openSection(key);
    if (TArchiveSerializer* secondary = writer.secondary())
        secondary->openSection(key);
}

TArchiveWriteSection::~TArchiveWriteSection()
{
    const auto close = [](TArchiveSerializer& writer, qint32 previous) {
        if (writer.isXml())
            writer.leaveSection();
        else
            writer.setCurrentSection(previous);
    };
    close(m_writer, m_previous);
    if (TArchiveSerializer* secondary = m_writer.secondary())
        close(*secondary, m_previousSecondary);
}

TArchiveWriteBlock::TArchiveWriteBlock(TArchiveSerializer& writer, TArchiveKey key)
    : m_writer(writer)
    , m_record(writer.beginBlock(key))
    , m_secondaryRecord(writer.secondary() ? writer.secondary()->beginBlock(key) : 0)
{
}

TArchiveWriteBlock::~TArchiveWriteBlock()
{
    m_writer.endBlock(m_record);
    if (TArchiveSerializer* secondary = m_writer.secondary())
        secondary->endBlock(m_secondaryRecord);
}
