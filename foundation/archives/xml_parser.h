#pragma once

// The tag reader of XML archives. It knows the small XML that the archive
// writer produces: elements without attributes, text, CDATA sections directly
// followed by an end tag, a declaration and comments that it skips. CR, LF
// and TAB characters are removed from the whole text before the walk, so
// indentation vanishes. Text that is not well formed gives whatever tags can
// be matched; the walk never reads past the text.

#include "foundation/archives/archive_key.h"

#include <QtCore/QByteArray>

#include <vector>

class TArchiveSerializer;

class TXmlParser
{
public:
    explicit TXmlParser(const char* text);
    virtual ~TXmlParser();
    TXmlParser(const TXmlParser&) = delete;
    TXmlParser& operator=(const TXmlParser&) = delete;

    // A tag "Name-3" arrives as the key ("Name", 3).
    virtual void openTag(TArchiveKey key) = 0;
    // isLeaf: the end tag directly follows its own start tag (or a CDATA
    // section), and content is the text between them. The result tells
    // whether the element was closed; the next end tag is a leaf when not.
    virtual bool closeTag(TArchiveKey key, const QByteArray& content, bool isLeaf) = 0;

    void parse();

protected:
    QByteArray m_text;
};

// Rewrites the elements of an XML archive into the binary form: the first
// element names the archive, elements holding elements become sections and
// elements holding text become 8-bit string values.
class TXmlParserForTagStream : public TXmlParser
{
public:
    using TXmlParser::TXmlParser;
    // Frees the writer, and its buffer unless takeBuffer() handed it out.
    ~TXmlParserForTagStream() override;

    void openTag(TArchiveKey key) override;
    bool closeTag(TArchiveKey key, const QByteArray& content, bool isLeaf) override;

    TArchiveSerializer* writer() const { return m_writer; }
    // Finishes the archive and hands out its buffer (from malloc) and size;
    // null and 0 when no tag was found.
    char* takeBuffer(quint32* size);

private:
    TArchiveSerializer* m_writer = nullptr;
    QByteArray m_pending; // the last opened tag, not yet known as section or value
    qint32 m_pendingExtra = 0;
    qint32 m_depth = 0;
    bool m_bufferTaken = false;
    // The section that was current before each open section element, so
    // that an element named by a section path ("a/b") closes all of it.
    std::vector<qint32> m_sectionsBefore;
};

// The binary archive of the XML text in a buffer from malloc that the caller
// frees, and its size; null and 0 when the text holds no tag.
char* ConvertXmlToTagStream(const char* text, quint32* size);
