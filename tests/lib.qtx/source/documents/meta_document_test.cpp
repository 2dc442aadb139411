// The document type descriptor: template paths, acceptance of files, the
// folder history, icons and the settings it stores.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtGui/QPixmap>

namespace {

class MetaDocumentTest : public DocumentsTest
{
protected:
    // The type's settings written and read back into a second type.
    QByteArray settingsOf(TMetaDocument& source)
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
        {
            const TArchiveWriteSection section(writer, "TestDocGroup");
            source.writeSettings(writer);
        }
        return writer.data();
    }
    void readInto(TMetaDocument& target, const QByteArray& bytes)
    {
        TArchiveDeserializer reader(0, bytes, true, false);
        const TArchiveReadSection section(reader, "TestDocGroup");
        target.readSettings(reader);
    }
};

TEST_F(MetaDocumentTest, TemplatePathsUseTheTagOrTheDefaultExtension)
{
    const QString templates = TPath(SettingsFolder().text(), QStringLiteral("Presets"), QStringLiteral("Templates")).text();
    struct TCase
    {
        const char* tag;
        QString variant;
        QString name;
        QString expected;
    } cases[] = {
        {nullptr, {}, QStringLiteral(""), TPath(templates, QStringLiteral("TestDoc"), QStringLiteral("Def.tst")).text()},
        {"tdt", {}, QStringLiteral("Mine"), TPath(templates, QStringLiteral("TestDoc"), QStringLiteral("Mine.tdt")).text()},
        {"tdt", QStringLiteral("Lite"), QStringLiteral("A"),
         TPath(templates, QStringLiteral("TestDoc-Lite"), QStringLiteral("A.tdt")).text()},
        {"tdt", QStringLiteral("_x"), QStringLiteral("A"),
         TPath(templates, QStringLiteral("TestDoc_x"), QStringLiteral("A.tdt")).text()},
    };
    for (const TCase& c : cases) {
        type->setTag(c.tag);
        manager->setTemplateVariant(c.variant);
        EXPECT_EQ(type->templatePath(c.name), c.expected) << c.name.toStdString();
    }
}

TEST_F(MetaDocumentTest, DefaultTemplatePathOnlyForAnExistingFile)
{
    type->setDefaultTemplateName(QStringLiteral("Missing"));
    EXPECT_TRUE(type->defaultTemplatePath().isEmpty());
    type->setDefaultTemplateName(QString());
    EXPECT_TRUE(type->defaultTemplatePath().isEmpty());
}

TEST_F(MetaDocumentTest, AcceptsFilesBySuffix)
{
    EXPECT_TRUE(type->acceptsFile(QStringLiteral("a.tst"), 0));
    EXPECT_TRUE(type->acceptsFile(QStringLiteral("A.TST"), 0));
    EXPECT_FALSE(type->acceptsFile(QStringLiteral("a.wav"), 0));
    EXPECT_FALSE(type->acceptsFile(QStringLiteral("tst"), 0));
    EXPECT_FALSE(type->acceptsAll({}));
    EXPECT_TRUE(type->acceptsAll({QStringLiteral("a.tst"), QStringLiteral("b.tst")}));
    EXPECT_FALSE(type->acceptsAll({QStringLiteral("a.tst"), QStringLiteral("b.wav")}));

    const QString existing = makeFile(QStringLiteral("here.tst"));
    EXPECT_EQ(type->existingOpenablePaths({existing, folder.filePath(QStringLiteral("gone.tst")), makeFile(QStringLiteral("x.wav"))}),
              QStringList{existing});
}

TEST_F(MetaDocumentTest, DroppedFilesPassThroughAcceptedTypesAndExtraSuffixes)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    EXPECT_FALSE(type->acceptsDroppedFiles({QStringLiteral("a.oth")}));
    EXPECT_TRUE(other.acceptsDroppedFiles({QStringLiteral("a.oth")}));
}

TEST_F(MetaDocumentTest, OpenFolderFallsBackToAnExistingParent)
{
    const QString deep = TPath(folder.path(), QStringLiteral("a"), QStringLiteral("b")).text();
    type->setInitialOpenFolder(deep);
    EXPECT_EQ(type->initialOpenFolder(), TPath(folder.path()).text());
    type->updateOpenPathHistory(TPath(folder.path(), QStringLiteral("a")).text());
    EXPECT_EQ(type->initialOpenFolder(), TPath(folder.path(), QStringLiteral("a")).text());
}

