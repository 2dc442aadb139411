#include "tests/source/audio_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OpcodePack, ANewPackSelectsEveryParameterAndMarksNone)
{
    TTestPack pack(3);
    EXPECT_EQ(pack.selectionMode(), kSelectAll);
    EXPECT_EQ(pack.header.pack, &pack);
    EXPECT_EQ(pack.header.parameterCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(pack.isParameterSelected(i));
        EXPECT_FALSE(pack.isChanged(i));
    }
    EXPECT_FALSE(pack.isParameterSelected(3));
}

TEST(OpcodePack, IndexesOutOfRangeChangeNothing)
{
    TTestPack pack(2);
    for (int32_t index : {-1, 2, 100}) {
        pack.setValue(index, 1.0);
        EXPECT_FALSE(pack.markChanged(index));
        EXPECT_FALSE(pack.clearChanged(index));
        EXPECT_FALSE(pack.isParameterSelected(index));
    }
    EXPECT_FALSE(pack.isChanged(0));
    EXPECT_FALSE(pack.isChanged(1));

    TTestPack none(-1);
    EXPECT_FALSE(none.markChanged(0));
    EXPECT_FALSE(none.isParameterSelected(0));
}

TEST(OpcodePack, ValuesMarkOnWriteAndClearOnRead)
{
    TTestPack pack(2);
    pack.setValue(1, 0.5);
    EXPECT_TRUE(pack.isChanged(1));
    EXPECT_EQ(pack.getValue(1), 0.5);
    EXPECT_FALSE(pack.isChanged(1));
}

struct TSelectionCase
{
    int32_t mode;
    std::vector<bool> selected; // indexes 0..3; parameter 1 changed, parameter 2 not accepted
    std::vector<bool> unflagged;
};

TEST(OpcodePack, SelectionByMode)
{
    const TSelectionCase cases[] = {
        {kSelectAll, {true, true, true, true}, {true, true, true, true}},
        {kSelectAccepted, {true, true, false, true}, {true, true, false, true}},
        {kSelectChanged, {false, true, false, false}, {true, false, true, true}},
        {2, {false, false, true, false}, {false, false, true, false}},
    };
    for (const TSelectionCase& c : cases) {
        TTestPack pack(4);
        pack.skipped = 2;
        pack.markChanged(1);
        pack.setSelectionMode(c.mode);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pack.isParameterSelected(i), c.selected[std::size_t(i)]) << c.mode << " " << i;
            EXPECT_EQ(pack.isParameterSelectedUnflagged(i), c.unflagged[std::size_t(i)]) << c.mode << " " << i;
        }
    }
}

TEST(OpcodePack, AssignMarksEveryParameterOfTheTargetAndClearsTheSource)
{
    TTestPack source(3);
    source.values = {0.1, 0.2, 0.3};
    source.markChanged(0);
    TTestPack target(3);
    target.assign(source.header);
    EXPECT_EQ(target.values, source.values);
    target.setSelectionMode(kSelectChanged);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(target.isParameterSelected(i));
        EXPECT_FALSE(target.isParameterSelectedUnflagged(i));
        EXPECT_FALSE(source.isChanged(i));
    }
}

TEST(OpcodePack, AClonesFlagsAreItsOwnOnceEitherSideWrites)
{
    TTestPack pack(3);
    pack.setDescriptor(TestDescriptor("Pack"));
    pack.header.headerFlags = 1;
    pack.markChanged(0);
    std::unique_ptr<AOpcodePack> clone(pack.clone()->pack);
    EXPECT_EQ(clone->header.pack, clone.get());
    EXPECT_TRUE(SameDescriptor(clone->header.descriptor, pack.header.descriptor));
    EXPECT_EQ(clone->header.headerFlags, 1);
    EXPECT_EQ(clone->selectionMode(), kSelectAll);
    EXPECT_TRUE(clone->isChanged(0));

    pack.markChanged(2);
    clone->clearChanged(0);
    EXPECT_FALSE(clone->isChanged(2));
    EXPECT_TRUE(pack.isChanged(0));
}

TEST(OpcodePack, BaseDataAndValueListsAreEmpty)
{
    TTestPack pack(2);
    int32_t count = 0;
    int32_t width = 0;
    EXPECT_EQ(pack.AOpcodePack::dataSize(0, count, width), -1);
    EXPECT_TRUE(pack.valueList(0, 0).isEmpty());
    EXPECT_FALSE(pack.hasValueList(0));
    EXPECT_TRUE(pack.hasEffect());
    EXPECT_TRUE(pack.dataAsByteArray(0).isEmpty());
}

// A pack whose parameter 0 is text.
class TTextPack final : public AOpcodePack
{
public:
    TTextPack()
        : AOpcodePack(1)
    {
    }
    TOpcodePackHeader* clone() const override { return nullptr; }
    void assign(const TOpcodePackHeader&) override {}
    bool hasParameter(int32_t) const override { return true; }
    QString parameterTitle(int32_t) const override { return {}; }
    const char* parameterKey(int32_t) const override { return nullptr; }
    void parameterInfo(int32_t, TOpcodeParameterInfo& info) const override { info.kind = 3; }
    void setData(int32_t index, const void* bytes, int32_t length) override
    {
        text = QByteArray(static_cast<const char*>(bytes), length);
        AOpcodePack::setData(index, bytes, length);
    }
    void getData(int32_t index, void* destination, int32_t capacity) override
    {
        std::memcpy(destination, text.constData(), std::size_t(std::min<qsizetype>(capacity, text.size())));
        AOpcodePack::getData(index, destination, capacity);
    }
    int32_t dataSize(int32_t, int32_t& count, int32_t& width) const override
    {
        count = int32_t(text.size());
        width = 1;
        return 1;
    }

    QByteArray text;
};

TEST(OpcodePack, DataAsByteArrayReadsThroughDataSizeAndGetData)
{
    TTextPack pack;
    pack.setData(0, "hello", 5);
    EXPECT_TRUE(pack.isChanged(0));
    EXPECT_EQ(pack.dataAsByteArray(0), QByteArray("hello"));
    EXPECT_FALSE(pack.isChanged(0));
}

TEST(OpcodePack, DestroyingThroughAForeignHeaderLeavesItPointingAtNothing)
{
    auto* pack = new TTestPack(1);
    TOpcodePackHeader foreign = pack->header;
    DestroyOpcodePack(&foreign);
    EXPECT_EQ(foreign.pack, nullptr);

    auto* own = new TTestPack(1);
    DestroyOpcodePack(&own->header);
    DestroyOpcodePack(nullptr);
}

} // namespace
