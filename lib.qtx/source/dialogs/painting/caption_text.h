#pragma once

// Styled short texts outside item views: HTML snippets painted and measured
// through a process-wide cache of text documents, and captions written with
// colour tags ("<color1>MARKERS</color1><color2>…</color2>") painted as two
// parts in two colours and sizes. Main thread only.

#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

class QPainter;
class QTextDocument;

// At most 100 documents stay cached, least recently used out first; the
// cache owns them.
QTextDocument* GetCachedHtmlDocument(const QString& html);
// At the rectangle's top-left, or centred both ways with Qt::AlignHCenter;
// clipped to the rectangle.
void DrawHtmlText(QPainter* painter, const QRect& rect, const QPalette& palette, int alignment, const QString& html);
QSize HtmlTextSize(const QString& html);

bool HasColorTags(const QString& text);
// The text between the first opening tag and the closing tag after it;
// empty when either is missing.
QString ExtractTaggedText(const QString& text, const QString& openingTag, const QString& closingTag);
QPair<QString, QString> SplitColorTags(const QString& text);
// For places that show no colours: both parts, one after the other.
QString StripColorTags(const QString& text);
void SetFromColorTags(QPair<QString, QString>& parts, const QString& text);

class TTwoPartCaption
{
public:
    TTwoPartCaption(const QString& taggedText, const QColor& firstColor, const QColor& secondColor,
                    int secondSizeVariant);

    void paint(QPainter* painter, const QRect& rect) const;

    QString firstText;
    QString secondText;
    QColor firstColor;
    QColor secondColor;
    int firstSizeVariant = 1;
    int secondSizeVariant = 0;
    int fontRole = 8;
};
