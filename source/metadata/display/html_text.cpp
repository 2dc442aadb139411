#include "source/metadata/display/html_text.h"

#include "source/metadata/metadata_hooks.h"

#include <QtGui/QColor>

namespace MetaDataHtml {

namespace {

// Readable on the light and the dark schemes alike.
constexpr QRgb kDefaultLabelColor = 0xFF808080;

} // namespace

QString Bold(const QString& text)
{
    QString inner = text;
    if (inner.startsWith(u"<b>"))
        inner.remove(0, 3);
    if (inner.endsWith(u"</b>"))
        inner.chop(4);
    return QLatin1String("<b>") + inner + QLatin1String("</b>");
}

QString Label(const QString& text)
{
    const auto colorOf = MetaDataHooks().metadataLabelColor;
    const QColor color = colorOf ? colorOf() : QColor::fromRgb(kDefaultLabelColor);
    return QLatin1String("<font color=") + color.name() + QLatin1Char('>') + text + QLatin1String("</font>");
}

QString Escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        switch (character.unicode()) {
        case '&':
            escaped += u"&amp;";
            break;
        case '"':
            escaped += u"&quot;";
            break;
        case '<':
            escaped += u"&lt;";
            break;
        case '>':
            escaped += u"&gt;";
            break;
        case '\'':
            escaped += u"&apos;";
            break;
        case '\t':
            escaped += QString(4, QChar(0x00A0));
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                escaped += QLatin1String(kBreak);
                ++i;
            } else {
                escaped += character;
            }
            break;
        case '\n':
            escaped += QLatin1String(kBreak);
            break;
        default:
            escaped += character;
            break;
        }
    }
    return escaped;
}

void TrimEnd(QString& text)
{
    for (;;) {
        if (text.endsWith(QLatin1String(kBreak)))
            text.chop(4);
        else if (text.endsWith(u' ') || text.endsWith(QChar(0x00A0)))
            text.chop(1);
        else
            return;
    }
}

QString Row(const QString& label, const QString& value)
{
    return Label(label) + QLatin1String(kLabelSeparator) + Escape(value) + QLatin1String(kBreak);
}

} // namespace MetaDataHtml
