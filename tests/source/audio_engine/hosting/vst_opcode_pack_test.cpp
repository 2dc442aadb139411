// The hosted plug-in's opcode pack: its six values, their archive keys,
// sizes and reads, copying, and the default preset of a new pack.

#include "tests/source/audio_engine/hosting/test_hosting.h"

#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/system_plugins/vst_opcode_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class VstOpcodePack : public ::testing::Test
{
protected:
    std::unique_ptr<TVstOpcodePack> make(int32_t flags)
    {
        hosting.makeEffect = [flags] {
            auto effect = std::make_shared<TFakeVst2Effect>();
            effect->effectFlags = flags;
            return effect;
        };
        THostedInstanceHolder holder;
        auto pack = std::make_unique<TVstOpcodePack>(HostedDescriptor("vst2.gain"), QStringLiteral("Name"), &holder);
        EXPECT_TRUE(holder) << "an empty holder receives the instance";
        return pack;
    }

    TTestPluginHosting hosting;
};

TEST_F(VstOpcodePack, ValuesHaveTheirKeysTitlesAndKinds)
{
    auto pack = make(kVst2CanReplace);
    struct TCase
    {
        int32_t index;
        const char* key;
        const char* title;
        int32_t kind;
    };
    const TCase cases[] = {
        {0, "Array", "Array", 4},    {1, "NumParam", "NumParam", 2}, {2, nullptr, "", 2},
        {3, "Name", "Name", 3},      {4, "Gui", "Gui State", 4},     {5, "BankCode", "BankCode", 2},
    };
    for (const TCase& c : cases) {
        if (c.key)
            EXPECT_STREQ(pack->parameterKey(c.index), c.key) << c.index;
        else
            EXPECT_EQ(pack->parameterKey(c.index), nullptr) << c.index;
        EXPECT_EQ(pack->parameterTitle(c.index), QString::fromLatin1(c.title)) << c.index;
        TOpcodeParameterInfo info;
        pack->parameterInfo(c.index, info);
        EXPECT_EQ(info.kind, c.kind) << c.index;
    }
    EXPECT_EQ(pack->parameterKey(6), nullptr);
    TOpcodeParameterInfo bank;
    pack->parameterInfo(5, bank);
    EXPECT_EQ(bank.maximum, 10000.0);
    EXPECT_EQ(bank.step, 1.0);
}

TEST_F(VstOpcodePack, AProgramChunkPluginWithoutEditorKeepsItsParametersAsFloats)
{
    auto pack = make(kVst2CanReplace | kVst2ProgramChunks);
    EXPECT_FALSE(pack->usesChunks());
    EXPECT_EQ(pack->header.headerFlags & 1, 0);
    EXPECT_EQ(pack->getValue(1), 2.0);
    int32_t count = 0;
    int32_t width = 0;
    ASSERT_EQ(pack->dataSize(0, count, width), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(pack->name(), QStringLiteral("Fake Gain")) << "the effect's name";

    auto chunked = make(kVst2CanReplace | kVst2ProgramChunks | kVst2HasEditor);
    EXPECT_TRUE(chunked->usesChunks());
    EXPECT_EQ(chunked->getValue(1), 0.0);
    ASSERT_EQ(chunked->dataSize(0, count, width), 1);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(width, 1);
}

TEST_F(VstOpcodePack, ReadsCopyAChunkOnlyWhenItFitsAndFloatsAsFarAsTheyFit)
{
    auto chunked = make(kVst2ProgramChunks | kVst2HasEditor);
    char bytes[16];
    std::memset(bytes, 0x7F, sizeof bytes);
    chunked->getData(0, bytes, 7);
    EXPECT_EQ(bytes[0], 0x7F) << "an 8-byte chunk does not fit into 7";
    chunked->getData(0, bytes, 8);
    EXPECT_EQ(QByteArray(bytes, 8), chunked->chunk());

    auto floats = make(0);
    float values[2] = {-1.0f, -1.0f};
    floats->getData(0, values, 1);
    EXPECT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[1], -1.0f);

    const float written[] = {0.1f, 0.2f, 0.3f};
    floats->setData(0, written, 3);
    EXPECT_EQ(floats->parameterValues(), (QList<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(floats->isChanged(0));
    floats->getData(0, values, 2);
    EXPECT_FALSE(floats->isChanged(0)) << "reading clears the changed mark";
}

TEST_F(VstOpcodePack, ALongNameIsCutToTwentyFourBytesAndATerminatingNul)
{
    auto pack = make(0);
    const QByteArray name = "A name of more than twenty-four bytes";
    pack->setData(3, name.constData(), int32_t(name.size()));
    int32_t count = 0;
    int32_t width = 0;
    ASSERT_EQ(pack->dataSize(3, count, width), 1);
    EXPECT_EQ(count, 25);
    QByteArray read(count, 'x');
    pack->getData(3, read.data(), count);
    EXPECT_EQ(read.left(24), name.left(24));
    EXPECT_EQ(read.at(24), '\0');
    EXPECT_EQ(pack->dataSize(2, count, width), -1) << "value 2 has no data";
}

TEST_F(VstOpcodePack, CopyingKeepsTheKindOfStateAndIgnoresTheSamePack)
{
    auto target = make(kVst2ProgramChunks | kVst2HasEditor);
    auto source = make(kVst2ProgramChunks | kVst2HasEditor);
    source->setChunk("abcd");
    source->setControllerState("gui");
    source->setValue(2, 1.0);
    source->setValue(5, 4.0);
    source->setName(QStringLiteral("Copied"));
    target->assign(source->header);
    EXPECT_EQ(target->chunk(), QByteArray("abcd"));
    EXPECT_EQ(target->controllerState(), QByteArray("gui"));
    EXPECT_EQ(target->monoFromStereo(), 1);
    EXPECT_EQ(target->bankCode(), 4);
    EXPECT_EQ(target->name(), QStringLiteral("Copied"));

    const QByteArray before = target->chunk();
    target->assign(target->header);
    EXPECT_EQ(target->chunk(), before);

    TOpcodePackHeader* clone = target->clone();
    auto* copy = dynamic_cast<TVstOpcodePack*>(clone->pack);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->chunk(), before);
    EXPECT_EQ(copy->instance(), target->instance()) << "a clone shares the instance";
    DestroyOpcodePack(clone);
}

TEST_F(VstOpcodePack, TheDefaultPresetLoadsOnlyForTheOutermostPackUnderItsTag)
{
    make(0);
    EXPECT_EQ(hosting.defaultPresets, 0) << "not without the tag";
    {
        TTaskScope creating(EngineScopeKey<kCreatingPluginWithDefaultPreset_tag>());
        make(0);
        EXPECT_EQ(hosting.defaultPresets, 1);
        hosting.defaultPresetThrows = true;
        auto failed = make(0);
        EXPECT_TRUE(failed->failed());
    }
}

} // namespace
