#include "source/metadata/variables/text_variable.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TTextVariable Variable(int kind, const char* category, int order, const char* name, const char* code = "",
                       const char* value = "")
{
    return TTextVariable(kind, 7, QString::fromUtf8(code), QString::fromUtf8(category), QString::fromUtf8(name),
                         QString::fromUtf8(value), order);
}

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(TextVariableTest, Ordering)
{
    const struct
    {
        const char* name;
        TTextVariable a;
        TTextVariable b;
        int sign;
    } cases[] = {
        {"default before user", TTextVariable(), Variable(0, "", 0, ""), -1},
        {"user before built-in", Variable(0, "Z", 9, "z"), Variable(1, "A", 0, "a"), -1},
        {"category before its order", Variable(1, "Album", 5, "x"), Variable(1, "Audio", 1, "x"), -1},
        {"category ignores case, then order", Variable(1, "album", 2, "x"), Variable(1, "ALBUM", 1, "x"), 1},
        {"name ignores case, then code", Variable(1, "A", 0, "title", "@b@"), Variable(1, "A", 0, "Title", "@a@"), 1},
        {"name folds only A to Z", Variable(1, "A", 0, "\u00c9"), Variable(1, "A", 0, "\u00e9"), -1},
        {"code case-sensitive", Variable(0, "", 0, "n", "B"), Variable(0, "", 0, "n", "a"), -1},
        {"value last", Variable(0, "", 0, "n", "c", "1"), Variable(0, "", 0, "n", "c", "2"), -1},
        {"equal; context plays no part", Variable(0, "", 0, "n", "c", "v"), Variable(0, "", 0, "n", "c", "v"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(c.a.obj_compare(c.b, 0)), c.sign) << c.name;
        EXPECT_EQ(Sign(c.b.obj_compare(c.a, 0)), -c.sign) << c.name;
    }
    EXPECT_EQ(TTextVariable().obj_compare(Variable(1, "", 0, ""), 0), -2); // kind difference
    EXPECT_TRUE(Variable(0, "", 0, "n").obj_isEqual(Variable(0, "", 0, "N"), 0));

    const TTextVariable source = Variable(1, "Cat", 3, "Name", "@Code@", "Value");
    std::unique_ptr<TObject> clone(source.obj_createClone(0));
    EXPECT_EQ(source.obj_compare(*clone, 0), 0);
    int32_t status = -1;
    std::unique_ptr<TObject> fresh(source.obj_createDefault(0, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(static_cast<TTextVariable&>(*fresh).kind, -1);
    std::unique_ptr<TObject> made(NewTextVariable());
    EXPECT_EQ(static_cast<TTextVariable&>(*made).kind, -1);
}

TEST(TextVariableTest, Archive)
{
    TArchiveSerializer writer(0, "Variables");
    Variable(1, "Category", 4, "Name \u00e9", "@Code@", "Value").obj_writeState(writer, TArchiveKey("V"));
    {
        TArchiveWriteSection legacy(writer, TArchiveKey("L"));
        writer.writeCString(QByteArray("old code"), TArchiveKey("cod"));
        writer.writeCString(QStringLiteral("old n\u00e4me").toUtf8(), TArchiveKey("nam"));
        writer.writeCString(QByteArray("old value"), TArchiveKey("val"));
        writer.writeString(QStringLiteral("new value"), TArchiveKey("Val"));
    }
    const QByteArray bytes = writer.data();

    TArchiveDeserializer reader(0, bytes, false, false);
    TTextVariable read;
    ASSERT_TRUE(read.obj_restoreState(reader, TArchiveKey("V")));
    EXPECT_EQ(read.kind, 0);
    EXPECT_EQ(read.code, u"@Code@");
    EXPECT_EQ(read.name, QStringLiteral("Name \u00e9"));
    EXPECT_EQ(read.value, u"Value");
    EXPECT_TRUE(read.category.isEmpty()); // not stored: the record's own stay
    EXPECT_EQ(read.context, 0);
    EXPECT_EQ(read.categoryOrder, 0);

    TTextVariable legacy = Variable(-1, "Kept", 2, "");
    ASSERT_TRUE(legacy.obj_restoreState(reader, TArchiveKey("L")));
    EXPECT_EQ(legacy.code, u"old code");
    EXPECT_EQ(legacy.name, QStringLiteral("old n\u00e4me"));
    EXPECT_EQ(legacy.value, u"new value"); // the newer key wins
    EXPECT_EQ(legacy.category, u"Kept");
    EXPECT_EQ(legacy.categoryOrder, 2);

    TTextVariable missing = Variable(1, "", 0, "unchanged");
    EXPECT_FALSE(missing.obj_restoreState(reader, TArchiveKey("X")));
    EXPECT_EQ(missing.kind, 1);
    EXPECT_EQ(missing.name, u"unchanged");
}

} // namespace
