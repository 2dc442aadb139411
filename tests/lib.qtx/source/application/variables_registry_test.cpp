#include "lib.qtx/source/application/variables_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(VariablesRegistry, TheFileIsSplitIntoFolderNameAndExtension)
{
    AVariablesRegistry registry(QStringLiteral("/music/take.one.wav"));
    EXPECT_EQ(registry.folder(), "\\music");
    EXPECT_EQ(registry.fileName(), "take.one");
    EXPECT_EQ(registry.extension(), "wav");
    EXPECT_TRUE(registry.documentName().isEmpty());
    EXPECT_TRUE(registry.created().isValid());
    EXPECT_EQ(registry.createdSeconds(), registry.created().toSecsSinceEpoch());
    registry.setFile(QStringLiteral("noext"));
    EXPECT_EQ(registry.fileName(), "noext");
    EXPECT_TRUE(registry.extension().isEmpty());
    registry.setDocumentName(QStringLiteral("Doc"));
    registry.setDocumentPath(QStringLiteral("/d"));
    EXPECT_EQ(registry.documentName(), "Doc");
    EXPECT_EQ(registry.documentPath(), "/d");
}

} // namespace
