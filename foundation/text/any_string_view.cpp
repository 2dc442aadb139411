#include "foundation/text/any_string_view.h"

#include "foundation/logging/log_categories.h"

#include <atomic>

namespace {

bool IsUtf16Kind(int kind) noexcept
{
    return kind == TAnyStringView::KindUtf16 || kind == TAnyStringView::KindQStringObject
        || kind == TAnyStringView::KindStdU16String || kind == TAnyStringView::KindQString;
}

// The UTF-16 units of a UTF-16 kind. The object kinds never reach past
// their object's current text.
QStringView Utf16Units(const void* data, qsizetype length, int kind) noexcept
{
    switch (kind) {
    case TAnyStringView::KindUtf16:
        return QStringView(static_cast<const char16_t*>(data), length);
    case TAnyStringView::KindQStringObject:
    case TAnyStringView::KindQString: {
        const QString& text = *static_cast<const QString*>(data);
        return QStringView(text).first(qMin(length, text.size()));
    }
    case TAnyStringView::KindStdU16String: {
        const std::u16string& text = *static_cast<const std::u16string*>(data);
        return QStringView(text.data(), qMin(length, qsizetype(text.size())));
    }
    default:
        return {};
    }
}

// The bytes of an 8-bit kind (kind 4 reads its whole array).
QByteArrayView ByteUnits(const void* data, qsizetype length, int kind) noexcept
{
    switch (kind) {
    case TAnyStringView::KindLatin1:
    case TAnyStringView::KindUtf8:
        return QByteArrayView(static_cast<const char*>(data), length);
    case TAnyStringView::KindQByteArrayObject:
        return QByteArrayView(*static_cast<const QByteArray*>(data));
    case TAnyStringView::KindQByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(data);
        return QByteArrayView(bytes).first(qMin(length, bytes.size()));
    }
    case TAnyStringView::KindStdString: {
        const std::string& text = *static_cast<const std::string*>(data);
        return QByteArrayView(text.data(), qMin(length, qsizetype(text.size())));
    }
    default:
        return {};
    }
}

// Once per process; the flag needs no lock.
std::atomic<bool> g_warnedQStringView{false};

} // namespace

bool TAnyStringView::isUtf16() const noexcept
{
    return isEmpty() || IsUtf16Kind(kind());
}

QStringView TAnyStringView::qstring_view() const noexcept
{
    if (isEmpty())
        return {};
    if (IsUtf16Kind(kind()))
        return Utf16Units(m_data, size(), kind());
    if (!g_warnedQStringView.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("qstring_view", 212).constData());
    return {};
}

QString TAnyStringView::toString() const
{
    if (isEmpty())
        return {};
    const int k = kind();
    switch (k) {
    case KindLatin1:
        return QString::fromLatin1(ByteUnits(m_data, size(), k));
    case KindUtf8:
    case KindQByteArrayObject:
    case KindStdString:
    case KindQByteArray:
        return QString::fromUtf8(ByteUnits(m_data, size(), k));
    case KindQStringObject:
        return *static_cast<const QString*>(m_data);
    case KindUtf16:
    case KindStdU16String:
    case KindQString:
        return Utf16Units(m_data, size(), k).toString();
    default:
        return {};
    }
}

std::u16string TAnyStringView::toU16String() const
{
    if (IsUtf16Kind(kind())) {
        if (isEmpty())
            return {};
        const QStringView units = kind() == KindQStringObject
            ? QStringView(*static_cast<const QString*>(m_data))
            : Utf16Units(m_data, size(), kind());
        return std::u16string(units.utf16(), std::size_t(units.size()));
    }
    const QString text = toString();
    return std::u16string(QStringView(text).utf16(), std::size_t(text.size()));
}

QByteArray TAnyStringView::toByteArray() const
{
    if (isEmpty())
        return {};
    const int k = kind();
    switch (k) {
    case KindQByteArrayObject:
        return *static_cast<const QByteArray*>(m_data);
    case KindLatin1:
    case KindUtf8:
    case KindStdString:
    case KindQByteArray:
        return ByteUnits(m_data, size(), k).toByteArray();
    case KindQStringObject:
        return static_cast<const QString*>(m_data)->toUtf8();
    case KindUtf16:
    case KindStdU16String:
    case KindQString:
        return Utf16Units(m_data, size(), k).toUtf8();
    default:
        return {};
    }
}

QStringView TUtf16Arg::view()
{
    if (m_arg.isUtf16())
        return m_arg.qstring_view();
    if (!m_cache)
        m_cache = m_arg.toU16String();
    return QStringView(m_cache->data(), qsizetype(m_cache->size()));
}
