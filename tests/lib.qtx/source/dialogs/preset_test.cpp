#include "lib.qtx/source/dialogs/preset.h"

#include "foundation/folders/preset_listing_cache.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace {

// A user folder below a temporary root, a project folder beside it, and the
// factory presets of the test program's resources (":/Presets/Test Presets":
// "defFactory.dat" with gain 1, "Skip Selection.dat" with 7, "Sub/Deep.dat"
// with 8).
class PresetFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ClearPresetListings();
        DialogUiHooks().projectPresetFolder = [this] { return m_projectEnabled ? projectFolder() : QString(); };
        DialogUiHooks().projectContainsPath = [this](const QString& path) {
            return m_projectEnabled && TPath::isSameOrInside(path, projectFolder());
        };
        SetPresetSavePathAsker([this](QWidget*, const QString& globalRoot, const QString&, TPresetSaveContext&,
                                      const QString& defaultName, const QByteArray&) {
            askedNames.append(defaultName);
            TPresetSavePathAnswer answer;
            if (!chosenName.isEmpty()) {
                answer.path = TPath(globalRoot, chosenName).text();
                answer.domain = 0;
            }
            return answer;
        });
    }

    void TearDown() override
    {
        DialogUiHooks() = TDialogUiHooks();
        SetPresetSavePathAsker({});
        ClearPresetListings();
    }

    QString projectFolder() const { return m_root.path() + QStringLiteral("/Project"); }
    QString globalFolder() const { return m_root.path() + QStringLiteral("/Presets/Test Presets"); }
    QString global(const QString& name) const { return globalFolder() + u'/' + name; }
    QString project(const QString& name) const
    {
        return projectFolder() + QStringLiteral("/Presets/Test Presets/") + name;
    }
    TTestPreset preset(int gain = 0, const QString& label = {}) const
    {
        TTestPreset result(m_root.path());
        result.gain = gain;
        result.label = label;
        return result;
    }
    // The bytes a save writes, without touching a file.
    static QByteArray SavedBytes(TTestPreset& preset)
    {
        QByteArray bytes;
        EXPECT_TRUE(preset.ap_save(nullptr, QString(), kLoadByUser, false, &bytes));
        return bytes;
    }
    void savePreset(int gain, const QString& path)
    {
        TTestPreset values = preset(gain, QStringLiteral("saved"));
        ASSERT_TRUE(values.ap_save(nullptr, path, kLoadByUser, true, nullptr)) << path.toStdString();
    }

    QTemporaryDir m_root;
    bool m_projectEnabled = false;
    QStringList askedNames;
    QString chosenName;
};

TEST(PresetIdentity, FoldersAndExtensionDefaults)
{
    TTestPreset values;
    EXPECT_EQ(values.classFolder(0), QStringLiteral("Presets\\Test Presets"));
    EXPECT_EQ(values.classFolder(1), values.classFolder(0));
    EXPECT_EQ(values.extension(), QByteArray("dat"));
    EXPECT_FALSE(values.setExtension(QString()));
    EXPECT_TRUE(values.setExtension(QStringLiteral("wlp")));
    EXPECT_TRUE(values.setExtension(QString()));
    EXPECT_EQ(values.extension(), QByteArray("dat"));

    values.setFilePath(QStringLiteral("/x/y.dat"));
    values.setIdentity("TestPreset", "Presets/Test Presets", {}, {});
    EXPECT_EQ(values.filePath(), QStringLiteral("\\x\\y.dat"));
    values.setIdentity("TestPreset", "Presets/Other", {}, {});
    EXPECT_TRUE(values.filePath().isEmpty());
}

TEST(PresetIdentity, WithoutSettingsFolderThereIsNoRoot)
{
    const TTestPreset values;
    EXPECT_TRUE(values.presetRoot(0).isEmpty());
    EXPECT_TRUE(values.presetRoot(1).isEmpty());
    EXPECT_TRUE(values.lastStatePath(QString()).isEmpty());
    EXPECT_TRUE(values.makePresetPath(QStringLiteral("Loud")).isEmpty());
    EXPECT_TRUE(values.listPresets(0).first.isEmpty());
}

