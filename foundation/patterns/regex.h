#pragma once

// TRegex: the owner of one compiled PCRE regular expression, used by the
// tag reader and the URL test. A pattern that fails to compile leaves an
// invalid expression that never matches. Matching runs under PCRE's match
// and recursion limits, so a pathological pattern or subject ends with "no
// match" instead of running for ever or overflowing the stack. One thread at
// a time.

#include <QtCore/QByteArray>

#include <cstdint>

struct real_pcre;

enum ERegexFlag : int32_t {
    RegexFirstGroup = 1, // results report group 1 instead of the whole match; a pattern needs one
    RegexCaseless = 2,
    RegexUtf8 = 4,
};

class TRegex
{
public:
    TRegex();
    TRegex(const char* pattern, int32_t flags);
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;
    ~TRegex();

    // The NUL-terminated pattern replaces any earlier one; false when it does
    // not compile (or has no group under RegexFirstGroup).
    bool compile(const char* pattern, int32_t flags);
    // The first match in the NUL-terminated subject (group 1 under
    // RegexFirstGroup) goes into result, and its start into start; without a
    // match result is empty and start all ones.
    QByteArray& extract(QByteArray& result, const char* subject, uint32_t* start = nullptr);
    // Whether the match covers the whole subject.
    bool matchesWhole(const char* subject);

    bool isValid() const { return m_code != nullptr; }
    // 0 after a successful compile, -1 otherwise.
    int32_t status() const { return m_status; }
    int32_t flags() const { return m_flags; }
    // (groups + 1) x 3 after a compile, else 0.
    int32_t vectorSize() const { return m_vectorSize; }
    bool usesHeapVector() const { return m_vector != nullptr && m_vector == m_heapVector; }

private:
    static constexpr int kSmallVectorSize = 12;
    // Output vectors up to this size use the small vector.
    static constexpr int kSmallVectorLimit = 4;

    void Init();
    void release();
    // Runs PCRE on the whole NUL-terminated subject under the limits; on a
    // match, the reported pair (group 1 with RegexFirstGroup, else the whole
    // match) as [first, end) and the subject's length.
    bool findReportedPair(const char* subject, int& first, int& end, int& length);

    real_pcre* m_code;
    int32_t m_status;
    int32_t m_smallVector[kSmallVectorSize];
    int32_t* m_heapVector;
    int32_t m_vectorSize;
    int32_t* m_vector;
    int32_t m_flags = 0;
};

// Whether the text is an http or https URL: the scheme (any letter case),
// "://", then URL characters, ending in one that may end a URL.
bool IsUrl(const char* text);

// Trimmed; an empty text or one that starts with "http://", "https://" or
// "ftp://" (any letter case) stays as it is; any other loses its leading
// slashes and gets "http://" in front.
QByteArray NormalizeUrl(const char* text);
class QString;
QString NormalizeUrl(const QString& text);
