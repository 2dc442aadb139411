#include "lib.qtx/source/dialogs/painting/caption_text.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

namespace {

TEST(ColorTags, SplitAndStrip)
{
    const struct
    {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"<color1>MARKERS</color1>", "MARKERS", ""},
        {"<color1>AUDIO</color1><color2>Montage</color2>", "AUDIO", "Montage"},
        {"<color2>only</color2>", "", "only"},
        {"</color1>back<color1>wards", "", ""},
        {"<color1></color1>", "", ""},
        {"<COLOR1>case</COLOR1>", "", ""},
        {"plain", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QPair<QString, QString> parts = SplitColorTags(QString::fromLatin1(c.text));
        EXPECT_EQ(parts.first, QString::fromLatin1(c.first));
        EXPECT_EQ(parts.second, QString::fromLatin1(c.second));
        EXPECT_EQ(StripColorTags(QString::fromLatin1(c.text)), QString::fromLatin1(c.first) + c.second);
    }
    EXPECT_TRUE(HasColorTags("<color1>x</color1>"));
    EXPECT_FALSE(HasColorTags("<color2>x</color2>"));
    // The closing tag is searched from one past the start: a one-character
    // part right before it is still found.
    EXPECT_EQ(ExtractTaggedText("<a>x</a>", "<a>", "</a>"), "x");
}

TEST(TwoPartCaption, TakesItsPartsFromTheTags)
{
    const TTwoPartCaption caption("<color1>MARKERS</color1><color2>3</color2>", Qt::red, Qt::blue, 0);
    EXPECT_EQ(caption.firstText, "MARKERS");
    EXPECT_EQ(caption.secondText, "3");
    EXPECT_EQ(caption.firstSizeVariant, 1);
    EXPECT_EQ(caption.fontRole, 8);

    // Both colours reach the picture, the second to the right of the first.
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    caption.paint(&painter, image.rect());
    painter.end();
    int lastRed = -1;
    int firstBlue = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor color = image.pixelColor(x, y);
            if (color.red() > 200 && color.blue() < 100 && color.green() < 100)
                lastRed = x;
            if (color.blue() > 200 && color.red() < 100 && color.green() < 100 && firstBlue < 0)
                firstBlue = x;
        }
    }
    ASSERT_GE(lastRed, 0);
    ASSERT_GE(firstBlue, 0);
    EXPECT_GT(firstBlue, lastRed);
}

TEST(HtmlDocuments, CacheKeepsAHundredLeastRecentlyUsedOut)
{
    QTextDocument* first = GetCachedHtmlDocument("<b>doc 0</b>");
    EXPECT_EQ(GetCachedHtmlDocument("<b>doc 0</b>"), first);
    EXPECT_EQ(first->textWidth(), 3000.0);
    EXPECT_FALSE(first->isUndoRedoEnabled());
    for (int i = 1; i < 100; ++i)
        GetCachedHtmlDocument(QStringLiteral("<b>doc %1</b>").arg(i));
    QTextDocument* second = GetCachedHtmlDocument("<b>doc 1</b>");
    // Doc 0 is now the least recently used: the 101st text evicts it.
    GetCachedHtmlDocument("<b>doc 100</b>");
    EXPECT_EQ(GetCachedHtmlDocument("<b>doc 1</b>"), second);
    QTextDocument* rebuilt = GetCachedHtmlDocument("<b>doc 0</b>");
    EXPECT_EQ(rebuilt->toPlainText(), "doc 0");
}

TEST(HtmlDocuments, DrawnAtTopLeftOrCentredAndClipped)
{
    const QString html = QStringLiteral("<div style='background:#000000;color:#000000'>XXXX</div>");
    const QSize size = HtmlTextSize(html);
    ASSERT_GT(size.width(), 0);
    ASSERT_GT(size.height(), 0);
    const QRect rect(20, 10, size.width() * 3, size.height() * 3);

    auto paint = [&](int alignment) {
        QImage image(rect.right() + 20, rect.bottom() + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawHtmlText(&painter, rect, QApplication::palette(), alignment, html);
        painter.end();
        QRect dark;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    dark |= QRect(x, y, 1, 1);
            }
        }
        return dark;
    };
    const QRect topLeft = paint(Qt::AlignLeft);
    ASSERT_FALSE(topLeft.isEmpty());
    EXPECT_TRUE(rect.contains(topLeft));
    EXPECT_LE(topLeft.top(), rect.top() + 6) << "the document's own margin only";
    EXPECT_LE(topLeft.left(), rect.left() + 10);

    const QRect centred = paint(Qt::AlignHCenter);
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_GT(centred.top(), rect.top() + size.height() / 2);

    // A rectangle smaller than the text clips it.
    const QRect small(20, 10, 3, 3);
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawHtmlText(&painter, small, QApplication::palette(), Qt::AlignLeft, html);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!small.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }
    }
}

} // namespace
