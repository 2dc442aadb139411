#include "lib.qtx/source/application/rich_text.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kNoBeautifyPrefix = QStringLiteral("__NoBeautifyProcess__");

QColor SchemeRichTextColor(ERichTextColor which, const QColor& fallback)
{
    if (const auto& color = GuiHooks().richTextColor) {
        const QColor scheme = color(which);
        if (scheme.isValid())
            return scheme;
    }
    return fallback;
}

QString OpeningQuote()
{
    const TApplication* application = TheApplication();
    if (application && !application->commonText(TApplication::kOpeningQuoteText).isEmpty())
        return application->commonText(TApplication::kOpeningQuoteText);
    return QString(QChar(0x2018));
}

QString ClosingQuote()
{
    const TApplication* application = TheApplication();
    if (application && !application->commonText(TApplication::kClosingQuoteText).isEmpty())
        return application->commonText(TApplication::kClosingQuoteText);
    return QString(QChar(0x2019));
}

// The separator of a folder shown natively: a folder with a drive or server
// root names a Windows location and keeps backslashes.
QString WithTrailingSeparator(const QString& nativeFolder)
{
    if (nativeFolder.isEmpty() || nativeFolder.endsWith(u'/') || nativeFolder.endsWith(u'\\'))
        return nativeFolder;
    return nativeFolder + NativeSeparatorOf(nativeFolder);
}

// The name shown for a path (or the names of a path union, joined with
// " | ") and, in folder, the parent folder of the (first) path in its
// native form; a path without folder is returned as it is.
QString SplitPathForDisplay(const QString& path, QString& folder, bool keepSuffix)
{
    folder.clear();
    if (TPath::isPathUnion(path)) {
        const QList<TPath> parts = SplitPathUnion(path);
        QStringList names;
        for (const TPath& part : parts)
            names.append(TPath::fileName(part, keepSuffix));
        if (!parts.isEmpty())
            folder = TPath::parentPath(parts.first()).toNativeText();
        return names.join(QLatin1String(" | "));
    }
    const TPath parent = TPath::parentPath(path);
    if (parent.isEmpty())
        return path;
    folder = parent.toNativeText();
    return TPath::fileName(path, keepSuffix);
}

// The longest leading part of the path (native form) that exists on disk,
// cut at a separator, and the rest.
std::pair<QString, QString> ExistingPathPrefix(const QString& path)
{
    const QString native = TPath::nativeText(path);
    const QChar separator = NativeSeparatorOf(native);
    qsizetype cut = native.size();
    while (cut > 0) {
        const QString head = native.left(cut);
        if (QFileInfo::exists(TPath(head).toSystemPath()))
            return {head, native.mid(cut)};
        cut = native.lastIndexOf(separator, cut - 1);
    }
    return {QString(), native};
}

// Finished image tags by picture, sorted by cache key; emptied before the
// colour scheme changes, since named pictures follow it.
class TPixmapTagCache
{
public:
    const QString* find(qint64 key) const
    {
        if (m_entries.size() <= 8) {
            for (const TEntry& entry : m_entries) {
                if (entry.key == key)
                    return &entry.tag;
            }
            return nullptr;
        }
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                         [](const TEntry& entry, qint64 value) { return entry.key < value; });
        return it != m_entries.end() && it->key == key ? &it->tag : nullptr;
    }

    void insert(qint64 key, const QString& tag)
    {
        if (m_entries.capacity() == 0)
            m_entries.reserve(32);
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                         [](const TEntry& entry, qint64 value) { return entry.key < value; });
        m_entries.insert(it, TEntry{key, tag});
    }

    void clear() { m_entries.clear(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // On the first miss: the cache empties itself before every scheme change.
    void watchSchemeChanges()
    {
        if (m_watching)
            return;
        if (TGuiApplication* application = TheGuiApplication()) {
            application->addThemeChangeCallback([this] { clear(); });
            m_watching = true;
        }
    }

private:
    struct TEntry
    {
        qint64 key;
        QString tag;
    };
    std::vector<TEntry> m_entries;
    bool m_watching = false;
};

TPixmapTagCache& PixmapTagCache()
{
    static TPixmapTagCache cache;
    return cache;
}

} // namespace

QColor RichTextEmphasisColor()
{
    return SchemeRichTextColor(ERichTextColor::Emphasis, QColor(0xc8, 0x7a, 0x1e));
}

