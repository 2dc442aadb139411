#pragma once

// A standard output stream whose text ends up in the program's log, one
// information message per line, when the stream ends. The benchmark runner
// hands one to the benchmark library as its output stream.
// One thread at a time.

#include <QtCore/QByteArray>

#include <cstdint>
#include <ostream>
#include <streambuf>

class TStdOutputStreamBuffer : public std::basic_streambuf<char>
{
public:
    enum EMode : int32_t {
        Discard = 0,   // the text is dropped
        LogByLine = 1, // each line becomes an information message
    };

    TStdOutputStreamBuffer() = default;
    // In LogByLine mode, logs the collected text split at line feeds, empty
    // parts kept; nothing when nothing was written.
    ~TStdOutputStreamBuffer() override;

    int32_t mode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }
    const QByteArray& text() const { return m_text; }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;

private:
    QByteArray m_text;
    int32_t m_mode = LogByLine;
};

class TStdOutputStreamRedirector : public std::basic_ostream<char>
{
public:
    TStdOutputStreamRedirector();
    // The buffer goes first and logs; then the stream itself.
    ~TStdOutputStreamRedirector() override;

    TStdOutputStreamBuffer& buffer() { return m_buffer; }

private:
    TStdOutputStreamBuffer m_buffer;
};
