#include "foundation/archives/archive_deserializer.h"

#include "foundation/archives/archive_markers.h"
#include "foundation/text/base64.h"
#include "foundation/archives/xml_parser.h"
#include "foundation/logging/log_categories.h"
#include "foundation/files/crc32.h"
#include "foundation/system/exception.h"
#include "foundation/folders/file_operations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Below this a binary archive cannot hold its head and a name.
constexpr quint32 kMinimumSize = 13;
constexpr quint32 kLargestFile = 0xFFFFFFFEu; // the size and the appended NUL fit 32 bits

const char kUtf8Mark[] = "\xEF\xBB\xBF";

QString DamagedFileMessage(const QString& path)
{
    QString message = QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format).");
    if (!path.isEmpty())
        message += QLatin1String("\n\n") + path;
    return message;
}

// The content of a CDATA section inside the text, else the whole text.
QByteArray CdataContent(const QByteArray& text)
{
    const qsizetype begin = text.indexOf(kCdataBegin);
    if (begin < 0)
        return text;
    const qsizetype from = begin + qsizetype(sizeof kCdataBegin) - 1;
    const qsizetype end = text.indexOf(kCdataEnd, from);
    return text.mid(from, end < 0 ? -1 : end - from);
}

template <typename T>
T FromLittleEndianBytes(const char* bytes, quint32 available, bool foreign)
{
    // A value shorter than the type (written with a narrower type) is read
    // as far as its record goes; the other bytes are zero.
    unsigned char buffer[sizeof(T)] = {};
    std::memcpy(buffer, bytes, std::min<size_t>(available, sizeof(T)));
    if (foreign)
        std::reverse(buffer, buffer + sizeof(T));
    T value;
    std::memcpy(&value, buffer, sizeof(T));
    return qFromLittleEndian(value);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and checks

TArchiveDeserializer::TArchiveDeserializer(qint32 mode, bool reportErrors)
    : TMarkupArchive(mode, ENames::kBinaryPart)
    , m_reportErrors(reportErrors)
{
    setIndexable(true);
}

TArchiveDeserializer::TArchiveDeserializer(qint32 mode, const QString& path, bool ownsBuffer, bool reportErrors)
    : TMarkupArchive(mode, ENames::kBinaryPart)
    , m_sourcePath(path)
    , m_ownsBuffer(ownsBuffer)
    , m_reportErrors(reportErrors)
{
    setIndexable(true);
    loadFile(path);
}

TArchiveDeserializer::TArchiveDeserializer(qint32 mode, const void* data, quint32 size, bool ownsBuffer,
                                           bool reportErrors)
    : TMarkupArchive(mode, ENames::kBinaryPart)
    , m_ownsBuffer(ownsBuffer)
    , m_reportErrors(reportErrors)
{
    setIndexable(true);
    if (ownsBuffer)
        m_ownedData.reset(static_cast<char*>(const_cast<void*>(data)));
    loadMemory(static_cast<const char*>(data), data ? size : 0);
}

TArchiveDeserializer::TArchiveDeserializer(qint32 mode, const QByteArray& bytes, bool ownsBuffer, bool reportErrors)
    : TMarkupArchive(mode, ENames::kBinaryPart)
    , m_ownsBuffer(ownsBuffer)
    , m_reportErrors(reportErrors)
    , m_sharedData(bytes)
{
    setIndexable(true);
    loadMemory(m_sharedData.constData(), quint32(std::min<qsizetype>(m_sharedData.size(), kLargestFile)));
}

TArchiveDeserializer::~TArchiveDeserializer() = default;

void TArchiveDeserializer::loadFile(const QString& path)
{
    const QString nativePath = TPath(path).toSystemPath();
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = errno;
        throw TException(
            QCoreApplication::translate("QFile", "%1\nAn error occurred. This file could not be opened.").arg(nativePath),
            code);
    }
    const qint64 size = file.size();
    if (size < 0 || size > qint64(kLargestFile) - 1) {
        fail(true);
        return;
    }
    // The whole file and one NUL, which ends any text in it.
    char* buffer = static_cast<char*>(std::malloc(size_t(size) + 1));
    if (!buffer)
        throw TException(QCoreApplication::translate("QFile", "Out of memory"), 0);
    m_ownedData.reset(buffer);
    if (size > 0 && file.read(buffer, size) != size) {
        const int code = errno;
        m_ownedData.reset();
        throw TException(QCoreApplication::translate("QFile",
                                                     "The program was unable to read %1 properly. If this problem "
                                                     "persists, please check the integrity of the disk; it might be "
                                                     "damaged.")
                             .arg(nativePath),
                         code);
    }
    buffer[size] = '\0';

    qint64 textStart = 0;
    if (size >= 7 && std::memcmp(buffer, kUtf8Mark, 3) == 0)
        textStart = 3;
    if (size >= 4 && std::strncmp(buffer + textStart, "<?xml", 5) == 0)
        m_mode = 1;
    if (m_mode == 1) {
        loadXml(buffer + textStart);
        return;
    }
    m_stream.attach(buffer, quint32(size) + 1);
    checkBinary(buffer, quint32(size) + 1);
}