QColor RichTextQuotationColor()
{
    return SchemeRichTextColor(ERichTextColor::Quotation, QColor(0x3a, 0x7b, 0xc8));
}

QColor RichTextPathColor()
{
    return SchemeRichTextColor(ERichTextColor::Path, QColor(0x80, 0x80, 0x80));
}

void AppendHtmlIndent(QString& text, int count)
{
    if (count == -1)
        text += QLatin1String("<p>");
    else if (count > 0)
        text += QString(count, QChar(0x00A0));
}

QString HtmlLineBreaks(int count)
{
    return count > 0 ? QStringLiteral("<br>").repeated(count) : QString();
}

void TrimTrailingHtmlSpace(QString& text)
{
    for (;;) {
        const qsizetype before = text.size();
        while (text.endsWith(u' '))
            text.chop(1);
        while (text.endsWith(QChar(0x00A0)))
            text.chop(1);
        if (text.endsWith(QLatin1String("<br>"), Qt::CaseInsensitive)) {
            while (text.endsWith(QLatin1String("<br>"), Qt::CaseInsensitive))
                text.chop(4);
            continue;
        }
        if (text.size() == before)
            return;
    }
}

QString WithHtmlSuffix(const QString& text)
{
    return text.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ? text : text + QLatin1String(".html");
}

bool LooksLikeHtmlPage(const QString& text)
{
    return !text.isEmpty() && !text.contains(u' ') && text.contains(QLatin1String(".html"), Qt::CaseInsensitive);
}

QString HtmlNewlinesToBr(const QString& text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    result.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return result;
}

QString HtmlEscape(const QString& text, bool convertWhitespace)
{
    QString result = text;
    result.replace(u'&', QLatin1String("&amp;"));
    result.replace(u'"', QLatin1String("&quot;"));
    result.replace(u'<', QLatin1String("&lt;"));
    result.replace(u'>', QLatin1String("&gt;"));
    result.replace(u'\'', QLatin1String("&apos;"));
    if (convertWhitespace) {
        result.replace(u'\t', QString(4, QChar(0x00A0)));
        result = HtmlNewlinesToBr(result);
    }
    return result;
}

QString HtmlTidyListBreaks(const QString& text)
{
    QString result = Qt::mightBeRichText(text) ? text : QLatin1String("<span>") + text;
    result.replace(QLatin1String("<ul>\n"), QLatin1String("<ul>"));
    result.replace(QLatin1String("\n</ul>"), QLatin1String("</ul>"));
    return HtmlNewlinesToBr(result);
}

QString HtmlFontColorByName(QStringView text, QStringView colorName)
{
    QString result;
    result.reserve(colorName.size() + text.size() + 21);
    result += QLatin1String("<font color=");
    result += colorName;
    result += u'>';
    result += text;
    result += QLatin1String("</font>");
    return result;
}

QString HtmlFontColor(QStringView text, const QColor& color)
{
    return HtmlFontColorByName(text, color.name());
}

QString HtmlColorCode(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'));
}

QString HtmlEmphasis(const QString& text)
{
    return HtmlFontColor(text, RichTextEmphasisColor());
}

QString HtmlBold(const QString& text)
{
    QString inner = text;
    if (inner.size() >= 7 && inner.startsWith(QLatin1String("<b>")) && inner.endsWith(QLatin1String("</b>")))
        inner = inner.mid(3, inner.size() - 7);
    return QLatin1String("<b>") + inner + QLatin1String("</b>");
}

QString HtmlItalic(const QString& text)
{
    return QLatin1String("<i>") + text + QLatin1String("</i>");
}

QString HtmlUnderline(const QString& text)
{
    return QLatin1String("<u>") + text + QLatin1String("</u>");
}

QString HtmlQuoted(const QString& text)
{
    return OpeningQuote() + HtmlFontColor(text, RichTextQuotationColor()) + ClosingQuote();
}

QString HtmlQuotedList(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted.append(HtmlQuoted(item));
    return quoted.join(u'\n');
}

