#include "foundation/settings/config.h"

#include "foundation/streams/memory_stream.h"
#include "foundation/text/printable_code.h"
#include "foundation/text/text_conversion.h"
#include "foundation/archives/archive_key.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"
#include "foundation/files/file_image.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/threads/thread_context.h"
#include "foundation/files/whole_file.h"
#include "source/shared/hex_digit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The bits of the flags that decide the sorted insertion (and are the
// children lists' comparison argument).
constexpr uint32_t kSortingFlags = TConfig::kConfigSorted | TConfig::kConfigSectionsFirst;
constexpr int64_t kCompareSkipRootNames = 0x40;

enum EKeyKind { kValueKey = 0, kSectionKey = 1, kAnyKey = 2 };

QByteArray KeyText(const TArchiveKey& key)
{
    const TArchiveKeyText text(QByteArrayView(key.name, key.length), key.extra);
    return QByteArray(text.text, text.length);
}

TFlexList<TConfigKey>* NewChildrenList(const TConfig* owner)
{
    auto* list = new TFlexList<TConfigKey>(1);
    list->setCompareArg(owner ? int64_t(owner->flags() & kSortingFlags) : 0);
    return list;
}

// Unsigned byte order up to the first NUL of each.
int CompareUpToNul(const QByteArray& a, const QByteArray& b)
{
    const int result = std::strcmp(a.constData(), b.constData());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CompareBytes(const QByteArray& a, const QByteArray& b)
{
    const int result = QByteArrayView(a).compare(QByteArrayView(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// A line break or NUL in a name or value would split or end the text form.
QByteArray WithoutLineBreaks(const QByteArray& bytes)
{
    if (!bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains('\0'))
        return bytes;
    QByteArray result = bytes;
    for (char& c : result) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return result;
}

void WriteKey(QByteArray& out, const TConfigKey& key, int depth)
{
    const QByteArray indent(depth, '\t');
    out += indent;
    out += WithoutLineBreaks(key.name);
    if (!key.isSection()) {
        if (!key.value.isEmpty()) {
            out += '=';
            out += WithoutLineBreaks(key.value);
        }
        out += "\r\n";
        return;
    }
    out += "\r\n";
    out += indent;
    out += "{\r\n";
    for (const TConfigKey* child = key.children->head(); child; child = TFlexList<TConfigKey>::next(child)) {
        // A section without children is not written.
        if (child->isSection() && child->children->isEmpty())
            continue;
        WriteKey(out, *child, depth + 1);
    }
    out += indent;
    out += "}\r\n";
}

void PruneBelow(TConfigKey& section)
{
    if (!section.isSection())
        return;
    TConfigKey* child = section.children->head();
    while (child) {
        TConfigKey* following = TFlexList<TConfigKey>::next(child);
        if (child->isSection()) {
            PruneBelow(*child);
            if (child->children->isEmpty())
                section.children->removeAndDelete(child);
        }
        child = following;
    }
}

// strtod of the C locale: the decimal point is "." whatever the user's locale.
double ParseDecimal(const QByteArray& text)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    std::from_chars(p, end, value, std::chars_format::general);
    return value;
}

int64_t ParseInteger(const QByteArray& text)
{
    return std::strtoll(text.constData(), nullptr, 10);
}

QByteArray DecodePrintable(const char* text, qint32 length)
{
    const qint32 size = PrintableDecodedSize(text, length);
    QByteArray bytes(size, '\0');
    if (size > 0)
        PrintableDecode(text, bytes.data(), length);
    return bytes;
}

QByteArray EncodePrintable(char tag, const void* data, qint32 size)
{
    QByteArray text(1 + PrintableEncodedSize(size), Qt::Uninitialized);
    text[0] = tag;
    PrintableEncode(data, text.data() + 1, size);
    return text;
}

// The "f" and "d" forms (either may be read as either type); false for a
// value in neither form or one whose code is damaged.
bool DecodeBinaryReal(const QByteArray& value, double& out)
{
    if (value.isEmpty() || (value[0] != 'f' && value[0] != 'd'))
        return false;
    const QByteArray bytes = DecodePrintable(value.constData() + 1, qint32(value.size() - 1));
    if (value[0] == 'f') {
        if (bytes.size() != 4)
            return false;
        out = double(std::bit_cast<float>(qFromLittleEndian<quint32>(bytes.constData())));
    } else {
        if (bytes.size() != 8)
            return false;
        out = std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData()));
    }
    return true;
}

// The system code of the exception being handled, 0 when it is not ours.
int64_t CaughtExceptionCode()
{
    try {
        throw;
    } catch (const TException& exception) {
        return exception.code;
    } catch (...) {
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TConfigKey

TConfigKey::TConfigKey(TConfig* owner, const QByteArray& name, TConfigKey* parent, bool isSection)
    : owner(owner)
    , parent(parent)
    , children(isSection ? NewChildrenList(owner) : nullptr)
    , name(name)
{
}

TConfigKey::TConfigKey(const TConfigKey& source, TConfig* owner)
    : TListElement()
    , owner(owner)
{
    assign(source, owner);
}

TConfigKey& TConfigKey::operator=(const TConfigKey& source)
{
    assign(source, owner);
    return *this;
}

TConfigKey::~TConfigKey()
{
    delete children;
}

void TConfigKey::assign(const TConfigKey& source, TConfig* newOwner)
{
    if (&source == this)
        return;
    owner = newOwner;
    // The new children are complete before the old ones go, so a source
    // inside this key's own subtree stays valid while it is read.
    TFlexList<TConfigKey>* copies = nullptr;
    if (source.isSection()) {
        copies = NewChildrenList(newOwner);
        for (const TConfigKey* child = source.children->head(); child; child = TFlexList<TConfigKey>::next(child)) {
            auto* clone = static_cast<TConfigKey*>(child->obj_createClone(reinterpret_cast<int64_t>(newOwner)));
            clone->parent = this;
            copies->append(clone);
        }
    }
    name = source.name;
    value = source.value;
    delete children;
    children = copies;
}

TObject* TConfigKey::obj_createClone(int64_t context) const
{
    return new TConfigKey(*this, reinterpret_cast<TConfig*>(context));
}

int32_t TConfigKey::obj_compare(const TObject& object, int64_t flags) const
{
    const auto& other = static_cast<const TConfigKey&>(object);
    int32_t& depth = CurrentThreadContext().keyCompareDepth;
    ++depth;
    const bool outermost = depth == 1;
    int32_t result = 0;
    const bool compareNames = !(outermost && (flags & kCompareSkipRootNames));
    const int nameOrder = compareNames ? CompareBytes(name, other.name) : 0;
    if (nameOrder != 0) {
        if ((flags & TConfig::kConfigSectionsFirst) && isSection() != other.isSection())
            result = isSection() ? -1 : 1;
        else
            result = nameOrder;
    } else if (isSection() != other.isSection()) {
        result = isSection() ? -1 : 1;
    } else {
        result = CompareUpToNul(value, other.value);
        if (result == 0 && isSection()) {
            // The children compare with the same flags; the list's own
            // argument (its sorting) is put back afterwards.
            const int64_t sorting = children->compareArg();
            children->setCompareArg(flags);
            const bool equal = children->count() == other.children->count() && children->isEqual(*other.children);
            children->setCompareArg(sorting);
            result = equal ? 0 : 1;
        }
    }
    --depth;
    return result;
}

QString TConfigKey::nameAsString() const
{
    return QString::fromUtf8(name);
}

// ---------------------------------------------------------------------------
// TConfig: construction

TConfig::TConfig(const char* name, uint32_t flags)
    : m_flags(flags)
    , m_root(this, QByteArray(name), nullptr, true)
    , m_current(&m_root)
{
}

TConfig::TConfig(const char* name, const QString& path, bool saveOnDestroy, uint32_t flags)
    : TConfig(name, flags)
{
    m_path = path;
    m_saveOnDestroy = saveOnDestroy;
    load();
}

TConfig::TConfig(const TConfig& other)
    : m_flags(other.m_flags)
    , m_root(this, QByteArray(), nullptr, true)
    , m_current(&m_root)
{
    assignFrom(other);
}

TConfig& TConfig::operator=(const TConfig& other)
{
    if (&other != this) {
        m_flags = other.m_flags;
        assignFrom(other);
    }
    return *this;
}

void TConfig::assignFrom(const TConfig& other)
{
    m_saveOnDestroy = other.m_saveOnDestroy;
    m_path = other.m_path;
    m_root.assign(other.m_root, this);
    m_current = &m_root;
    m_depth = 0;
    m_pendingLine.clear();
}

TConfig::~TConfig()
{
    if (m_saveOnDestroy && !m_path.isEmpty()) {
        try {
            save(m_path, false);
        } catch (...) {
            // save reports through the error hook; nothing leaves a destructor.
        }
    }
}

bool TConfig::operator==(const TConfig& other) const
{
    return m_root.obj_compare(other.m_root, 0) == 0;
}

// ---------------------------------------------------------------------------
// Navigation

TConfigKey* TConfig::newKey(const QByteArray& name, bool isSection)
{
    auto* key = new TConfigKey(this, name, m_current, isSection);
    if (m_flags & kSortingFlags)
        return m_current->children->insertSorted(key);
    return m_current->children->append(key);
}

TConfigKey* TConfig::findChild(QByteArrayView name, int kind) const
{
    if (!m_current->isSection())
        return nullptr;
    for (TConfigKey* child = m_current->children->head(); child; child = TFlexList<TConfigKey>::next(child)) {
        if (kind != kAnyKey && child->isSection() != (kind == kSectionKey))
            continue;
        if (QByteArrayView(child->name) == name)
            return child;
    }
    return nullptr;
}

TConfigKey* TConfig::openOneSection(const QByteArray& text)
{
    TConfigKey* section = (m_flags & kConfigDuplicateSections) ? nullptr : findChild(text, kSectionKey);
    if (!section)
        section = newKey(text, true);
    m_current = section;
    return section;
}

TConfigKey* TConfig::openSection(const TArchiveKey& key, bool handlePaths)
{
    if (!m_current->isSection())
        return nullptr;
    const QByteArrayView name(key.name, key.length);
    if (!handlePaths || !name.contains('/'))
        return openOneSection(KeyText(key));

    if (name.startsWith('/'))
        m_current = &m_root;
    QList<QByteArray> components;
    for (const QByteArray& part : name.toByteArray().split('/')) {
        const QByteArray trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            components.append(trimmed);
    }
    for (qsizetype i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        openOneSection(last ? KeyText(TArchiveKey(components[i], key.extra)) : components[i]);
    }
    return m_current;
}

TConfigKey* TConfig::enterSection(const TArchiveKey& key)
{
    TConfigKey* section = findChild(KeyText(key), kSectionKey);
    if (section)
        m_current = section;
    return section;
}

void TConfig::leaveSection()
{
    if (m_current->parent)
        m_current = m_current->parent;
}

void TConfig::setCurrentKey(TConfigKey* key)
{
    m_current = key ? key : &m_root;
}

TConfigKey* TConfigIterator::next()
{
    if (!m_started) {
        m_started = true;
        const TConfigKey* current = m_config.currentKey();
        TConfigKey* first = current && current->isSection() ? current->children->head() : nullptr;
        m_following = first ? TFlexList<TConfigKey>::next(first) : nullptr;
        return first;
    }
    TConfigKey* key = m_following;
    if (key)
        m_following = TFlexList<TConfigKey>::next(key);
    return key;
}

// ---------------------------------------------------------------------------
// Values

TConfigKey* TConfig::findValueKey(QByteArrayView name) const
{
    return findChild(name, kValueKey);
}

TConfigKey* TConfig::setValue(const QByteArray& value, QByteArrayView name)
{
    if (!m_current->isSection())
        return nullptr;
    TConfigKey* key = findValueKey(name);
    if (!key)
        key = newKey(name.toByteArray(), false);
    key->value = value;
    return key;
}

TConfigKey* TConfig::addKey(QByteArrayView name)
{
    if (!m_current->isSection())
        return nullptr;
    return newKey(name.toByteArray(), false);
}

bool TConfig::hasKey(const TArchiveKey& key) const
{
    return findChild(KeyText(key), kAnyKey) != nullptr;
}

void TConfig::writeInt(int32_t value, const TArchiveKey& key)
{
    setValue(QByteArray::number(value), KeyText(key));
}

void TConfig::writeUInt(uint32_t value, const TArchiveKey& key)
{
    setValue(QByteArray::number(value), KeyText(key));
}

void TConfig::writeInt64(int64_t value, const TArchiveKey& key)
{
    setValue(QByteArray::number(qlonglong(value)), KeyText(key));
}

void TConfig::writeBool(bool value, const TArchiveKey& key)
{
    setValue(value ? QByteArray("1") : QByteArray("0"), KeyText(key));
}

void TConfig::writeFloat(float value, const TArchiveKey& key)
{
    char bytes[4];
    qToLittleEndian(std::bit_cast<quint32>(value), bytes);
    setValue(EncodePrintable('f', bytes, 4), KeyText(key));
}

void TConfig::writeDouble(double value, const TArchiveKey& key)
{
    char bytes[8];
    qToLittleEndian(std::bit_cast<quint64>(value), bytes);
    setValue(EncodePrintable('d', bytes, 8), KeyText(key));
}

void TConfig::writeData(const void* data, int32_t size, const TArchiveKey& key)
{
    const QByteArray text = KeyText(key);
    if (!data || size <= 0) {
        if (TConfigKey* existing = findValueKey(text))
            removeKey(existing);
        return;
    }
    setValue(EncodePrintable('#', data, size), text);
}

void TConfig::writeBytes(const QByteArray& bytes, const TArchiveKey& key)
{
    setValue(bytes, KeyText(key));
}

void TConfig::writeText(const char* text, const TArchiveKey& key)
{
    setValue(QByteArray(text ? text : ""), KeyText(key));
}

void TConfig::writeString(const QString& text, const TArchiveKey& key)
{
    setValue(QStringToCString(text), KeyText(key));
}

QByteArray TConfig::readRaw(const QByteArray& fallback, QByteArrayView name) const
{
    const TConfigKey* key = findValueKey(name);
    return key ? key->value : fallback;
}

int32_t TConfig::readInt(int32_t fallback, const TArchiveKey& key) const
{
    const TConfigKey* found = findValueKey(KeyText(key));
    if (!found)
        return fallback;
    // The stored files come from a system whose long is 32 bits wide.
    const int64_t value = ParseInteger(found->value);
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t TConfig::readInt64(const TArchiveKey& key) const
{
    const TConfigKey* found = findValueKey(KeyText(key));
    return found ? ParseInteger(found->value) : 0;
}

bool TConfig::readBool(bool fallback, const TArchiveKey& key) const
{
    const TConfigKey* found = findValueKey(KeyText(key));
    return found ? ParseInteger(found->value) != 0 : fallback;
}

float TConfig::readFloat(float fallback, const TArchiveKey& key) const
{
    const TConfigKey* found = findValueKey(KeyText(key));
    if (!found)
        return float(ParseDecimal(QByteArray::number(double(fallback), 'f', 2)));
    double value = 0.0;
    if (DecodeBinaryReal(found->value, value))
        return float(value);
    return float(ParseDecimal(found->value));
}

double TConfig::readDouble(double fallback, const TArchiveKey& key) const
{
    const TConfigKey* found = findValueKey(KeyText(key));
    if (!found)
        return ParseDecimal(QByteArray::number(fallback, 'f', 2));
    double value = 0.0;
    if (DecodeBinaryReal(found->value, value))
        return value;
    return ParseDecimal(found->value);
}

QByteArray TConfig::readText(const char* fallback, const TArchiveKey& key) const
{
    return readRaw(QByteArray(fallback ? fallback : ""), KeyText(key));
}

QString TConfig::readString(const TArchiveKey& key) const
{
    return QString::fromUtf8(readRaw(QByteArray(), KeyText(key)));
}

QString TConfig::readStringOrFallback(const TArchiveKey& primary, const TArchiveKey& fallback) const
{
    if (const TConfigKey* found = findValueKey(KeyText(primary)))
        return QString::fromUtf8(found->value);
    return readString(fallback);
}

int32_t TConfig::dataSize(const TArchiveKey& key) const
{
    const QByteArray value = readRaw(QByteArray(), KeyText(key)).trimmed();
    if (value.startsWith('#'))
        return PrintableDecodedSize(value.constData() + 1, qint32(value.size() - 1));
    return int32_t(value.size() / 2);
}

int32_t TConfig::readData(void* buffer, int32_t size, const TArchiveKey& key) const
{
    if (!buffer || size <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    const QByteArray value = readRaw(QByteArray(), KeyText(key)).trimmed();
    if (value.startsWith('#')) {
        const QByteArray bytes = DecodePrintable(value.constData() + 1, qint32(value.size() - 1));
        const int32_t n = std::min<int32_t>(size, int32_t(bytes.size()));
        std::memcpy(out, bytes.constData(), size_t(n));
        return n;
    }
    // The older form: pairs of hexadecimal digits, blanks or tabs between pairs.
    std::memset(out, 0, size_t(size));
    int32_t produced = 0;
    qsizetype i = 0;
    const qsizetype length = value.size();
    while (produced < size && i < length) {
        if (value[i] == ' ' || value[i] == '\t') {
            ++i;
            continue;
        }
        if (i + 1 >= length)
            break; // a pair cut short by the end
        const int high = HexDigitValue(value[i]);
        const int low = HexDigitValue(value[i + 1]);
        if (high < 0 || low < 0)
            break;
        out[produced++] = char(high * 16 + low);
        i += 2;
    }
    return produced;
}

// ---------------------------------------------------------------------------
// Structure

void TConfig::clear()
{
    m_root.children->deleteAll();
    m_current = &m_root;
}

void TConfig::removeKey(TConfigKey* key)
{
    if (!key || key == &m_root || !key->parent)
        return;
    // The current key must not be left pointing into the deleted subtree.
    for (const TConfigKey* k = m_current; k; k = k->parent) {
        if (k == key) {
            m_current = key->parent;
            break;
        }
    }
    key->parent->children->removeAndDelete(key);
}

void TConfig::pruneEmptySections()
{
    PruneBelow(*m_current);
}

// ---------------------------------------------------------------------------
// Text form

QByteArray TConfig::serialize()
{
    pruneEmptySections();
    m_depth = 0;
    QByteArray out;
    out.reserve(20480);
    WriteKey(out, m_root, 0);
    m_current = &m_root;
    return out;
}

namespace {

// The next line that is not empty after trimming; empty at the end of the text.
QByteArray ReadTrimmedLine(TInputMemoryStream& stream, bool& ended)
{
    while (!ended) {
        QByteArray line;
        stream.readLine(line, std::numeric_limits<qint32>::max(), &ended);
        line = line.trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

QByteArray TConfig::readEntry(TInputMemoryStream& stream, bool& ended, bool* isSection)
{
    QByteArray entry = m_pendingLine.isEmpty() ? ReadTrimmedLine(stream, ended) : m_pendingLine;
    m_pendingLine.clear();
    const QByteArray next = ReadTrimmedLine(stream, ended);
    *isSection = next == "{";
    m_pendingLine = *isSection ? ReadTrimmedLine(stream, ended) : next;
    return entry;
}

void TConfig::parseBlock(TInputMemoryStream& stream, bool& ended)
{
    for (;;) {
        bool isSection = false;
        QByteArray entry = readEntry(stream, ended, &isSection);
        if (entry.isEmpty())
            return;
        if (entry == "}") {
            // A stray "}" at the top level is skipped; inside a section it ends it.
            if (m_depth > 0)
                return;
            continue;
        }
        if (isSection) {
            if (m_flags & kConfigLocalNames)
                entry = Local8BitToUtf8(entry);
            if (m_depth >= kMaxLoadDepth) {
                // Nested too deep for any file this program writes: damaged.
                ended = true;
                m_pendingLine.clear();
                return;
            }
            if (m_depth == 0)
                m_root.name = entry;
            else
                openOneSection(entry);
            ++m_depth;
            parseBlock(stream, ended);
            --m_depth;
            if (m_depth > 0)
                leaveSection();
            continue;
        }
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0) {
            setValue(entry.mid(equals + 1), QByteArrayView(entry).first(equals));
        } else {
            if (m_flags & kConfigLocalNames)
                entry = Local8BitToUtf8(entry);
            addKey(entry);
        }
    }
}

void TConfig::parse(const char* data, qsizetype size)
{
    if (!data)
        return;
    clear();
    m_pendingLine.clear();
    m_depth = 0;
    const auto length = quint32(std::clamp<qsizetype>(size, 0, std::numeric_limits<quint32>::max()));
    TInputMemoryStream stream(data, length);
    bool ended = length == 0;
    parseBlock(stream, ended);
    m_pendingLine.clear();
    m_depth = 0;
    pruneEmptySections();
    m_current = &m_root;
}

void TConfig::load()
{
    if (m_path.isEmpty())
        return;
    bool loaded = false;
    try {
        if (PathExists(TPath(m_path), kPathFile)) {
            const TFileImage image(m_path, 0, true, false);
            parse(image.data.constData(), image.size);
            loaded = true;
        }
    } catch (...) {
        // The file layer has reported its own message; the tree stays empty.
        clear();
    }
    if (!loaded && (m_flags & kConfigThrowOnLoadFailure))
        RaiseUntitledException(TErrorPolicy{});
}

bool TConfig::save(const QString& path, bool rethrow)
{
    if (path.isEmpty())
        return false;
    const TPath target(path);
    try {
        const QByteArray text = serialize();
        CreateDirectoryWithMessage(TPath::parentPath(target), true);
        if (PathExists(target, kPathFile) && IsReadOnly(target))
            SetReadOnly(target, false);
        WriteWholeFile(target, text.constData(), text.size(), false, false);
        return true;
    } catch (...) {
        if (rethrow) {
            static std::atomic_flag warned = ATOMIC_FLAG_INIT;
            if (!warned.test_and_set())
                qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("Save", 1669);
            throw;
        }
        RaiseException(TErrorPolicy{true},
                       QCoreApplication::translate("TConfig",
                                                   "An error has occurred. The configuration file could not be "
                                                   "written successfully. Make sure the destination directory can "
                                                   "be written to.\n\n\"%1\"")
                           .arg(target.toSystemPath()),
                       CaughtExceptionCode());
    }
    return false;
}
