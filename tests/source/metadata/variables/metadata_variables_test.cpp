#include "source/metadata/variables/metadata_variables.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/save/format_preset_metadata.h"
#include "tests/source/metadata/metadata_chunks.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using MetadataChunks::Info;
using MetadataChunks::InfoOf;

// A stand-in for the registry: replaces each variable's code by its value.
QList<TTextVariable> seenVariables;
bool ExpandFromList(QString& text, const QList<TTextVariable>& variables)
{
    seenVariables = variables;
    const QString before = text;
    for (const TTextVariable& variable : variables)
        text.replace(variable.code, variable.value);
    return text != before;
}

std::optional<QByteArray> templateList;
std::optional<QByteArray> LoadTemplate()
{
    return templateList;
}

class MetaDataVariablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seenVariables.clear();
        templateList.reset();
    }
    void TearDown() override
    {
        MetaDataHooks().expandVariables = nullptr;
        MetaDataHooks().loadCdImportTemplate = nullptr;
    }
};

TEST_F(MetaDataVariablesTest, ReplacingWithoutAnExpansionStepChangesNothing)
{
    const QByteArray list = MakeChunk("b", "bext") + Info({{"INAM", "%Title%"}});
    EXPECT_EQ(ReplaceVariablesInMetaData(list), list);
    EXPECT_EQ(ReplaceVariablesInMetaData({}), QByteArray());

    MetaDataHooks().expandVariables = &ExpandFromList;
    const QByteArray withoutInfo = MakeChunk("b", "bext") + MakeChunk("%Title%", "iXML");
    EXPECT_EQ(ReplaceVariablesInMetaData(withoutInfo, {TTextVariable(0, 0, "%Title%", {}, {}, "X", 0)}), withoutInfo);

    TLogCapture log;
    const QByteArray invalid("LIST\0\0\0\0INFO", 12);
    EXPECT_EQ(ReplaceVariablesInMetaData(invalid), invalid);
    EXPECT_EQ(ReplaceVariablesInMetaData(invalid), invalid);
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("ReplaceVariablesInMetaData (596)")), 1);
}

TEST_F(MetaDataVariablesTest, InfoTextsGoThroughTheExpansionStep)
{
    MetaDataHooks().expandVariables = &ExpandFromList;
    const QByteArray list = MakeChunk("b", "bext") + Info({{"INAM", "%Title% live"}, {"IART", "fixed"}});
    const QByteArray result = ReplaceVariablesInMetaData(list, {TTextVariable(0, 0, "%Title%", {}, {}, "Song", 0)});
    EXPECT_EQ(InfoOf(result), (TInfoMap{{"INAM", "Song live"}, {"IART", "fixed"}}));
    EXPECT_TRUE(result.startsWith(MakeChunk("b", "bext")));
}

TEST_F(MetaDataVariablesTest, CdTextVariables)
{
    const QList<TTextVariable> variables = CdTextVariables({{"title", "T"}, {"album", "A"}});
    const QStringList codes = {"%Title%",   "%Genre%", "%Artist%", "%Performer%", "%SongWriter%", "%Composer%",
                               "%Arranger%", "%Message%", "%Track%", "%Album%", "%ISRC%"};
    ASSERT_EQ(variables.size(), codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(variables[i].code, codes[i]);
        EXPECT_EQ(variables[i].kind, 0);
        EXPECT_TRUE(variables[i].name.isEmpty());
        EXPECT_TRUE(variables[i].category.isEmpty());
    }
    EXPECT_EQ(variables[0].value, u"T");
    EXPECT_EQ(variables[9].value, u"A");
    EXPECT_TRUE(variables[10].value.isEmpty()); // "%ISRC%" defined without ISRC
}

TEST_F(MetaDataVariablesTest, ApplyingCdText)
{
    TFormatPresetMetaData preset;
    preset.chunkList = Info({{"IART", "Kept"}});
    const QByteArray original = preset.chunkList;
    const QMap<QByteArray, QString> track = {{"title", QStringLiteral("Track One")}, {"ISRC", QStringLiteral("X")}};

    ApplyCdTextToMetaData(preset, track); // no template
    EXPECT_EQ(preset.chunkList, original);

    MetaDataHooks().loadCdImportTemplate = &LoadTemplate;
    templateList = Info({{"INAM", "%Title%"}, {"IART", "%Artist%"}, {"ISRC", "%ISRC%"}});
    ApplyCdTextToMetaData(preset, {{"artist", QStringLiteral("A")}}); // no title
    EXPECT_EQ(preset.chunkList, original);

    // Without an expansion step the variables are merged unexpanded.
    ApplyCdTextToMetaData(preset, track);
    EXPECT_EQ(InfoOf(preset.chunkList), (TInfoMap{{"INAM", "%Title%"}, {"IART", "Kept"}, {"ISRC", "%ISRC%"}}));

    preset.chunkList = original;
    MetaDataHooks().expandVariables = &ExpandFromList;
    ApplyCdTextToMetaData(preset, track);
    EXPECT_EQ(InfoOf(preset.chunkList), (TInfoMap{{"INAM", "Track One"}, {"IART", "Kept"}, {"ISRC", "X"}}));
    EXPECT_EQ(seenVariables.size(), 11);
}

} // namespace