void TArchiveDeserializer::loadMemory(const char* data, quint32 size)
{
    if (m_mode == 1) {
        const QByteArray text(data, data ? qsizetype(size) : 0);
        loadXml(text.constData());
        return;
    }
    m_stream.attach(data, size);
    checkBinary(data, size);
}

void TArchiveDeserializer::loadXml(const char* text)
{
    quint32 size = 0;
    char* converted = ConvertXmlToTagStream(text, &size);
    // The text is no longer needed once converted.
    m_ownedData.reset(converted);
    m_sharedData.clear();
    m_mode = 0;
    m_textValues = true;
    setNames(ENames::kXmlPart);
    m_stream.attach(converted, converted ? size : 0);
    checkBinary(converted, converted ? size : 0);
}

void TArchiveDeserializer::checkBinary(const char* data, quint32 size)
{
    setData(&m_stream, false, 0);
    if (!data || size < kMinimumSize)
        return fail(true);
    const bool foreign = !(data[0] == 'L' && data[1] == 'E' && data[2] == '\0');
    setForeignByteOrder(foreign);
    m_stream.swapBytes = foreign ? 1 : 0;
    m_root = 0;

    const quint32 recorded = read32(8);
    if (recorded < kMinimumSize || recorded > size)
        return fail(true);
    const void* nameEnd = std::memchr(data + 12, 0, recorded - 12);
    if (!nameEnd)
        return fail(true);
    m_name = QByteArray(data + 12, static_cast<const char*>(nameEnd) - (data + 12));
    const quint32 nameBytes = quint32(m_name.size()) + 1;
    m_root = qint32((12 + nameBytes + 3) & ~3u);
    setData(&m_stream, false, recorded);
    TRecord root;
    if (!readRecord(quint32(m_root), root) || !root.isSection) {
        m_name.clear();
        return fail(true);
    }
    m_current = m_root;
    m_valid = true;
    if (read32(4) != Crc32(data + 12, recorded - 12)) {
        // Without reporting, the records stay readable: they were checked
        // one by one and read as absent where they are damaged.
        m_valid = false;
        fail(false);
    }
}

void TArchiveDeserializer::fail(bool sizeFailure)
{
    const QString message = DamagedFileMessage(TPath(m_sourcePath).toSystemPath());
    if (sizeFailure || m_reportErrors) {
        setData(nullptr, false, 0);
        m_valid = false;
        m_current = m_root = 0;
    }
    if (m_reportErrors) {
        m_ownedData.reset();
        m_sharedData.clear();
        RaiseException(TErrorPolicy{}, message, 0);
        return;
    }
    qCWarning(LogFileSystem) << message;
}

// ---------------------------------------------------------------------------
// Lookup

bool TArchiveDeserializer::hasKey(TArchiveKey key, int lookupMode)
{
    if (!hasData())
        return false;
    return TMarkupArchive::hasKey(key, lookupMode);
}

QByteArray TArchiveDeserializer::keyName(const char* name) const
{
    const QByteArrayView view(name);
    return (m_textValues ? ArchiveKeyXmlName(view.data(), qint32(view.size()))
                         : ArchiveKeyBinaryName(view.data(), qint32(view.size())))
        .toByteArray();
}

