#pragma once

// TAnyStringView: a two-word, non-owning string argument that refers to text
// in any of the program's representations, so that one signature accepts all
// of them. It never copies; a conversion happens only when the callee asks
// for another form. Valid only while the referred text lives unchanged.

#include <QtCore/QByteArray>
#include <QtCore/QLatin1StringView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TAnyStringView
{
public:
    // The kind sits in bits 0-7 of the second word, the length (code units)
    // in bits 8-63.
    enum EKind : std::uint8_t {
        KindLatin1 = 0,       // 8-bit characters, Latin-1
        KindUtf8 = 1,         // 8-bit characters, UTF-8
        KindUtf16 = 2,        // 16-bit characters
        KindQStringObject = 3,    // points to a QString (UTF-16)
        KindQByteArrayObject = 4, // points to a QByteArray; conversions read it whole
        KindStdString = 5,    // points to a std::string (UTF-8)
        KindStdU16String = 6, // points to a std::u16string
        KindQByteArray = 7,   // points to a QByteArray (UTF-8)
        KindQString = 8,      // points to a QString (UTF-16)
    };

    // The usual empty argument: UTF-8, null.
    constexpr TAnyStringView() noexcept = default;

    TAnyStringView(const QByteArray& bytes) noexcept : m_data(&bytes), m_word(pack(bytes.size(), KindQByteArray)) {}
    TAnyStringView(const QString& text) noexcept : m_data(&text), m_word(pack(text.size(), KindQString)) {}
    TAnyStringView(const std::string& text) noexcept : m_data(&text), m_word(pack(qsizetype(text.size()), KindStdString)) {}
    TAnyStringView(const std::u16string& text) noexcept
        : m_data(&text), m_word(pack(qsizetype(text.size()), KindStdU16String)) {}

    // NUL-terminated UTF-8; null is empty.
    TAnyStringView(const char* utf8) noexcept
        : m_data(utf8), m_word(pack(utf8 ? qsizetype(std::char_traits<char>::length(utf8)) : 0, KindUtf8)) {}
    TAnyStringView(std::string_view utf8) noexcept : m_data(utf8.data()), m_word(pack(qsizetype(utf8.size()), KindUtf8)) {}
    TAnyStringView(QLatin1StringView latin1) noexcept : m_data(latin1.data()), m_word(pack(latin1.size(), KindLatin1)) {}

    // NUL-terminated UTF-16; null is empty.
    TAnyStringView(const char16_t* utf16) noexcept
        : m_data(utf16), m_word(pack(utf16 ? qsizetype(std::char_traits<char16_t>::length(utf16)) : 0, KindUtf16)) {}
    TAnyStringView(std::u16string_view utf16) noexcept : m_data(utf16.data()), m_word(pack(qsizetype(utf16.size()), KindUtf16)) {}
    TAnyStringView(QStringView utf16) noexcept : m_data(utf16.utf16()), m_word(pack(utf16.size(), KindUtf16)) {}

    // Any kind with an explicit length (for the object kinds, data points to
    // the object).
    constexpr TAnyStringView(const void* data, qsizetype length, int kind) noexcept
        : m_data(data), m_word(pack(length, kind)) {}

    const void* data() const noexcept { return m_data; }
    int kind() const noexcept { return int(m_word & 0xFF); }
    qsizetype size() const noexcept { return qsizetype(m_word >> 8); }
    // A word below 256 means length 0, whatever the kind.
    bool isEmpty() const noexcept { return m_word < 256; }

    // True for the UTF-16 kinds and for any empty argument.
    bool isUtf16() const noexcept;
    // The UTF-16 text without conversion; for other kinds an empty view (and,
    // when the argument is not empty, a once-per-process warning).
    QStringView qstring_view() const noexcept;
    QString toString() const;
    std::u16string toU16String() const;
    // 8-bit kinds give their bytes unchanged, UTF-16 kinds UTF-8.
    QByteArray toByteArray() const;

private:
    static constexpr std::uint64_t pack(qsizetype length, int kind) noexcept
    {
        return (std::uint64_t(length < 0 ? 0 : length) << 8) | std::uint64_t(kind & 0xFF);
    }

    const void* m_data = nullptr;
    std::uint64_t m_word = KindUtf8;
};

// A string argument of any kind seen as UTF-16: lives on the stack of a
// function that needs a QStringView; converts at most once.
class TUtf16Arg
{
public:
    TUtf16Arg(TAnyStringView arg) noexcept : m_arg(arg) {}
    TUtf16Arg(const TUtf16Arg&) = delete;
    TUtf16Arg& operator=(const TUtf16Arg&) = delete;

    // Points into the argument or into this object's cache.
    QStringView view();

private:
    TAnyStringView m_arg;
    std::optional<std::u16string> m_cache;
};
