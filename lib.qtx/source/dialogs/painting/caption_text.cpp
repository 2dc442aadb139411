#include "lib.qtx/source/dialogs/painting/caption_text.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include <QtCore/QCache>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

namespace {

const QString kColor1Open = QStringLiteral("<color1>");
const QString kColor1Close = QStringLiteral("</color1>");
const QString kColor2Open = QStringLiteral("<color2>");
const QString kColor2Close = QStringLiteral("</color2>");

using THtmlDocumentCache = QCache<QString, QTextDocument>;
Q_GLOBAL_STATIC_WITH_ARGS(THtmlDocumentCache, gHtmlDocuments, (100))

QFont StyleFont(int role, int variant)
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->font(role, variant);
    return QApplication::font();
}

} // namespace

QTextDocument* GetCachedHtmlDocument(const QString& html)
{
    if (QTextDocument* document = gHtmlDocuments->object(html))
        return document;
    auto* document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    document->setTextWidth(3000.0);
    document->setHtml(html);
    gHtmlDocuments->insert(html, document, 1);
    return document;
}

void DrawHtmlText(QPainter* painter, const QRect& rect, const QPalette& palette, int alignment, const QString& html)
{
    const TScopedPainterState state(painter);
    QTextDocument* document = GetCachedHtmlDocument(html);
    QPoint origin = rect.topLeft();
    if (alignment & Qt::AlignHCenter) {
        const int width = int(document->idealWidth());
        const int height = int(document->size().height());
        origin = QPoint(rect.left() + (rect.right() - rect.left() - width + 1) / 2,
                        rect.top() + (rect.bottom() - rect.top() - height + 1) / 2);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.palette = palette;
    painter->translate(origin);
    const QRect clip(QPoint(0, 0), rect.size());
    painter->setClipRect(clip, Qt::ReplaceClip);
    context.clip = clip;
    document->documentLayout()->draw(painter, context);
}

QSize HtmlTextSize(const QString& html)
{
    QTextDocument* document = GetCachedHtmlDocument(html);
    return QSize(int(document->idealWidth()), int(document->size().height()));
}

bool HasColorTags(const QString& text)
{
    return text.contains(kColor1Open);
}

QString ExtractTaggedText(const QString& text, const QString& openingTag, const QString& closingTag)
{
    const qsizetype opening = text.indexOf(openingTag);
    if (opening < 0)
        return {};
    const qsizetype start = opening + openingTag.size();
    const qsizetype closing = text.indexOf(closingTag, start + 1);
    if (closing < 0)
        return {};
    return text.mid(start, closing - start);
}

QPair<QString, QString> SplitColorTags(const QString& text)
{
    return {ExtractTaggedText(text, kColor1Open, kColor1Close), ExtractTaggedText(text, kColor2Open, kColor2Close)};
}

QString StripColorTags(const QString& text)
{
    const QPair<QString, QString> parts = SplitColorTags(text);
    return parts.first + parts.second;
}

void SetFromColorTags(QPair<QString, QString>& parts, const QString& text)
{
    parts = SplitColorTags(text);
}

TTwoPartCaption::TTwoPartCaption(const QString& taggedText, const QColor& firstColor, const QColor& secondColor,
                                 int secondSizeVariant)
    : firstColor(firstColor)
    , secondColor(secondColor)
    , secondSizeVariant(secondSizeVariant)
{
    QPair<QString, QString> parts;
    SetFromColorTags(parts, taggedText);
    firstText = parts.first;
    secondText = parts.second;
}

void TTwoPartCaption::paint(QPainter* painter, const QRect& rect) const
{
    const TScopedPainterState state(painter);
    const QFont firstFont = StyleFont(fontRole, firstSizeVariant);
    painter->setFont(firstFont);
    const QFontMetrics firstMetrics(firstFont);
    const int ascent = firstMetrics.ascent();

    // Both parts share the first font's ascent so that their baselines meet.
    painter->setPen(firstColor);
    QRect first = firstMetrics.boundingRect(firstText);
    first.moveLeft(rect.left());
    const int firstBaseline = (rect.bottom() + first.top() - rect.top() - first.bottom()) / 2 + rect.top() + ascent;
    painter->drawText(QPoint(first.left(), firstBaseline), firstText);

    const QFont secondFont = StyleFont(fontRole, secondSizeVariant);
    painter->setFont(secondFont);
    painter->setPen(secondColor);
    QRect second = QFontMetrics(secondFont).boundingRect(secondText);
    second.moveLeft(first.right() + 2);
    const int secondBaseline =
        (rect.bottom() + second.top() - rect.top() - second.bottom()) / 2 + rect.top() + ascent;
    painter->drawText(QPoint(second.left(), secondBaseline), secondText);
}
