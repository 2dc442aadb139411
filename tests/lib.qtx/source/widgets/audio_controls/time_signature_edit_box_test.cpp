#include "lib.qtx/source/widgets/audio_controls/time_signature_edit_box.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

TEST(TimeSignatureValidator, TypedTextIsAcceptedRewrittenOrRefused)
{
    struct TCase
    {
        const char* input;
        QValidator::State state;
        const char* after;
    };
    const TCase cases[] = {
        {"7 8", QValidator::Acceptable, "7/8"},   {"7;8", QValidator::Acceptable, "7/8"},
        {"7:8", QValidator::Acceptable, "7/8"},   {"7,8", QValidator::Acceptable, "7/8"},
        {"3/4", QValidator::Acceptable, "3/4"},   {"16/16", QValidator::Acceptable, "16/16"},
        {"17/4", QValidator::Invalid, "17/4"},    {"0/4", QValidator::Invalid, "0/4"},
        {"3/1", QValidator::Intermediate, "3/1"}, {"3/3", QValidator::Invalid, "3/3"},
        {"5", QValidator::Intermediate, "5"},     {"", QValidator::Intermediate, ""},
        {"3/4/4", QValidator::Intermediate, "3/4/4"},
    };
    TTimeSignatureValidator validator(nullptr);
    for (const TCase& c : cases) {
        QString text = QString::fromLatin1(c.input);
        int position = int(text.size());
        EXPECT_EQ(validator.validate(text, position), c.state) << c.input;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.input;
        EXPECT_LE(position, text.size()) << c.input;
    }
}

TEST(TimeSignatureValidator, FixupDefaultsAndLimitsBadParts)
{
    struct TCase
    {
        const char* input;
        const char* fixed;
    };
    const TCase cases[] = {
        {"17/4", "16/4"}, {"0/4", "1/4"}, {"3/3", "3/4"}, {"5", "5/4"}, {"", "4/4"},
        {"-2/8", "1/8"},  {"6/8", "6/8"}, {"x/y", "1/4"},
    };
    TTimeSignatureValidator validator(nullptr);
    for (const TCase& c : cases) {
        QString text = QString::fromLatin1(c.input);
        validator.fixup(text);
        EXPECT_EQ(text, QString::fromLatin1(c.fixed)) << c.input;
    }
}

TEST(TimeSignatureEditBox, UserEditsThatParseReachTheSignalAndBadOnesDoNot)
{
    TTimeSignatureEditBox box;
    QSignalSpy spy(&box, &TTimeSignatureEditBox::signalNewSignature);
    QTest::keyClicks(&box, QStringLiteral("6 8"));
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), 6);
    EXPECT_EQ(spy.last().at(1).toInt(), 8);
    EXPECT_EQ(box.text(), QStringLiteral("6/8"));

    spy.clear();
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("5"));
    EXPECT_TRUE(spy.isEmpty()) << "a lone number lacks its note value";

    SetTimeSignatureText(&box, 3, 16);
    EXPECT_EQ(box.text(), QStringLiteral("3/16"));
    EXPECT_TRUE(spy.isEmpty()) << "only user edits are announced";
    const TTimeSignature read = GetTimeSignature(&box);
    EXPECT_EQ(read.beats, 3);
    EXPECT_EQ(read.noteValue, 16);
}

} // namespace
