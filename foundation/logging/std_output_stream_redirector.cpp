#include "foundation/logging/std_output_stream_redirector.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

TStdOutputStreamBuffer::~TStdOutputStreamBuffer()
{
    if (m_mode != LogByLine || m_text.isEmpty())
        return;
    const QString text = QString::fromUtf8(m_text);
    for (const QString& line : text.split(QLatin1Char('\n')))
        qInfo().noquote() << line;
}

TStdOutputStreamBuffer::int_type TStdOutputStreamBuffer::overflow(int_type character)
{
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    m_text.append(traits_type::to_char_type(character));
    return character;
}

std::streamsize TStdOutputStreamBuffer::xsputn(const char_type* text, std::streamsize count)
{
    if (count > 0)
        m_text.append(text, qsizetype(count));
    return count;
}

TStdOutputStreamRedirector::TStdOutputStreamRedirector()
    : std::basic_ostream<char>(nullptr)
{
    // The member exists only now: the base was built without a buffer.
    rdbuf(&m_buffer);
}

TStdOutputStreamRedirector::~TStdOutputStreamRedirector() = default;
