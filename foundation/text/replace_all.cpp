#include "foundation/text/replace_all.h"

namespace {

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsWordByte(char c)
{
    return IsLower(c) || IsUpper(c) || (c >= '0' && c <= '9') || c == '_';
}

QByteArray FollowCase(QByteArrayView replacement, int caseClass)
{
    QByteArray result = replacement.toByteArray();
    switch (caseClass) {
    case 1:
        return result.toLower();
    case 2:
        return result.toUpper();
    case 3: {
        result = result.toLower();
        for (char& c : result) {
            if (IsLower(c)) {
                c = char(c - 'a' + 'A');
                break;
            }
        }
        return result;
    }
    default:
        return result;
    }
}

} // namespace

int TextCaseClass(QByteArrayView text)
{
    bool anyLower = false;
    bool anyUpper = false;
    bool firstLetterUpper = false;
    bool upperAfterFirstLetter = false;
    bool seenLetter = false;
    for (const char c : text) {
        const bool lower = IsLower(c);
        const bool upper = IsUpper(c);
        if (!lower && !upper)
            continue;
        if (!seenLetter)
            firstLetterUpper = upper;
        else if (upper)
            upperAfterFirstLetter = true;
        seenLetter = true;
        anyLower |= lower;
        anyUpper |= upper;
    }
    if (!seenLetter)
        return 0;
    if (!anyUpper)
        return 1;
    if (!anyLower)
        return 2;
    if (firstLetterUpper && !upperAfterFirstLetter)
        return 3;
    return 4;
}

QByteArray& ReplaceAll(QByteArray& text, QByteArrayView pattern, QByteArrayView replacement,
                       bool wholeWords, bool keepCase)
{
    if (pattern.isEmpty())
        return text;
    QByteArray result;
    qsizetype copiedUpTo = 0;
    qsizetype from = 0;
    bool replaced = false;
    while (true) {
        const qsizetype at = text.indexOf(pattern, from);
        if (at < 0)
            break;
        const qsizetype end = at + pattern.size();
        if (wholeWords) {
            const bool wordBefore = at > 0 && IsWordByte(text.at(at - 1));
            const bool wordAfter = end < text.size() && IsWordByte(text.at(end));
            if (wordBefore || wordAfter) {
                from = at + 1;
                continue;
            }
        }
        result.append(text.constData() + copiedUpTo, at - copiedUpTo);
        if (keepCase)
            result.append(FollowCase(replacement, TextCaseClass(QByteArrayView(text).sliced(at, pattern.size()))));
        else
            result.append(replacement);
        copiedUpTo = end;
        from = end;
        replaced = true;
    }
    if (replaced) {
        result.append(text.constData() + copiedUpTo, text.size() - copiedUpTo);
        text = result;
    }
    return text;
}

QByteArray& ReplaceAll(QByteArray& text, QByteArrayView pattern, QByteArrayView replacement)
{
    return ReplaceAll(text, pattern, replacement, false, false);
}