TEST_F(PresetFilesTest, SpecialFilesAndNames)
{
    const TTestPreset values = preset();
    EXPECT_EQ(TPath(values.presetRoot(0)).toSystemPath(), globalFolder());
    EXPECT_EQ(TPath(values.defaultPresetPath()).toSystemPath(), global(QStringLiteral(".__Default__")));
    EXPECT_EQ(TPath(values.lastStatePath(QString())).toSystemPath(), global(QStringLiteral("__last")));
    EXPECT_EQ(TPath(values.lastStatePath(QStringLiteral("Rec"))).toSystemPath(), global(QStringLiteral("__lastRec")));
    EXPECT_EQ(TPath(values.tempStorePath(4)).toSystemPath(), global(QStringLiteral("__temp__4")));
    EXPECT_EQ(values.factoryRoot(), QStringLiteral(":\\"));
    EXPECT_EQ(TPath(values.factoryDefaultPath()).toSystemPath(), QStringLiteral(":/Presets/Test Presets/defFactory.dat"));

    const struct
    {
        const char* name;
        QString expected;
    } cases[] = {
        {"Loud", global(QStringLiteral("Loud.dat"))},
        {"Loud.dat", global(QStringLiteral("Loud.dat"))},
        {"take.mp3", global(QStringLiteral("take.mp3.dat"))},
        {"Sub/Soft", global(QStringLiteral("Sub/Soft.dat"))},
        {"%factory%/Skip Selection", QStringLiteral(":/Presets/Test Presets/Skip Selection.dat")},
        {"  %factory%\\Sub/Deep", QStringLiteral(":/Presets/Test Presets/Sub/Deep.dat")},
        {"%factory%x", global(QStringLiteral("%factory%x.dat"))},
        {"%factory%_x", global(QStringLiteral("%factory%_x.dat"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values.makePresetPath(QString::fromUtf8(c.name)).toSystemPath(), c.expected) << c.name;
}

TEST_F(PresetFilesTest, ProjectPresetWinsOverAGlobalOneOfTheSameName)
{
    m_projectEnabled = true;
    savePreset(1, global(QStringLiteral("Both.dat")));
    savePreset(2, project(QStringLiteral("Both.dat")));
    savePreset(3, global(QStringLiteral("GlobalOnly.dat")));
    const TTestPreset values = preset();
    EXPECT_EQ(values.makePresetPath(QStringLiteral("Both")).toSystemPath(), project(QStringLiteral("Both.dat")));
    EXPECT_EQ(values.makePresetPath(QStringLiteral("GlobalOnly")).toSystemPath(), global(QStringLiteral("GlobalOnly.dat")));
    EXPECT_EQ(PresetDomainOfPath(project(QStringLiteral("Both.dat"))), 1);
    EXPECT_EQ(PresetDomainOfPath(global(QStringLiteral("Both.dat"))), 0);
}

// The round trips of the issue: saved, renamed, loaded as default and as
// last state, every time the same bytes.
TEST_F(PresetFilesTest, SaveRenameDefaultAndLastStateRoundTripByteForByte)
{
    TTestPreset source = preset(5, QStringLiteral("loud"));
    const QString file = global(QStringLiteral("Loud.dat"));
    ASSERT_TRUE(source.ap_save(nullptr, file, kLoadByUser, true, nullptr));
    const QByteArray saved = ReadBytes(file);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(source.ap_title(), QStringLiteral("Loud"));
    EXPECT_FALSE(source.ap_isModified(nullptr));

    TTestPreset loaded = preset();
    ASSERT_TRUE(loaded.ap_load(file, true, kLoadByUser, true));
    EXPECT_EQ(loaded.gain, 5);
    EXPECT_EQ(SavedBytes(loaded), saved);

    // Renamed in the file manager: the old "ofn" no longer resolves, the
    // load takes the new name, and saving there gives back stable bytes.
    const QString renamed = global(QStringLiteral("Louder.dat"));
    ASSERT_TRUE(QFile::rename(file, renamed));
    TTestPreset afterRename = preset();
    ASSERT_TRUE(afterRename.ap_load(renamed, true, kLoadByUser, true));
    EXPECT_EQ(afterRename.ap_title(), QStringLiteral("Louder"));
    ASSERT_TRUE(afterRename.ap_save(nullptr, renamed, kLoadByUser, true, nullptr));
    const QByteArray resaved = ReadBytes(renamed);
    TTestPreset again = preset();
    ASSERT_TRUE(again.ap_load(renamed, true, kLoadByUser, true));
    EXPECT_EQ(SavedBytes(again), resaved);

    // As the user default: never the current file.
    ASSERT_TRUE(again.saveAsDefault(nullptr));
    EXPECT_TRUE(again.filePath().isEmpty());
    EXPECT_TRUE(again.hasDefaultPreset());
    const QByteArray defaultBytes = ReadBytes(TPath(again.defaultPresetPath()).toSystemPath());
    TTestPreset fromDefault = preset();
    ASSERT_TRUE(fromDefault.loadDefaultPreset());
    EXPECT_EQ(fromDefault.gain, 5);
    ASSERT_TRUE(fromDefault.saveAsDefault(nullptr));
    EXPECT_EQ(ReadBytes(TPath(fromDefault.defaultPresetPath()).toSystemPath()), defaultBytes);
    fromDefault.deleteDefaultPreset();
    EXPECT_FALSE(fromDefault.hasDefaultPreset());

    // As the last state: the file it belonged to comes back with it.
    TTestPreset attached = preset();
    ASSERT_TRUE(attached.ap_load(renamed, true, kLoadByUser, true));
    ASSERT_TRUE(attached.saveLastState(nullptr, QString()));
    const QByteArray lastBytes = ReadBytes(TPath(attached.lastStatePath(QString())).toSystemPath());
    TTestPreset fromLast = preset();
    ASSERT_TRUE(fromLast.loadLastState(false, QString()));
    EXPECT_TRUE(fromLast.isLastStateLoaded());
    EXPECT_EQ(fromLast.gain, 5);
    EXPECT_EQ(TPath(fromLast.filePath()).toSystemPath(), renamed);
    ASSERT_TRUE(fromLast.saveLastState(nullptr, QString()));
    EXPECT_EQ(ReadBytes(TPath(fromLast.lastStatePath(QString())).toSystemPath()), lastBytes);

    // Loaded once per object unless forced.
    fromLast.gain = 99;
    EXPECT_TRUE(fromLast.loadLastState(false, QString()));
    EXPECT_EQ(fromLast.gain, 99);
    EXPECT_TRUE(fromLast.loadLastState(true, QString()));
    EXPECT_EQ(fromLast.gain, 5);
}

TEST_F(PresetFilesTest, MissingLastStateFallsBackToTheFactoryDefaultWithoutSuffixOnly)
{
    TTestPreset values = preset();
    EXPECT_TRUE(values.loadLastState(false, QString()));
    EXPECT_EQ(values.gain, 1);
    TTestPreset withSuffix = preset();
    EXPECT_FALSE(withSuffix.loadLastState(false, QStringLiteral("Rec")));
    EXPECT_EQ(withSuffix.gain, 0);
    TTestPreset factory = preset();
    EXPECT_TRUE(factory.loadFactoryDefault());
    EXPECT_EQ(factory.label, QStringLiteral("factory default"));
}

// Hostile "ofn": a preset file that names a file outside the class's
// folders must not attach the preset to it, so Save never writes there.
TEST_F(PresetFilesTest, StoredPathOutsideThePresetFoldersIsIgnored)
{
    const QString outside = m_root.path() + QStringLiteral("/outside.txt");
    WriteBytes(outside, "precious");
    const QString otherClass = m_root.path() + QStringLiteral("/Presets/Other/x.dat");
    WriteBytes(otherClass, "other class");

    for (const QString& ofn : {QStringLiteral("../../outside.txt"), TPath(outside).text(), QStringLiteral("../Other/x.dat"),
                               QStringLiteral("../../../../../../../../etc/passwd")}) {
        SCOPED_TRACE(ofn.toStdString());
        TArchiveSerializer writer(0, "TestPreset");
        {
            const TArchiveWriteSection section(writer, TArchiveKey("pre"));
            {
                const TArchiveWriteSection common(writer, TArchiveKey("bas"));
                writer.writeString(ofn, TArchiveKey("ofn"));
                writer.writeString(QStringLiteral("Trap"), TArchiveKey("Tit"));
            }
            writer.writeInt(3, TArchiveKey("gai"));
        }
        WriteBytes(global(QStringLiteral("__last")), writer.data());

        TTestPreset values = preset();
        ASSERT_TRUE(values.loadLastState(true, QString()));
        EXPECT_EQ(values.gain, 3);
        EXPECT_TRUE(values.filePath().isEmpty());

        chosenName.clear();
        TPresetSaveContext context;
        EXPECT_FALSE(values.saveOrSaveAs(nullptr, context, QString()));
        EXPECT_EQ(ReadBytes(outside), QByteArray("precious"));
        EXPECT_EQ(ReadBytes(otherClass), QByteArray("other class"));
    }
}

TEST_F(PresetFilesTest, SaveOfAFileOutsideItsRootGoesThroughSaveAs)
{
    const QString outside = m_root.path() + QStringLiteral("/outside.dat");
    WriteBytes(outside, "precious");
    TTestPreset values = preset(4);
    values.setFilePath(outside);
    chosenName = QStringLiteral("Chosen.dat");
    TPresetSaveContext context;
    ASSERT_TRUE(values.saveOrSaveAs(nullptr, context, QStringLiteral("Proposed")));
    EXPECT_EQ(askedNames, QStringList{QStringLiteral("Proposed")});
    EXPECT_EQ(ReadBytes(outside), QByteArray("precious"));
    EXPECT_EQ(TPath(values.filePath()).toSystemPath(), global(QStringLiteral("Chosen.dat")));
    EXPECT_EQ(TPath(context.startFolder).toSystemPath(), globalFolder());

    // Inside its root, Save writes the file without asking.
    values.gain = 6;
    askedNames.clear();
    ASSERT_TRUE(values.saveOrSaveAs(nullptr, context, QString()));
    EXPECT_TRUE(askedNames.isEmpty());
    TTestPreset reread = preset();
    ASSERT_TRUE(reread.ap_load(values.filePath(), true, kLoadByUser, true));
    EXPECT_EQ(reread.gain, 6);

    // A factory preset is never overwritten either.
    TTestPreset factory = preset();
    ASSERT_TRUE(factory.ap_load(QStringLiteral(":/Presets/Test Presets/Skip Selection.dat"), true, kLoadByUser, true));
    EXPECT_TRUE(factory.isFactoryFile());
    chosenName.clear();
    EXPECT_FALSE(factory.saveOrSaveAs(nullptr, context, QString()));
    EXPECT_EQ(askedNames.size(), 1);
}

TEST_F(PresetFilesTest, ProposedNameIsCleanedAndTheDefaultTitleDropped)
{
    TTestPreset values = preset();
    TPresetSaveContext context;
    for (const QString& proposed : {values.ap_defaultTitle(), QStringLiteral(" *Loud* "), QStringLiteral("a:b")})
        values.saveAs(nullptr, context, proposed);
    ASSERT_EQ(askedNames.size(), 3);
    EXPECT_TRUE(askedNames[0].isEmpty());
    EXPECT_EQ(askedNames[1], QStringLiteral("Loud"));
    EXPECT_FALSE(askedNames[2].contains(u':'));
}

TEST_F(PresetFilesTest, SaveTargetOutsideTheRootIsRefusedWithAMessage)
{
    // A sibling folder whose name only begins with the root's name.
    SetPresetSavePathAsker([this](QWidget*, const QString&, const QString&, TPresetSaveContext&, const QString&,
                                  const QByteArray&) {
        return TPresetSavePathAnswer{globalFolder() + QStringLiteral("2/Sneaky.dat"), 0};
    });
    TTestPreset values = preset();
    TPresetSaveContext context;
    TModalAnswerer answer(RejectModal);
    EXPECT_FALSE(values.saveAs(nullptr, context, QStringLiteral("Sneaky")));
    EXPECT_TRUE(answer.shown);
    EXPECT_FALSE(QFile::exists(globalFolder() + QStringLiteral("2/Sneaky.dat")));

    EXPECT_TRUE(CheckValidPresetPath(values.presetRoot(0), global(QStringLiteral("Sub/Deeper/Ok.dat"))));
    EXPECT_FALSE(CheckValidPresetPath(values.presetRoot(0), QString()));
}

TEST_F(PresetFilesTest, ConfirmedOverwriteAsksFirst)
{
    savePreset(1, global(QStringLiteral("Taken.dat")));
    int asked = 0;
    DialogUiHooks().askOverwriteFile = [&asked](const QString&, QWidget*) {
        ++asked;
        return false;
    };
    TTestPreset values = preset(2);
    chosenName = QStringLiteral("Taken.dat");
    TPresetSaveContext context;
    context.confirmOverwrite = true;
    EXPECT_FALSE(values.saveAs(nullptr, context, QString()));
    EXPECT_EQ(asked, 1);
    TTestPreset reread = preset();
    ASSERT_TRUE(reread.ap_load(global(QStringLiteral("Taken.dat")), true, kLoadByUser, true));
    EXPECT_EQ(reread.gain, 1);
}

TEST_F(PresetFilesTest, LoadsThatMustNotChangeTheFile)
{
    savePreset(2, global(QStringLiteral("Mine.dat")));
    TArchiveSerializer writer(0, "AudioRange");
    {
        const TArchiveWriteSection section(writer, TArchiveKey("pre"));
        writer.writeInt(9, TArchiveKey("gai"));
    }
    WriteBytes(global(QStringLiteral("Foreign.dat")), writer.data());

    TTestPreset values = preset();
    ASSERT_TRUE(values.ap_load(global(QStringLiteral("Mine.dat")), true, kLoadByUser, true));
    const QString before = values.filePath();
    EXPECT_FALSE(values.ap_load(global(QStringLiteral("Foreign.dat")), true, kLoadLastState, true));
    EXPECT_EQ(values.filePath(), before);
    EXPECT_EQ(values.ap_title(), QStringLiteral("Mine"));
    EXPECT_EQ(values.gain, 2);

    TTestPreset probe = preset();
    EXPECT_TRUE(probe.ap_load(global(QStringLiteral("Mine.dat")), true, kLoadProbe, true));
    EXPECT_TRUE(probe.filePath().isEmpty());
}

TEST_F(PresetFilesTest, ModifiedStateAndDisplayTitle)
{
    TTestPreset values = preset(1);
    EXPECT_FALSE(values.ap_isModified(nullptr));
    ASSERT_TRUE(values.ap_save(nullptr, global(QStringLiteral("Base.dat")), kLoadByUser, true, nullptr));
    EXPECT_FALSE(values.ap_isModified(nullptr));
    EXPECT_EQ(values.ap_displayTitle(true), QStringLiteral("Base"));
    values.gain = 2;
    int state = -1;
    EXPECT_TRUE(values.ap_isModified(&state));
    EXPECT_EQ(state, 1);
    EXPECT_EQ(values.ap_displayTitle(true), QStringLiteral("Base *"));
    EXPECT_EQ(values.ap_displayTitle(false), QStringLiteral("Base"));

    // Drifted away: the preset no longer stands for the file.
    values.driftResult = 2;
    EXPECT_EQ(values.ap_displayTitle(true), QStringLiteral("Base *"));
    EXPECT_TRUE(values.filePath().isEmpty());
    EXPECT_FALSE(values.ap_isModified(nullptr));

    // The reference copy is made from the file on demand.
    TTestPreset fresh = preset(1);
    fresh.setFilePath(global(QStringLiteral("Base.dat")));
    EXPECT_FALSE(fresh.ap_isModified(nullptr));
    fresh.gain = 3;
    EXPECT_TRUE(fresh.ap_isModified(nullptr));
    fresh.forgetFile();
    EXPECT_FALSE(fresh.ap_isModified(nullptr));
}

TEST_F(PresetFilesTest, MatchingPresetPrefersProjectThenGlobalThenFactoryAndSkipsSpecialFiles)
{
    m_projectEnabled = true;
    savePreset(7, global(QStringLiteral("__hidden.dat")));
    TTestPreset values = preset(7, QStringLiteral("factory"));
    QString path;
    EXPECT_EQ(values.findMatchingPreset(&path), QStringLiteral("Skip Selection"));
    EXPECT_EQ(TPath(path).toSystemPath(), QStringLiteral(":/Presets/Test Presets/Skip Selection.dat"));

    TTestPreset global7 = preset(7, QStringLiteral("factory"));
    ASSERT_TRUE(global7.ap_save(nullptr, global(QStringLiteral("Global Seven.dat")), kLoadByUser, true, nullptr));
    EXPECT_EQ(values.findMatchingPreset(&path), QStringLiteral("Global Seven"));

    TTestPreset project7 = preset(7, QStringLiteral("factory"));
    ASSERT_TRUE(project7.ap_save(nullptr, project(QStringLiteral("Project Seven.dat")), kLoadByUser, true, nullptr));
    EXPECT_EQ(values.findMatchingPreset(&path), QStringLiteral("Project Seven"));
    EXPECT_EQ(TPath(path).toSystemPath(), project(QStringLiteral("Project Seven.dat")));

    // No stored preset: the default title for default values, else none.
    TTestPreset defaults = preset();
    EXPECT_EQ(defaults.findMatchingPreset(&path), defaults.ap_defaultTitle());
    EXPECT_TRUE(path.isEmpty());
    TTestPreset unmatched = preset(123);
    EXPECT_TRUE(unmatched.findMatchingPreset(&path).isEmpty());

    // Matching through the title adopts the stored file.
    unmatched.gain = 7;
    unmatched.label = QStringLiteral("factory");
    unmatched.updateTitle(true);
    EXPECT_EQ(unmatched.ap_title(), QStringLiteral("Project Seven"));
    EXPECT_EQ(TPath(unmatched.filePath()).toSystemPath(), project(QStringLiteral("Project Seven.dat")));
    EXPECT_EQ(unmatched.titles.back(), QStringLiteral("Project Seven"));
}

TEST_F(PresetFilesTest, ListsLeaveOutTheSpecialFiles)
{
    for (const char* name : {"Alpha.dat", "Sub/Beta.dat", "__last", "__lastRec.dat", "__last.dat", "__temp__2",
                             "__TEMP__.dat", ".__Default__", "DEFFACTORY.dat", "other.txt"})
        savePreset(1, global(QString::fromLatin1(name)));
    const TTestPreset values = preset();
    const TPresetList list = values.listPresets(0);
    EXPECT_EQ(list.first, QStringList({QStringLiteral("Alpha.dat"), QStringLiteral("Sub\\Beta.dat")}));
    ASSERT_EQ(list.second.size(), 2);
    EXPECT_EQ(TPath(list.second[1]).toSystemPath(), global(QStringLiteral("Sub/Beta.dat")));

    // Listed from the cache until a save marks the folder stale.
    WriteBytes(global(QStringLiteral("Gamma.dat")), "x");
    EXPECT_EQ(values.listPresets(0).first.size(), 2);
    savePreset(1, global(QStringLiteral("Delta.dat")));
    EXPECT_EQ(values.listPresets(0).first.size(), 4);
}

TEST_F(PresetFilesTest, MenuIdsNumberProjectThenGlobalThenFactory)
{
    m_projectEnabled = true;
    for (const char* name : {"P1.dat", "P2.dat", "Sub/P3.dat"})
        savePreset(1, project(QString::fromLatin1(name)));
    for (const char* name : {"G1.dat", "G2.dat", "G3.dat", "Sub/G4.dat"})
        savePreset(2, global(QString::fromLatin1(name)));
    TTestPreset values = preset();
    std::unique_ptr<QMenu> menu(values.buildPresetMenu(nullptr, 0));

    QMap<int, QString> entries; // id -> text
    std::function<void(const QMenu*)> walk = [&](const QMenu* m) {
        for (const QAction* action : m->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (action->property("_cm_MenuItemId").isValid())
                entries.insert(action->property("_cm_MenuItemId").toInt(), action->text());
        }
    };
    walk(menu.get());
    const QList<int> ids = entries.keys();
    EXPECT_EQ(ids, QList<int>({0, 1, 2, 3, 4, 5, 6, 100000, 100001}));
    EXPECT_EQ(entries.value(3), QStringLiteral("G1"));
    EXPECT_EQ(entries.value(6), QStringLiteral("G4"));
    EXPECT_EQ(entries.value(100000), QStringLiteral("Skip Selection"));
    EXPECT_EQ(entries.value(100001), QStringLiteral("Deep"));

    const TPresetList user = FillPresetMenu(values, nullptr, 0, false);
    TPresetList userList = values.listPresets(1);
    userList.first += values.listPresets(0).first;
    userList.second += values.listPresets(0).second;
    ETypePreset type = kPresetNew;
    EXPECT_EQ(TPath(values.presetPathOfMenuId(userList, {}, 3, &type)).toSystemPath(), global(QStringLiteral("G1.dat")));
    EXPECT_EQ(type, kPresetFile);
    const TPresetList factory{{QStringLiteral("Skip Selection.dat")}, {}};
    EXPECT_EQ(TPath(values.presetPathOfMenuId(userList, factory, 100000, &type)).toSystemPath(),
              QStringLiteral(":/Presets/Test Presets/Skip Selection.dat"));
    EXPECT_EQ(type, kPresetFactory);
    EXPECT_TRUE(values.presetPathOfMenuId(userList, factory, 100001, &type).isEmpty());
    EXPECT_TRUE(values.presetPathOfMenuId(userList, factory, 200000, &type).isEmpty());
    EXPECT_TRUE(values.presetPathOfMenuId(userList, factory, -1, &type).isEmpty());
}

TEST_F(PresetFilesTest, EmptyMenuSaysSo)
{
    TTestPreset values(m_root.path() + QStringLiteral("/elsewhere"));
    values.setIdentity("TestPreset", "Presets/No Factory", {}, {});
    std::unique_ptr<QMenu> menu(values.buildPresetMenu(nullptr, 0));
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.back()->text(), QStringLiteral("No preset"));
    EXPECT_FALSE(actions.back()->isEnabled());
}

TEST_F(PresetFilesTest, TemporaryStores)
{
    TTestPreset values = preset(3);
    QMenu menu;
    values.addTempStoreMenus(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    QMenu* store = menu.actions()[0]->menu();
    QMenu* restore = menu.actions()[1]->menu();
    ASSERT_EQ(store->actions().size(), 5);
    for (QAction* entry : restore->actions())
        EXPECT_FALSE(entry->isEnabled());
    store->actions()[2]->trigger();
    EXPECT_TRUE(QFile::exists(TPath(values.tempStorePath(2)).toSystemPath()));
    EXPECT_TRUE(values.filePath().isEmpty());

    QMenu again;
    values.addTempStoreMenus(&again);
    QMenu* restoreAgain = again.actions()[1]->menu();
    EXPECT_TRUE(restoreAgain->actions()[2]->isEnabled());
    EXPECT_EQ(restoreAgain->actions()[2]->property("_cm_RestoreTemp").toInt(), 2);
    EXPECT_EQ(restoreAgain->actions()[2]->text(), QStringLiteral("#3"));
}

TEST_F(PresetFilesTest, LoadByNameKeepsTheTargetAndQuickPresetsFallBackToFactory)
{
    savePreset(4, global(QStringLiteral("Named.dat")));
    TTestPreset values = preset();
    ASSERT_TRUE(values.loadByName(QStringLiteral("Named"), kLoadByUser, true));
    EXPECT_EQ(values.gain, 4);
    EXPECT_EQ(TPath(values.filePath()).toSystemPath(), global(QStringLiteral("Named.dat")));
    EXPECT_TRUE(values.loadByFileName(QStringLiteral("%factory%/Sub/Deep"), kLoadByUser, true));
    EXPECT_EQ(values.gain, 8);
    EXPECT_EQ(values.relativeName(), QStringLiteral("%factory%/Sub/Deep.dat"));

    TTestPreset quick = preset();
    ASSERT_TRUE(quick.applyQuickPreset(nullptr, QStringLiteral("Skip Selection")));
    EXPECT_EQ(quick.gain, 7);
    EXPECT_TRUE(QFile::exists(TPath(quick.lastStatePath(QString())).toSystemPath()));
    ASSERT_TRUE(quick.applyQuickPreset(nullptr, QStringLiteral("Named")));
    EXPECT_EQ(quick.gain, 4);
    EXPECT_EQ(quick.relativeName(), QStringLiteral("Named.dat"));

    TModalAnswerer answer(RejectModal);
    EXPECT_FALSE(quick.applyQuickPreset(nullptr, QString()));
    EXPECT_TRUE(answer.shown);
}

TEST_F(PresetFilesTest, SavingIsRefusedInTestRunsUnlessAllowed)
{
    SetRunModeFromFirstArgument(u"--unit_test");
    TTestPreset refused = preset(1);
    const bool refusedSaved = refused.ap_save(nullptr, global(QStringLiteral("Refused.dat")), kLoadByUser, true, nullptr);
    TTestPreset allowed = preset(1);
    allowed.setSaveInTestRuns(true);
    const bool allowedSaved = allowed.ap_save(nullptr, global(QStringLiteral("Allowed.dat")), kLoadByUser, true, nullptr);
    SetRunModeFromFirstArgument(u"");
    EXPECT_FALSE(refusedSaved);
    EXPECT_FALSE(QFile::exists(global(QStringLiteral("Refused.dat"))));
    EXPECT_TRUE(allowedSaved);
}

} // namespace