TEST_F(MetaDocumentTest, FolderHistoryFollowsItsFlags)
{
    struct TCase
    {
        TMetaDocument::TFlags flags;
        bool opening; // else saving
        bool expectOpen;
        bool expectSave;
    } cases[] = {
        {TMetaDocument::EFlag::KeepLastOpen, true, true, false},
        {TMetaDocument::EFlag::KeepLastOpen | TMetaDocument::EFlag::ChangeSaveWithOpen, true, true, true},
        {{}, true, false, false},
        {TMetaDocument::EFlag::KeepLastSave, false, false, true},
        {TMetaDocument::EFlag::KeepLastSave | TMetaDocument::EFlag::ChangeOpenWithSave, false, true, true},
    };
    const QString chosen = TPath(folder.path()).text();
    for (const TCase& c : cases) {
        TTestMetaDocument fresh("Fresh", 0x20, "900");
        fresh.setFlagsForTest(c.flags);
        if (c.opening)
            fresh.updateOpenPathHistory(chosen);
        else
            fresh.updateSavePathHistory(chosen, false);
        EXPECT_EQ(fresh.lastOpenFolder() == chosen, c.expectOpen) << int(c.flags);
        EXPECT_EQ(fresh.lastSaveFolder() == chosen, c.expectSave) << int(c.flags);
    }
}

TEST_F(MetaDocumentTest, SettingsRoundTrip)
{
    TTestMetaDocument source("Source", 0x20, "900");
    source.setFlag(TMetaDocument::EFlag::ChangeSaveWithOpen);
    source.setFlag(TMetaDocument::EFlag::ChangeOpenWithSave, false);
    source.setFlag(TMetaDocument::EFlag::KeepLastSave);
    source.updateOpenPathHistory(QStringLiteral("\\music\\in"));
    source.updateSavePathHistory(QStringLiteral("\\music\\out"), false);
    source.setLastUsedSaveFilter("tst");
    source.setDefaultTemplateName(QStringLiteral("Mine"));
    source.setFavouriteFolders({QStringLiteral("\\fav\\one"), QStringLiteral("\\fav\\two")});

    TTestMetaDocument target("Target", 0x40, "901");
    readInto(target, settingsOf(source));
    EXPECT_EQ(target.lastOpenFolder(), QStringLiteral("\\music\\in"));
    EXPECT_EQ(target.lastSaveFolder(), QStringLiteral("\\music\\out"));
    EXPECT_TRUE(target.testFlag(TMetaDocument::EFlag::ChangeSaveWithOpen));
    EXPECT_FALSE(target.testFlag(TMetaDocument::EFlag::ChangeOpenWithSave));
    EXPECT_TRUE(target.testFlag(TMetaDocument::EFlag::KeepLastSave));
    EXPECT_EQ(target.lastUsedSaveFilter(), QByteArray("tst"));
    EXPECT_EQ(target.defaultTemplateName(), QStringLiteral("Mine"));
    EXPECT_EQ(target.favouriteFolders(), (QStringList{QStringLiteral("\\fav\\one"), QStringLiteral("\\fav\\two")}));
}

TEST_F(MetaDocumentTest, ResetFlagsIgnoreTheStoredLastFolders)
{
    TTestMetaDocument source("Source", 0x20, "900");
    source.setFlag(TMetaDocument::EFlag::ResetOpen);
    source.updateOpenPathHistory(QStringLiteral("\\elsewhere"));
    TTestMetaDocument target("Target", 0x40, "901");
    readInto(target, settingsOf(source));
    EXPECT_TRUE(target.testFlag(TMetaDocument::EFlag::ResetOpen));
    const QString documents = TPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).text();
    EXPECT_EQ(target.lastOpenFolder(), documents);
}

TEST_F(MetaDocumentTest, FavouritesEqualToTheDefaultsAreNotWritten)
{
    TTestMetaDocument source("Source", 0x20, "900");
    const QByteArray bytes = settingsOf(source);
    TArchiveDeserializer reader(0, bytes, true, false);
    const TArchiveReadSection section(reader, "TestDocGroup");
    EXPECT_FALSE(reader.hasKey("FavoritePaths2"));
}