bool TArchiveDeserializer::locate(TArchiveKey key, int lookupMode, TRecord& record)
{
    if (!hasData())
        return false;
    const quint32 offset = findRecord(keyText(key), lookupMode, EKind::kValue);
    if (offset == 0 || !readRecord(offset, record))
        return false;
    if (lookupMode == kLookupNext)
        m_stream.seek(quint32(record.value - dataBegin()));
    return true;
}

bool TArchiveDeserializer::locateText(TArchiveKey key, int lookupMode, QByteArray& text)
{
    TRecord record;
    if (!locate(key, lookupMode, record))
        return false;
    const void* nul = std::memchr(record.value, 0, record.valueLength);
    const qsizetype length = nul ? static_cast<const char*>(nul) - record.value : qsizetype(record.valueLength);
    text = QByteArray(record.value, length);
    return true;
}

bool TArchiveDeserializer::enterSection(TArchiveKey key)
{
    if (!hasData())
        return false;
    const QByteArrayView name = m_textValues ? ArchiveKeyXmlName(key.name, key.length)
                                             : ArchiveKeyBinaryName(key.name, key.length);
    if (!name.contains('/')) {
        const quint32 section = findRecord(TArchiveKeyText(name, key.extra), kLookupNext, EKind::kSection);
        if (section == 0)
            return false;
        m_current = qint32(section);
        return true;
    }
    const qint32 previous = m_current;
    if (name.startsWith('/'))
        m_current = m_root;
    QList<QByteArrayView> parts;
    for (qsizetype at = 0; at <= name.size();) {
        qsizetype slash = name.indexOf('/', at);
        if (slash < 0)
            slash = name.size();
        const QByteArrayView part = name.sliced(at, slash - at).trimmed();
        if (!part.isEmpty())
            parts.append(part);
        at = slash + 1;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const TArchiveKeyText text(parts[i], i + 1 == parts.size() ? key.extra : 0);
        const quint32 section = findRecord(text, kLookupNext, EKind::kSection);
        if (section == 0) {
            m_current = previous;
            return false;
        }
        m_current = qint32(section);
    }
    return true;
}

void TArchiveDeserializer::setSecondary(TArchiveDeserializer* secondary)
{
    m_secondary.reset(secondary);
}

// ---------------------------------------------------------------------------
// Typed reads

template <typename T>
T TArchiveDeserializer::readFixed(T fallback, TArchiveKey key)
{
    TRecord record;
    if (!locate(key, kLookupNext, record))
        return fallback;
    return FromLittleEndianBytes<T>(record.value, record.valueLength, m_stream.swapBytes != 0);
}

template <typename T>
T TArchiveDeserializer::readDecimal(T fallback, TArchiveKey key)
{
    if (!m_textValues)
        return readFixed<T>(fallback, key);
    QByteArray text;
    if (!locateText(key, kLookupNext, text))
        return fallback;
    if constexpr (std::is_same_v<T, quint64>)
        return T(std::strtoull(text.constData(), nullptr, 10));
    else
        return T(std::strtoll(text.constData(), nullptr, 10));
}

bool TArchiveDeserializer::readBool(bool fallback, TArchiveKey key)
{
    // From XML any nonzero number is true, also one that does not fit a byte.
    if (m_textValues)
        return readDecimal<qint64>(fallback ? 1 : 0, key) != 0;
    return readFixed<quint8>(fallback ? 1 : 0, key) != 0;
}

qint8 TArchiveDeserializer::readInt8(qint8 fallback, TArchiveKey key)
{
    return readDecimal<qint8>(fallback, key);
}

quint8 TArchiveDeserializer::readUInt8(quint8 fallback, TArchiveKey key)
{
    return readDecimal<quint8>(fallback, key);
}

qint16 TArchiveDeserializer::readInt16(qint16 fallback, TArchiveKey key)
{
    return readDecimal<qint16>(fallback, key);
}

quint16 TArchiveDeserializer::readUInt16(quint16 fallback, TArchiveKey key)
{
    return readDecimal<quint16>(fallback, key);
}

qint32 TArchiveDeserializer::readInt(qint32 fallback, TArchiveKey key)
{
    return readDecimal<qint32>(fallback, key);
}

quint32 TArchiveDeserializer::readUInt32(quint32 fallback, TArchiveKey key)
{
    return readDecimal<quint32>(fallback, key);
}

