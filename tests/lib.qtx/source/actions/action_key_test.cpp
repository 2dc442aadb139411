#include "lib.qtx/source/actions/action_key.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionKey, SplitsCommandAndParameter)
{
    struct TCase
    {
        const char* key;
        bool hasParameter;
        const char* base;
        const char* variantBase;
    };
    const TCase cases[] = {
        {"ActSaveAll", false, "ActSaveAll", "ActSaveAll"},
        {"ActApplyTransportPreset>1", false, "ActApplyTransportPreset>1", "ActApplyTransportPreset"},
        {"ActApplyTransportPreset:AAAAAgAAAAAH", true, "ActApplyTransportPreset", "ActApplyTransportPreset"},
        {"MenuBarMain/MenuFile/SubMenuImport", false, "MenuBarMain/MenuFile/SubMenuImport",
         "MenuBarMain/MenuFile/SubMenuImport"},
        {"", false, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ActionKeyHasParameter(c.key), c.hasParameter);
        EXPECT_EQ(ActionKeyBase(c.key), QByteArray(c.base));
        EXPECT_EQ(ActionKeyVariantBase(ActionKeyBase(c.key)), QByteArray(c.variantBase));
    }
}

// The stored keys of custom actions must read the same in every later
// build: the encoding is pinned, not the build's default stream version.
TEST(ActionKey, ParameterEncodingIsPinned)
{
    struct TCase
    {
        QVariant parameter;
        const char* key;
    };
    const TCase cases[] = {
        {QStringLiteral("%factory%/Skip Selection.dat"),
         "ActApplyTransportPreset:AAAACgAAAAA4ACUAZgBhAGMAdABvAHIAeQAlAC8AUwBrAGkAcAAg"
         "AFMAZQBsAGUAYwB0AGkAbwBuAC4AZABhAHQ="},
        {7, "ActApplyTransportPreset:AAAAAgAAAAAH"},
    };
    for (const TCase& c : cases) {
        const TActionKey key = MakeParameterisedActionKey("ActApplyTransportPreset", c.parameter);
        EXPECT_EQ(key, QByteArray(c.key));
        EXPECT_EQ(ActionKeyParameter(key), c.parameter);
        EXPECT_EQ(key.count(':'), 1) << "the encoded part never holds a colon";
    }
}

TEST(ActionKey, ParametersRoundTrip)
{
    const QVariant parameters[] = {
        QStringLiteral("Presets/Mastering/Gentle Limit.dat"),
        QStringLiteral("Voix f\u00e9minine \u00e0 l'\u00e9cho"),
        QString(),
        QVariant(-12),
        QVariant(QByteArray("\x00\xff:", 3)),
    };
    for (const QVariant& parameter : parameters) {
        const TActionKey key = MakeParameterisedActionKey("ActX", parameter);
        EXPECT_TRUE(ActionKeyHasParameter(key));
        EXPECT_EQ(ActionKeyBase(key), "ActX");
        EXPECT_EQ(ActionKeyParameter(key), parameter);
    }
    EXPECT_EQ(ActionKeyParameterText(MakeParameterisedActionKey("ActX", QStringLiteral("a/b.dat"))), "a/b.dat");
}

TEST(ActionKey, DamagedParametersReadAsInvalid)
{
    const char* keys[] = {
        "ActX",             // no parameter at all
        "ActX:",            // nothing after the colon
        "ActX:!!!!",        // not Base64
        "ActX:AAAA",        // too short for a variant
        "ActX:AAAACgAAAAA4", // a string that ends before its length
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ActionKeyParameter(key).isValid());
        EXPECT_TRUE(ActionKeyParameterText(key).isEmpty());
    }
}

TEST(ActionKey, NumberedNames)
{
    EXPECT_EQ(ActionKeyWithNumber("ActMarker", 0), "ActMarker");
    EXPECT_EQ(ActionKeyWithNumber("ActMarker", -3), "ActMarker");
    EXPECT_EQ(ActionKeyWithNumber("ActMarker", 12), "ActMarker12");
}

} // namespace