TEST_F(MetaDocumentTest, OlderTemplateNameIsReadWhenTheNewOneIsMissing)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    {
        const TArchiveWriteSection section(writer, "TestDocGroup");
        writer.writeString(QStringLiteral("Old"), "DefTemplateName2");
        const TArchiveWriteSection favourites(writer, "FavoritePaths2");
        writer.writeInt(0, "cnt");
    }
    TTestMetaDocument target("Target", 0x40, "901");
    readInto(target, writer.data());
    EXPECT_EQ(target.defaultTemplateName(), QStringLiteral("Old"));
    // An empty stored list reads back as the defaults.
    EXPECT_EQ(target.favouriteFolders(), target.defaultFavouriteFolders());
}

TEST_F(MetaDocumentTest, DamagedFavouriteCountStopsAtItsBound)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    {
        const TArchiveWriteSection section(writer, "TestDocGroup");
        const TArchiveWriteSection favourites(writer, "FavoritePaths2");
        writer.writeInt(2000000000, "cnt");
        writer.writeString(QStringLiteral("\\kept"), "itm");
    }
    TTestMetaDocument target("Target", 0x40, "901");
    readInto(target, writer.data());
    EXPECT_EQ(target.favouriteFolders(), QStringList{QStringLiteral("\\kept")});
}

TEST_F(MetaDocumentTest, SettingsOfATypeThatIsNoFileAreNeitherReadNorWritten)
{
    TTestMetaDocument virtualType("Virtual", 0x20, "900");
    virtualType.setFlag(TMetaDocument::EFlag::NotAFile);
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    {
        const TArchiveWriteSection section(writer, "TestDocGroup");
        virtualType.writeSettings(writer);
    }
    TArchiveDeserializer reader(0, writer.data(), true, false);
    const TArchiveReadSection section(reader, "TestDocGroup");
    EXPECT_FALSE(reader.hasKey("InitOpenPath7"));
    EXPECT_FALSE(virtualType.readSettings(reader));
}

TEST_F(MetaDocumentTest, IconsAreRebuiltAfterAColourSchemeChange)
{
    int generation = 1;
    int prepared = 0;
    DocumentUiHooks().colorSchemeGeneration = [&generation] { return generation; };
    DocumentUiHooks().prepareIcon = [&prepared](const QIcon& icon, QObject*, int) {
        ++prepared;
        return icon;
    };
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    type->setIcon(QIcon(pixmap));
    QObject context;
    type->icon(&context);
    type->icon(&context);
    type->icon(nullptr);
    EXPECT_EQ(prepared, 2); // one per context class
    generation = 2;
    type->icon(&context);
    EXPECT_EQ(prepared, 3);
    EXPECT_FALSE(type->iconForDisplay(&context).isNull());
}

TEST_F(MetaDocumentTest, RegistryKeepsTypesSortedAndFindsThem)
{
    TTestMetaDocument early("Early", 0x20, "050");
    TTestMetaDocument late("Late", 0x40, "999");
    late.setTag("lat");
    const QList<TMetaDocument*>& types = manager->metaDocuments();
    ASSERT_GE(types.size(), 3);
    for (qsizetype i = 1; i < types.size(); ++i)
        EXPECT_LE(types[i - 1]->sortKey(), types[i]->sortKey());
    EXPECT_EQ(manager->findMetaDocument("Late"), &late);
    EXPECT_EQ(manager->metaDocumentById(0x20), &early);
    EXPECT_EQ(manager->findMetaDocumentByTag("lat"), &late);
    EXPECT_EQ(manager->findMetaDocumentByTag("none"), nullptr);
}

TEST_F(MetaDocumentTest, UnregisteredTypeLeavesTheRegistry)
{
    {
        TTestMetaDocument passing("Passing", 0x20, "500");
        EXPECT_EQ(manager->findMetaDocument("Passing"), &passing);
    }
    EXPECT_EQ(manager->findMetaDocument("Passing"), nullptr);
    EXPECT_EQ(manager->metaDocumentById(0x20), nullptr);
}

} // namespace
