#include "foundation/text/any_string_view.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>
#include <vector>

namespace {

const QString kText = QString::fromUtf16(u"\u00E9t\u00E9 \U0001F3B5");
const QByteArray kUtf8 = kText.toUtf8();

struct TKindCase
{
    const char* name;
    TAnyStringView view;
    int kind;
    bool utf16;
    QString string;
    QByteArray bytes;
};

TEST(AnyStringView, ConvertsEveryKind)
{
    const QString qstring = kText;
    const QByteArray qbytes = kUtf8;
    const std::string stdString = kUtf8.toStdString();
    const std::u16string stdU16 = kText.toStdU16String();
    const char latin1[] = "caf\xE9";
    const std::vector<TKindCase> cases = {
        {"latin1", TAnyStringView(QLatin1StringView(latin1)), 0, false, QString::fromUtf16(u"caf\u00E9"), QByteArray(latin1)},
        {"utf8", TAnyStringView(kUtf8.constData()), 1, false, kText, kUtf8},
        {"utf8 with length", TAnyStringView(std::string_view(kUtf8.constData(), 2)), 1, false, QString::fromUtf16(u"\u00E9"), kUtf8.left(2)},
        {"utf16", TAnyStringView(QStringView(kText).utf16()), 2, true, kText, kUtf8},
        {"utf16 with length", TAnyStringView(QStringView(kText).first(2)), 2, true, kText.left(2), kText.left(2).toUtf8()},
        {"QString object", TAnyStringView(&qstring, qstring.size(), 3), 3, true, kText, kUtf8},
        {"QByteArray object", TAnyStringView(&qbytes, 1, 4), 4, false, kText, kUtf8}, // reads the whole array
        {"std::string", TAnyStringView(stdString), 5, false, kText, kUtf8},
        {"std::u16string", TAnyStringView(stdU16), 6, true, kText, kUtf8},
        {"QByteArray", TAnyStringView(qbytes), 7, false, kText, kUtf8},
        {"QString", TAnyStringView(qstring), 8, true, kText, kUtf8},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view.kind(), c.kind);
        EXPECT_EQ(c.view.isUtf16(), c.utf16);
        EXPECT_EQ(c.view.toString(), c.string);
        EXPECT_EQ(c.view.toByteArray(), c.bytes);
        EXPECT_EQ(c.view.toU16String(), c.string.toStdU16String());
        if (c.utf16) {
            EXPECT_EQ(c.view.qstring_view(), c.string);
        }
    }
}

TEST(AnyStringView, LengthAndKindShareOneWord)
{
    const QString text(300, u'x');
    const TAnyStringView view(text);
    EXPECT_EQ(view.size(), 300);
    EXPECT_EQ(view.kind(), TAnyStringView::KindQString);
    EXPECT_EQ(view.data(), &text);
    EXPECT_EQ(sizeof(TAnyStringView), 2 * sizeof(void*));
}

TEST(AnyStringView, EmptyArguments)
{
    const QString empty;
    const std::vector<TAnyStringView> views = {
        TAnyStringView(), TAnyStringView(empty), TAnyStringView(QByteArray()), TAnyStringView(static_cast<const char*>(nullptr)),
        TAnyStringView(QLatin1StringView("")), TAnyStringView(u""),
    };
    TLogCapture log;
    for (const TAnyStringView& view : views) {
        EXPECT_TRUE(view.isEmpty());
        EXPECT_TRUE(view.isUtf16()); // any empty argument
        EXPECT_TRUE(view.qstring_view().isEmpty());
        EXPECT_TRUE(view.toString().isEmpty());
        EXPECT_TRUE(view.toByteArray().isEmpty());
    }
    EXPECT_EQ(TAnyStringView().kind(), TAnyStringView::KindUtf8);
    EXPECT_EQ(TAnyStringView().data(), nullptr);
    EXPECT_TRUE(log.take().empty()) << "empty arguments never warn";
}

TEST(AnyStringView, Latin1ByteStaysOneByteAndDecodesAsLatin1)
{
    const char text[] = "\xE9";
    const TAnyStringView view(QLatin1StringView(text, 1));
    EXPECT_EQ(view.toByteArray(), QByteArray("\xE9"));
    EXPECT_EQ(view.toString(), QString(QChar(0x00E9)));
}

TEST(AnyStringView, KindsAboveEightConvertToNothing)
{
    const char text[] = "abc";
    const TAnyStringView view(text, 3, 9);
    EXPECT_FALSE(view.isEmpty());
    EXPECT_FALSE(view.isUtf16());
    EXPECT_TRUE(view.toString().isEmpty());
    EXPECT_TRUE(view.toByteArray().isEmpty());
    EXPECT_TRUE(view.toU16String().empty());
}

// Each test runs in its own process under CTest, where the first view of
// 8-bit text warns; run together, an earlier test may have warned already.
TEST(AnyStringView, ViewOf8BitTextWarnsOncePerProcess)
{
    TLogCapture log;
    const TAnyStringView view("abc");
    EXPECT_TRUE(view.qstring_view().isEmpty());
    std::vector<TCapturedMessage> messages = log.take();
    ASSERT_LE(messages.size(), 1u);
    if (!messages.empty()) {
        EXPECT_EQ(messages[0].type, QtWarningMsg);
        EXPECT_EQ(messages[0].category, QByteArray("Log.NoGoZone"));
        EXPECT_EQ(messages[0].text, QStringLiteral("qstring_view (212)"));
    }
    EXPECT_TRUE(view.qstring_view().isEmpty());
    EXPECT_TRUE(TAnyStringView(QByteArray("x")).qstring_view().isEmpty());
    EXPECT_TRUE(log.take().empty());
}

TEST(Utf16Arg, ViewsUtf16WithoutCopyAndConvertsOthersOnce)
{
    const QString text = QStringLiteral("take.wav");
    TUtf16Arg direct{TAnyStringView(text)};
    EXPECT_EQ(direct.view().utf16(), QStringView(text).utf16());

    const QByteArray bytes = kUtf8;
    TUtf16Arg converted{TAnyStringView(bytes)};
    const QStringView first = converted.view();
    EXPECT_EQ(first, kText);
    EXPECT_EQ(converted.view().utf16(), first.utf16()) << "converted once, then cached";
}

} // namespace
