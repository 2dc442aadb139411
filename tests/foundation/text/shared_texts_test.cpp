#include "foundation/text/shared_texts.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <utility>
#include <vector>

namespace {

TEST(SharedTexts, HoldTheirTexts)
{
    const TSharedTexts& t = SharedTexts();
    const std::vector<std::pair<const QString*, const char16_t*>> cases = {
        {&t.cr, u"\r"}, {&t.lf, u"\n"}, {&t.crLf, u"\r\n"}, {&t.crLfCrLf, u"\r\n\r\n"},
        {&t.htmlBreak, u"<br>"}, {&t.htmlParagraph, u"<p>"}, {&t.space, u" "}, {&t.twoSpaces, u"  "},
        {&t.noBreakSpace, u"\u00A0"}, {&t.colon, u":"}, {&t.colonSpace, u": "}, {&t.ellipsis, u"\u2026"},
        {&t.threeDots, u"..."}, {&t.tab, u"\t"}, {&t.comma, u","}, {&t.commaSpace, u", "},
        {&t.semicolon, u";"}, {&t.semicolonSpace, u"; "}, {&t.slash, u"/"}, {&t.backslash, u"\\"},
        {&t.doubleQuote, u"\""}, {&t.dot, u"."}, {&t.minus, u"-"}, {&t.spacedDash, u" - "},
        {&t.equals, u"="}, {&t.plus, u"+"}, {&t.underscore, u"_"}, {&t.openParen, u"("},
        {&t.spaceOpenParen, u" ("}, {&t.closeParen, u")"}, {&t.openBracket, u"["}, {&t.closeBracket, u"]"},
        {&t.openBrace, u"{"}, {&t.closeBrace, u"}"}, {&t.plusMinus, u"\u00B1"}, {&t.spaceStar, u" *"},
        {&t.zero, u"0"}, {&t.bar, u"|"}, {&t.question, u"?"}, {&t.ampersand, u"&"},
        {&t.doubleAmpersand, u"&&"}, {&t.minusInfinity, u"-\u221E"}, {&t.loudnessUnits, u"\u029F\u1D1C"},
        {&t.loudnessUnitsFullScale, u"\u029F\u1D1C\u0493s"}, {&t.entityAmp, u"&amp;"},
        {&t.entityQuot, u"&quot;"}, {&t.entityLt, u"&lt;"}, {&t.entityGt, u"&gt;"},
        {&t.entityApos, u"&apos;"}, {&t.entityNbsp, u"&nbsp;"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(*text, QString::fromUtf16(expected));
    EXPECT_TRUE(t.empty.isEmpty());
    EXPECT_FALSE(t.empty.isNull());
    EXPECT_TRUE(t.null.isNull());
    EXPECT_EQ(&SharedTexts(), &t);
}

} // namespace