qint64 TArchiveDeserializer::readInt64(qint64 fallback, TArchiveKey key)
{
    return readDecimal<qint64>(fallback, key);
}

quint64 TArchiveDeserializer::readUInt64(quint64 fallback, TArchiveKey key)
{
    return readDecimal<quint64>(fallback, key);
}

float TArchiveDeserializer::readFloat(float fallback, TArchiveKey key)
{
    if (!m_textValues)
        return readFixed<float>(fallback, key);
    QByteArray text;
    if (!locateText(key, kLookupNext, text))
        return fallback;
    char bytes[sizeof(float)];
    if (Base64Decode(text.constData(), bytes, sizeof bytes) != sizeof bytes)
        return fallback;
    return FromLittleEndianBytes<float>(bytes, sizeof bytes, false);
}

double TArchiveDeserializer::readDouble(double fallback, TArchiveKey key)
{
    if (!m_textValues)
        return readFixed<double>(fallback, key);
    QByteArray text;
    if (!locateText(key, kLookupNext, text))
        return fallback;
    char bytes[sizeof(double)];
    if (Base64Decode(text.constData(), bytes, sizeof bytes) != sizeof bytes)
        return fallback;
    return FromLittleEndianBytes<double>(bytes, sizeof bytes, false);
}

QByteArray TArchiveDeserializer::readCString(const QByteArray& fallback, TArchiveKey key)
{
    QByteArray text;
    if (!locateText(key, kLookupNext, text))
        return fallback;
    return m_textValues ? CdataContent(text) : text;
}

QByteArray TArchiveDeserializer::readCString(const char* fallback, TArchiveKey key)
{
    QByteArray text;
    if (!locateText(key, kLookupNext, text))
        return QByteArray(fallback);
    return m_textValues ? CdataContent(text) : text;
}

