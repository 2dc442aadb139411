#include "foundation/patterns/regex.h"

#include <QtCore/QString>

#include <pcre.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Backtracking steps of one match; PCRE's own default is ten times more.
constexpr unsigned long kMatchLimit = 1'000'000;
// Nested backtracking frames of one match. PCRE keeps them on the machine
// stack (up to about 1 KB each), so this keeps a match within 2 MB of stack
// on any of the program's threads.
constexpr unsigned long kRecursionLimit = 2'000;

struct TFreeTables
{
    void operator()(const unsigned char* tables) const { pcre_free(const_cast<unsigned char*>(tables)); }
};

// Built once for the first expression, freed at exit.
const unsigned char* CharacterTables()
{
    static const std::unique_ptr<const unsigned char, TFreeTables> tables(pcre_maketables());
    return tables.get();
}

} // namespace

TRegex::TRegex()
{
    Init();
}

TRegex::TRegex(const char* pattern, int32_t flags)
{
    Init();
    compile(pattern, flags);
}

TRegex::~TRegex()
{
    release();
}

void TRegex::Init()
{
    CharacterTables();
    m_code = nullptr;
    m_status = -1;
    m_heapVector = nullptr;
    m_vectorSize = 0;
    m_vector = nullptr;
    std::fill(std::begin(m_smallVector), std::end(m_smallVector), -1);
}

void TRegex::release()
{
    if (m_code)
        pcre_free(m_code);
    m_code = nullptr;
    delete[] m_heapVector;
    m_heapVector = nullptr;
    m_vector = nullptr;
    m_vectorSize = 0;
}

bool TRegex::compile(const char* pattern, int32_t flags)
{
    release();
    m_flags = flags;
    m_status = -1;
    if (!pattern)
        return false;

    int options = 0;
    if (flags & RegexCaseless)
        options |= PCRE_CASELESS;
    if (flags & RegexUtf8)
        options |= PCRE_UTF8;
    int errorCode = 0;
    const char* errorText = nullptr;
    int errorOffset = 0;
    m_code = pcre_compile2(pattern, options, &errorCode, &errorText, &errorOffset, CharacterTables());
    if (!m_code)
        return false;

    m_status = 0;
    int groups = 0;
    pcre_fullinfo(m_code, nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
    if ((flags & RegexFirstGroup) && groups == 0) {
        release();
        m_status = -1;
        return false;
    }

    m_vectorSize = (groups + 1) * 3;
    if (m_vectorSize > kSmallVectorLimit) {
        m_heapVector = new int32_t[std::size_t(m_vectorSize)];
        m_vector = m_heapVector;
    } else {
        m_vector = m_smallVector;
    }
    std::fill(m_vector, m_vector + m_vectorSize, -1);
    return true;
}

bool TRegex::findReportedPair(const char* subject, int& first, int& end, int& length)
{
    if (!subject || !m_code)
        return false;
    const std::size_t size = std::strlen(subject);
    if (size > std::size_t(std::numeric_limits<int>::max()))
        return false;
    length = int(size);
    pcre_extra limits{};
    limits.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    limits.match_limit = kMatchLimit;
    limits.match_limit_recursion = kRecursionLimit;
    if (pcre_exec(m_code, &limits, subject, length, 0, 0, m_vector, m_vectorSize) <= 0)
        return false;
    const int pair = (m_flags & RegexFirstGroup) ? 1 : 0;
    first = m_vector[2 * pair];
    end = m_vector[2 * pair + 1];
    // A group that took no part in the match has no bytes to report.
    return first >= 0 && end >= first;
}

QByteArray& TRegex::extract(QByteArray& result, const char* subject, uint32_t* start)
{
    result.clear();
    if (start)
        *start = std::numeric_limits<uint32_t>::max();
    int first = 0;
    int end = 0;
    int length = 0;
    if (!findReportedPair(subject, first, end, length))
        return result;
    result = QByteArray(subject + first, end - first);
    if (start)
        *start = uint32_t(first);
    return result;
}

bool TRegex::matchesWhole(const char* subject)
{
    int first = 0;
    int end = 0;
    int length = 0;
    return findReportedPair(subject, first, end, length) && first == 0 && end == length;
}

bool IsUrl(const char* text)
{
    TRegex url("https?://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]", RegexCaseless);
    return url.matchesWhole(text);
}

QByteArray NormalizeUrl(const char* text)
{
    QByteArray url = QByteArray(text ? text : "").trimmed();
    if (url.isEmpty())
        return url;
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (url.startsWith(QByteArray(scheme)) || url.left(qsizetype(std::strlen(scheme))).toLower() == scheme)
            return url;
    }
    qsizetype slashes = 0;
    while (slashes < url.size() && url[slashes] == '/')
        ++slashes;
    return "http://" + url.mid(slashes);
}

QString NormalizeUrl(const QString& text)
{
    return QString::fromUtf8(NormalizeUrl(text.toUtf8().constData()));
}
