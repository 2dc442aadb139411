#include "source/metadata/display/info_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(InfoFieldsTest, Tables)
{
    const QList<QByteArray> order = InfoFieldOrder();
    ASSERT_EQ(order.size(), 23);
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(InfoFieldIndexMap().value(order[i], -1), i) << order[i].constData();
        EXPECT_FALSE(InfoFieldLabel(order[i]).isEmpty()) << order[i].constData();
        EXPECT_FALSE(InfoFieldDescription(order[i]).isEmpty()) << order[i].constData();
    }
    const struct
    {
        const char* id;
        int index;
        const char* label;
    } cases[] = {{"INAM", 0, "Name"}, {"ITRK", 15, "Track Number"}, {"TRCK", 16, "Track Number"},
                 {"IMED", 22, "Dimension"}, {"ISRC", 21, "Source"}};
    for (const auto& c : cases) {
        EXPECT_EQ(InfoFieldIndexMap().value(c.id), c.index) << c.id;
        EXPECT_EQ(InfoFieldLabel(c.id), QLatin1String(c.label)) << c.id;
    }
    EXPECT_EQ(InfoFieldDescription("IMUS"), u"Composer");
    EXPECT_TRUE(InfoFieldDescription("ISFT").contains(u"$APP_NAME$"));
    EXPECT_TRUE(InfoFieldLabel("XXXX").isEmpty());
    EXPECT_TRUE(InfoFieldDescription("XXXX").isEmpty());
    EXPECT_FALSE(InfoFieldIndexMap().contains("XXXX"));
}

TEST(InfoFieldsTest, VariableCatalogue)
{
    const TVariableNames info = RiffInfoVariableList();
    ASSERT_EQ(info.size(), 23);
    EXPECT_EQ(info.first(), (QPair<QString, QString>{"Riff_Info_INAM", "Name"}));
    EXPECT_EQ(info.last(), (QPair<QString, QString>{"Riff_Info_IMED", "Dimension"}));

    const TVariableNames bwf = BwfVariableList();
    ASSERT_EQ(bwf.size(), 12);
    EXPECT_EQ(bwf[3], (QPair<QString, QString>{"Bwf_UMID", "UMID"}));
    EXPECT_EQ(bwf[2], (QPair<QString, QString>{"Bwf_USID", "Originator Reference (USID)"}));
    EXPECT_EQ(bwf[11].first, u"Bwf_MaxTruePeak");

    const TVariableNames cart = CartVariableList();
    ASSERT_EQ(cart.size(), 16);
    EXPECT_EQ(cart[0].first, u"Cart_Title");
    EXPECT_EQ(cart[15], (QPair<QString, QString>{"Cart_Comment", "Comment"}));
    EXPECT_EQ(ExtraVariableList(), (TVariableNames{{"Extra_MD5", "MD5"}}));
}

} // namespace
