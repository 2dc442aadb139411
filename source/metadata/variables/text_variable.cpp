#include "source/metadata/variables/text_variable.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

namespace {

int32_t Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

char16_t AsciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
}

// As the C library compares wide strings without case: only A to Z fold.
int32_t CompareAsciiNoCase(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = AsciiLower(a[i].unicode());
        const char16_t y = AsciiLower(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

TTextVariable::TTextVariable(int32_t kind, int32_t context, const QString& code, const QString& category,
                             const QString& name, const QString& value, int32_t categoryOrder)
    : code(code)
    , name(name)
    , value(value)
    , category(category)
    , kind(kind)
    , context(context)
    , categoryOrder(categoryOrder)
{
}

TTextVariable::~TTextVariable() = default;

int32_t TTextVariable::obj_compare(const TObject& other, int64_t) const
{
    const auto& b = static_cast<const TTextVariable&>(other);
    if (kind != b.kind)
        return kind - b.kind;
    if (const int result = category.compare(b.category, Qt::CaseInsensitive); result != 0)
        return Sign(result);
    if (categoryOrder != b.categoryOrder)
        return categoryOrder < b.categoryOrder ? -1 : 1;
    if (const int32_t result = CompareAsciiNoCase(name, b.name); result != 0)
        return result;
    if (const int result = code.compare(b.code); result != 0)
        return Sign(result);
    return Sign(value.compare(b.value));
}

TObject* TTextVariable::obj_createClone(int64_t) const
{
    return new TTextVariable(*this);
}

TObject* TTextVariable::obj_createDefault(int64_t, int32_t* status) const
{
    if (status)
        *status = 0;
    return new TTextVariable();
}

void TTextVariable::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeString(code, TArchiveKey("Cod"));
    writer.writeString(name, TArchiveKey("Nam"));
    writer.writeString(value, TArchiveKey("Val"));
}

bool TTextVariable::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    kind = 0;
    code = reader.readStringOrLegacy(code, TArchiveKey("Cod"), TArchiveKey("cod"));
    name = reader.readStringOrLegacy(name, TArchiveKey("Nam"), TArchiveKey("nam"));
    value = reader.readStringOrLegacy(value, TArchiveKey("Val"), TArchiveKey("val"));
    return true;
}

TObject* NewTextVariable()
{
    return new TTextVariable();
}