QString TArchiveDeserializer::readString(const QString& fallback, TArchiveKey key)
{
    if (m_textValues) {
        QByteArray text;
        if (!locateText(key, kLookupNext, text))
            return fallback;
        return QString::fromUtf8(text);
    }
    TRecord record;
    if (!locate(key, kLookupNext, record))
        return fallback;
    // Units up to the first 0 unit, never beyond the record. Strings are
    // stored little-endian in either byte order.
    const quint32 units = record.valueLength / 2;
    QString text(qsizetype(units), Qt::Uninitialized);
    if (units > 0)
        std::memcpy(text.data(), record.value, 2 * size_t(units));
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (QChar& c : text)
            c = QChar(qFromLittleEndian(c.unicode()));
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

TPath TArchiveDeserializer::readPath(const TPath& fallback, TArchiveKey key)
{
    return TPath(readString(fallback.text(), key));
}

QString TArchiveDeserializer::readStringOrLegacy(const QString& fallback, TArchiveKey key, TArchiveKey legacyUtf8Key)
{
    if (hasKey(key))
        return readString(fallback, key);
    return QString::fromUtf8(readCString(fallback.toUtf8(), legacyUtf8Key));
}

QString TArchiveDeserializer::readStringWithLegacyKeys(const QString& fallback, TArchiveKey utf16Key,
                                                       TArchiveKey utf8Key, TArchiveKey localKey)
{
    if (hasKey(utf16Key))
        return readString(fallback, utf16Key);
    if (hasKey(utf8Key))
        return QString::fromUtf8(readCString(QByteArray(), utf8Key));
    return QString::fromLocal8Bit(readCString(fallback.toLocal8Bit(), localKey));
}

QString TArchiveDeserializer::readUtf8OrLatin1(TArchiveKey latin1Key, TArchiveKey utf8Key)
{
    if (hasKey(utf8Key))
        return QString::fromUtf8(readCString(QByteArray(), utf8Key));
    return QString::fromLatin1(readCString(QByteArray(), latin1Key));
}

TPath TArchiveDeserializer::readPathOrLegacy(const TPath& fallback, TArchiveKey key, TArchiveKey legacyLocalKey)
{
    if (hasKey(key))
        return readPath(fallback, key);
    return TPath(QString::fromLocal8Bit(readCString(fallback.text().toLocal8Bit(), legacyLocalKey)));
}

qint32 TArchiveDeserializer::valueSize(TArchiveKey key)
{
    if (m_textValues) {
        QByteArray text;
        if (!locateText(key, kLookupPeek, text))
            return 0;
        // The bytes its Base64 text decodes to.
        qint64 size = qint64(text.size()) * 3 / 4;
        for (qsizetype i = text.size() - 1; i >= 0 && i >= text.size() - 2 && text[i] == '='; --i)
            --size;
        return qint32(std::max<qint64>(size, 0));
    }
    TRecord record;
    if (!locate(key, kLookupPeek, record))
        return 0;
    return qint32(std::min<quint32>(record.valueLength, 0x7FFFFFFF));
}

qint32 TArchiveDeserializer::readRawCounted(void* destination, quint32 length, TArchiveKey key)
{
    if (m_textValues) {
        QByteArray text;
        if (!locateText(key, kLookupNext, text))
            return -1;
        return Base64Decode(text.constData(), static_cast<char*>(destination), qint32(std::min<quint32>(length, 0x7FFFFFFF)));
    }
    TRecord record;
    if (!locate(key, kLookupNext, record))
        return -1;
    const quint32 n = std::min(length, record.valueLength);
    if (n > 0)
        std::memcpy(destination, record.value, n);
    return qint32(n);
}

quint32 TArchiveDeserializer::readRaw(void* destination, quint32 length, TArchiveKey key)
{
    readRawCounted(destination, length, key);
    return length;
}

QByteArray TArchiveDeserializer::readBytes(const QByteArray& fallback, TArchiveKey key)
{
    const qint32 size = valueSize(key);
    if (size <= 0)
        return fallback;
    QByteArray bytes(size, Qt::Uninitialized);
    const qint32 read = readRawCounted(bytes.data(), quint32(size), key);
    if (read <= 0)
        return fallback;
    bytes.truncate(read);
    return bytes;
}

QUuid TArchiveDeserializer::readUuid(const QUuid& fallback, TArchiveKey key)
{
    const QByteArray bytes = readBytes(QByteArray(), key);
    // Anything but the 16 bytes of an id is a damaged value.
    if (bytes.size() != 16)
        return fallback;
    return QUuid::fromRfc4122(bytes);
}

QString TArchiveDeserializer::readRelocatablePath(const QString& baseFolder, const QString& probeName, TArchiveKey key)
{
    TArchiveReadSection section(*this, key);
    if (!section.exists())
        return {};
    if (!baseFolder.isEmpty() && !probeName.isEmpty() && hasKey("rpa")) {
        TPath moved(baseFolder, readPath({}, "rpa").text());
        moved.normalize();
        // The relative path stands only where the expected item is found.
        if (!moved.isEmpty() && PathExists(TPath(moved.text(), probeName), kPathFileOrFolder))
            return moved.text();
    }
    return readPath({}, "apa").text();
}

// ---------------------------------------------------------------------------
// Scopes

TArchiveCursor::TArchiveCursor(TArchiveDeserializer& reader)
    : m_reader(reader)
    , m_cursor(reader.cursor())
    , m_secondaryCursor(reader.secondary() ? reader.secondary()->cursor() : TMarkupArchive::TCursor{})
{
}

TArchiveCursor::~TArchiveCursor()
{
    m_reader.setCursor(m_cursor);
    if (TArchiveDeserializer* secondary = m_reader.secondary())
        secondary->setCursor(m_secondaryCursor);
}

TArchiveReadSection::TArchiveReadSection(TArchiveDeserializer& reader, TArchiveKey key)
    : m_cursor(reader)
    , m_reader(reader)
    , m_previous(reader.currentSection())
    , m_previousSecondary(reader.secondary() ? reader.secondary()->currentSection() : 0)
{
    m_exists = reader.enterSection(key);
    TArchiveDeserializer* secondary = reader.secondary();
    m_secondaryExists = secondary && secondary->enterSection(key);
    reader.countReadSection(1);
}

TArchiveReadSection::~TArchiveReadSection()
{
    m_reader.countReadSection(-1);
    m_reader.setCurrentSection(m_previous);
    if (TArchiveDeserializer* secondary = m_reader.secondary())
        secondary->setCurrentSection(m_previousSecondary);
}
