#include "foundation/text/shared_texts.h"

namespace {

TSharedTexts MakeSharedTexts()
{
    TSharedTexts t;
    t.cr = QStringLiteral("\r");
    t.lf = QStringLiteral("\n");
    t.crLf = QStringLiteral("\r\n");
    t.crLfCrLf = QStringLiteral("\r\n\r\n");
    t.htmlBreak = QStringLiteral("<br>");
    t.htmlParagraph = QStringLiteral("<p>");
    t.space = QStringLiteral(" ");
    t.twoSpaces = QStringLiteral("  ");
    t.noBreakSpace = QString(QChar(0x00A0));
    t.colon = QStringLiteral(":");
    t.colonSpace = QStringLiteral(": ");
    t.ellipsis = QString(QChar(0x2026));
    t.threeDots = QStringLiteral("...");
    t.tab = QStringLiteral("\t");
    t.comma = QStringLiteral(",");
    t.commaSpace = QStringLiteral(", ");
    t.semicolon = QStringLiteral(";");
    t.semicolonSpace = QStringLiteral("; ");
    t.slash = QStringLiteral("/");
    t.backslash = QStringLiteral("\\");
    t.doubleQuote = QStringLiteral("\"");
    t.dot = QStringLiteral(".");
    t.minus = QStringLiteral("-");
    t.spacedDash = QStringLiteral(" - ");
    t.equals = QStringLiteral("=");
    t.plus = QStringLiteral("+");
    t.underscore = QStringLiteral("_");
    t.openParen = QStringLiteral("(");
    t.spaceOpenParen = QStringLiteral(" (");
    t.closeParen = QStringLiteral(")");
    t.openBracket = QStringLiteral("[");
    t.closeBracket = QStringLiteral("]");
    t.openBrace = QStringLiteral("{");
    t.closeBrace = QStringLiteral("}");
    t.plusMinus = QString(QChar(0x00B1));
    t.spaceStar = QStringLiteral(" *");
    t.zero = QStringLiteral("0");
    t.bar = QStringLiteral("|");
    t.question = QStringLiteral("?");
    t.ampersand = QStringLiteral("&");
    t.doubleAmpersand = QStringLiteral("&&");
    t.minusInfinity = QString::fromUtf16(u"-\u221E");
    t.loudnessUnits = QString::fromUtf16(u"\u029F\u1D1C");
    t.loudnessUnitsFullScale = QString::fromUtf16(u"\u029F\u1D1C\u0493s");
    t.entityAmp = QStringLiteral("&amp;");
    t.entityQuot = QStringLiteral("&quot;");
    t.entityLt = QStringLiteral("&lt;");
    t.entityGt = QStringLiteral("&gt;");
    t.entityApos = QStringLiteral("&apos;");
    t.entityNbsp = QStringLiteral("&nbsp;");
    t.empty = QStringLiteral("");
    return t;
}

// Built before main, so the texts exist before any thread starts.
[[maybe_unused]] const TSharedTexts& g_builtAtStart = SharedTexts();

} // namespace

const TSharedTexts& SharedTexts()
{
    static const TSharedTexts texts = MakeSharedTexts();
    return texts;
}
