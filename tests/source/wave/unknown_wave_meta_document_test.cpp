#include "source/wave/unknown_wave_meta_document.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <gtest/gtest.h>

namespace {

TAutoSetting* UnknownWaveGroup()
{
    TFlexList<TAutoSetting>* list = AutoSettingList();
    for (TAutoSetting* group = list ? list->head() : nullptr; group; group = TFlexList<TAutoSetting>::next(group)) {
        if (group->name == "UnknownWaveDoc")
            return group;
    }
    return nullptr;
}

} // namespace

TEST(UnknownWaveMetaDocument, LivesFromSettingsLoadToSaveAndKeepsItsState)
{
    TAutoSetting* group = UnknownWaveGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 6);
    EXPECT_EQ(group->sortKey, 200);
    ASSERT_EQ(UnknownWaveMetaDocument(), nullptr);

    group->load(nullptr);
    TUnknownWaveMetaDocument* type = UnknownWaveMetaDocument();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->key(), QByteArray("UnknownWave"));
    EXPECT_EQ(type->id(), kUnknownWaveTypeBit);
    EXPECT_EQ(type->sortKey(), QByteArray("926"));
    EXPECT_EQ(type->displayName(), QStringLiteral("Unknown Wave File"));
    EXPECT_EQ(type->pluralName(), QStringLiteral("Unknown Wave Files"));
    EXPECT_FALSE(type->testFlag(TMetaDocument::EFlag::RecordInRecentFiles));
    EXPECT_FALSE(type->acceptsFile(QStringLiteral("/music/a.wav"), 1)); // never picked by matching
    type->setLastUsedOpenFilter("kept");

    TArchiveSerializer writer(0, "GlobalObjects");
    group->save(true, &writer);
    EXPECT_EQ(UnknownWaveMetaDocument(), nullptr);

    TArchiveDeserializer reader(0, writer.data(), true, false);
    group->load(&reader);
    ASSERT_NE(UnknownWaveMetaDocument(), nullptr);
    EXPECT_EQ(UnknownWaveMetaDocument()->lastUsedOpenFilter(), QByteArray("kept"));
    group->save(true, nullptr);
    EXPECT_EQ(UnknownWaveMetaDocument(), nullptr);
}