QString HtmlPathText(const QString& path, int layout, unsigned options)
{
    QString folder;
    QString name = SplitPathForDisplay(path, folder, options & HtmlPathKeepsSuffix);
    name = HtmlEscape(name, false);
    folder = HtmlEscape(folder, false);
    if (options & HtmlPathBoldName)
        name = HtmlBold(name);
    // A path without folder shows its name alone, not an empty pair of
    // parentheses.
    QString folderPart;
    if (!folder.isEmpty()) {
        if (layout == 1)
            folderPart = QLatin1String(" (") + folder + u')';
        else if (layout == 2)
            folderPart = QLatin1String("<br> (") + folder + u')';
        else
            folderPart = WithTrailingSeparator(folder);
        if (options & HtmlPathEmphasisFolder)
            folderPart = HtmlEmphasis(folderPart);
    }
    QString result = layout == 0 ? folderPart + name : name + folderPart;
    if ((options & HtmlPathInPathColor) && !(options & HtmlPathEmphasisFolder))
        result = HtmlFontColor(result, RichTextPathColor());
    return result;
}

QString HtmlPathWithMissingPart(const QString& path, const QColor& color)
{
    const auto [existing, rest] = ExistingPathPrefix(path);
    if (rest.isEmpty())
        return HtmlEscape(existing, false);
    return HtmlEscape(existing, false) + HtmlFontColor(HtmlEscape(rest, false), color);
}

QString HtmlIconTag(const char* iconName, int before, int after)
{
    QString tag;
    if (before != 0)
        AppendHtmlIndent(tag, before);
    const QString name = QLatin1String(iconName);
    const auto& source = GuiHooks().namedIconSource;
    // Without the named-icon cache the name stands as the source.
    const QString imageSource = source ? source(name) : name;
    tag += QLatin1String("<img src='") + imageSource + QLatin1String("'/>");
    if (after != 0)
        AppendHtmlIndent(tag, after);
    return tag;
}

QString HtmlPixmapTag(const QPixmap& pixmap, int before, int after)
{
    QString tag;
    if (before != 0)
        AppendHtmlIndent(tag, before);
    TPixmapTagCache& cache = PixmapTagCache();
    const qint64 key = pixmap.cacheKey();
    if (const QString* cached = cache.find(key)) {
        tag += *cached;
    } else {
        cache.watchSchemeChanges();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixmap.save(&buffer, "PNG");
        const double ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
        const QString width = QString::number(pixmap.width() / ratio, 'g', QLocale::FloatingPointShortest);
        const QString image = QStringLiteral("<img width='%1' height='%1' src='data:image/png;base64,").arg(width)
            + QString::fromLatin1(png.toBase64()) + QLatin1String("'/>");
        cache.insert(key, image);
        tag += image;
    }
    if (after != 0)
        AppendHtmlIndent(tag, after);
    return tag;
}

QString BeautifyMessageText(const QString& text, bool beautify)
{
    if (text.startsWith(kNoBeautifyPrefix))
        return text.mid(kNoBeautifyPrefix.size());
    QString result = text;
    if (beautify) {
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]+?\""));
        QStringList inners;
        for (auto it = quoted.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            inners.append(text.mid(match.capturedStart() + 1, match.capturedLength() - 2));
        }
        for (const QString& inner : std::as_const(inners)) {
            if (inner.contains(QLatin1String("<b>")) || !(inner.contains(u'\\') || inner.contains(u'/'))
                || inner.endsWith(u'\\') || inner.endsWith(u'/'))
                continue;
            if (inner.endsWith(u')')) {
                const qsizetype p = inner.indexOf(QLatin1String(" ("));
                const qsizetype dot = inner.indexOf(u'.');
                if (p > 0 && dot > 0 && dot < p)
                    result.replace(inner, HtmlBold(inner.left(p)) + inner.mid(p));
                continue;
            }
            const TPath path(inner);
            const TPath parent = TPath::parentPath(path);
            const QString name = TPath::fileName(path);
            if (!QDir(path.toSystemPath()).exists() && !parent.isEmpty() && name.contains(u'.'))
                result.replace(inner, WithTrailingSeparator(parent.toNativeText()) + HtmlBold(name));
        }
        result = HtmlTidyListBreaks(result);
    }
    if (result.contains(u'"')) {
        const QString quotationColor = RichTextQuotationColor().name();
        QString rebuilt;
        rebuilt.reserve(result.size() + 32);
        int depth = 0;
        bool open = false;
        for (const QChar c : std::as_const(result)) {
            if (c == u'<') {
                ++depth;
            } else if (c == u'>' && depth > 0) {
                --depth;
            } else if (c == u'"' && depth == 0) {
                open = !open;
                rebuilt += open ? OpeningQuote() + QLatin1String("<font color=") + quotationColor + u'>'
                                : QLatin1String("</font>") + ClosingQuote();
                continue;
            }
            rebuilt += c;
        }
        result = rebuilt;
    }
    return result;
}
