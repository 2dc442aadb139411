#include "foundation/archives/xml_parser.h"

#include "foundation/archives/archive_markers.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qsizetype kCdataBeginLength = 9;
// A CDATA section counts only when an end tag follows it directly.
const char kCdataEndTag[] = "]]></";

QByteArray StripControlChars(const char* text)
{
    QByteArray stripped(text ? text : "");
    stripped.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    return stripped;
}

qint32 ParseExtra(const QByteArray& digits)
{
    const long value = std::strtol(digits.constData(), nullptr, 10);
    return qint32(std::clamp<long>(value, INT_MIN, INT_MAX));
}

} // namespace

TXmlParser::TXmlParser(const char* text)
    : m_text(StripControlChars(text))
{
}

TXmlParser::~TXmlParser() = default;

void TXmlParser::parse()
{
    const QByteArray& text = m_text;
    const qsizetype size = text.size();
    QByteArray content;
    bool fromCdata = false;
    qsizetype contentStart = -1;
    bool lastClose = false;

    qsizetype at = 0;
    while (at < size) {
        const qsizetype open = text.indexOf('<', at);
        if (open < 0)
            break;
        const char kind = open + 1 < size ? text[open + 1] : '\0';
        if (kind == '?') {
            const qsizetype close = text.indexOf('>', open);
            if (close < 0)
                break;
            at = close + 1;
            continue;
        }
        if (kind == '!') {
            if (QByteArrayView(text).sliced(open).startsWith(kCdataBegin)) {
                const qsizetype end = text.indexOf(kCdataEndTag, open + kCdataBeginLength);
                if (end >= 0) {
                    content = text.mid(open + kCdataBeginLength, end - open - kCdataBeginLength);
                    fromCdata = true;
                    at = end + 3; // at the "</" of the end tag
                    continue;
                }
            }
            // A comment, or a CDATA section that no end tag follows.
            const qsizetype close = text.indexOf('>', open);
            if (close < 0)
                break;
            at = close + 1;
            continue;
        }

        // A tag runs to the last ">" before the next "<", with one character at least.
        qsizetype nextOpen = text.indexOf('<', open + 1);
        if (nextOpen < 0)
            nextOpen = size;
        qsizetype close = nextOpen - 1;
        while (close > open + 1 && text[close] != '>')
            --close;
        if (close <= open + 1)
            break;
        QByteArray name = text.mid(open + 1, close - open - 1);
        at = close + 1;

        qint32 extra = 0;
        const qsizetype dash = name.lastIndexOf('-');
        if (dash >= 0) {
            extra = ParseExtra(name.mid(dash + 1));
            name.truncate(dash);
        }
        if (name.startsWith('/')) {
            name.remove(0, 1);
            QByteArray elementText;
            if (fromCdata)
                elementText = content;
            else if (contentStart >= 0)
                elementText = text.mid(contentStart, open - contentStart);
            lastClose = closeTag(ArchiveKeyFromBytes(name, extra), elementText, !lastClose);
            contentStart = -1;
        } else {
            openTag(ArchiveKeyFromBytes(name, extra));
            lastClose = false;
            contentStart = at;
        }
        fromCdata = false;
    }
}

// ---------------------------------------------------------------------------

TXmlParserForTagStream::~TXmlParserForTagStream()
{
    if (m_writer && !m_bufferTaken)
        std::free(m_writer->stream().begin);
    delete m_writer;
}

char* TXmlParserForTagStream::takeBuffer(quint32* size)
{
    *size = 0;
    if (!m_writer || m_bufferTaken)
        return nullptr;
    *size = m_writer->finish();
    m_bufferTaken = true;
    return m_writer->stream().begin;
}

void TXmlParserForTagStream::openTag(TArchiveKey key)
{
    ++m_depth;
    if (!m_writer) {
        // The first element names the archive.
        m_writer = new TArchiveSerializer(0, QByteArray(key.name, key.length), QString(), false);
        return;
    }
    // The pending element holds another one, so it is a section.
    if (!m_pending.isEmpty()) {
        m_sectionsBefore.push_back(m_writer->currentSection());
        m_writer->openSection(ArchiveKeyFromBytes(m_pending, m_pendingExtra));
    }
    m_pending = QByteArray(key.name, key.length);
    m_pendingExtra = key.extra;
}

bool TXmlParserForTagStream::closeTag(TArchiveKey key, const QByteArray& content, bool isLeaf)
{
    if (!m_writer) {
        --m_depth;
        return true;
    }
    const bool isPending = !m_pending.isEmpty() && key.extra == m_pendingExtra
        && QByteArrayView(key.name, key.length) == QByteArrayView(m_pending);
    if (isLeaf && content.isEmpty()) {
        // An empty element stores nothing. It still counts as closed, so
        // that the end tag of its section that follows ends the section.
        m_pending.clear();
    } else if (isPending) {
        m_writer->writeCString(content, key);
        m_pending.clear();
    } else if (m_depth > 1 && !m_sectionsBefore.empty()) {
        m_writer->setCurrentSection(m_sectionsBefore.back());
        m_sectionsBefore.pop_back();
    }
    --m_depth;
    return true;
}

char* ConvertXmlToTagStream(const char* text, quint32* size)
{
    *size = 0;
    TXmlParserForTagStream parser(text);
    parser.parse();
    return parser.takeBuffer(size);
}
