#include "lib.qtx/source/dialogs/preset_box.h"

#include "foundation/folders/preset_listing_cache.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace {

// The entry of that text anywhere in the menu, or null.
QAction* FindEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* inner = FindEntry(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Factory presets of the test resources: "defFactory.dat", "Skip
// Selection.dat" and "Sub/Deep.dat"; user presets below a temporary root.
class PresetBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ClearPresetListings();
        preset.setSaveInTestRuns(true);
        box.setPreset(nullptr, &preset);
        TPresetBox::SetMenuRunner([this](QMenu* menu, const QPoint&) {
            shownEntries.clear();
            for (const QAction* action : menu->actions())
                shownEntries.append(action->menu() ? action->menu()->title() : action->text());
            lastMenuHadFactoryDefault = menu->actions().size() > 0 && FindEntry(menu, QStringLiteral("Default"));
            ++menusShown;
            return choose.isEmpty() ? nullptr : FindEntry(menu, choose);
        });
        SetPresetSavePathAsker([this](QWidget*, const QString& globalRoot, const QString&, TPresetSaveContext&,
                                      const QString&, const QByteArray&) {
            ++askedForPath;
            TPresetSavePathAnswer answer;
            if (!saveName.isEmpty()) {
                answer.path = TPath(globalRoot, saveName + QStringLiteral(".dat")).text();
                answer.domain = 0;
            }
            return answer;
        });
    }
    void TearDown() override
    {
        TPresetBox::SetMenuRunner({});
        SetPresetSavePathAsker({});
        ClearPresetListings();
    }
    void savePreset(const QString& name, int gain)
    {
        TTestPreset values(m_root.path());
        values.setSaveInTestRuns(true);
        values.gain = gain;
        ASSERT_TRUE(values.ap_save(nullptr, TPath(values.presetRoot(0), name + QStringLiteral(".dat")).text(),
                                   kLoadByUser, true, nullptr));
        ClearPresetListings();
    }
    void openMenu(const QString& entry)
    {
        choose = entry;
        box._ShowPopup(QRect(0, 0, 10, 10));
    }

    QTemporaryDir m_root;
    TTestPreset preset{m_root.path()};
    TPresetBox box;
    QString choose;
    QStringList shownEntries;
    bool lastMenuHadFactoryDefault = false;
    int menusShown = 0;
    int askedForPath = 0;
    QString saveName;
};

TEST_F(PresetBoxTest, MenuEntriesFollowTheProperties)
{
    struct Case
    {
        const char* name;
        bool readOnly;
        bool canNew;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases = {
        {"normal", false, true, {"Save", "Save As...", "New", "Organize Presets...", "Factory Presets"},
         {"Restore Factory Default Settings"}},
        {"read only", true, true, {"Organize Presets...", "Factory Presets"}, {"Save", "Save As...", "New"}},
        {"no new", false, false, {"Save"}, {"New"}},
    };
    for (const Case& test : cases) {
        box.setProperty("ReadPresetOnly", test.readOnly);
        box.setProperty("CanNewItem", test.canNew);
        openMenu(QString());
        for (const QString& entry : test.present)
            EXPECT_TRUE(shownEntries.contains(entry)) << test.name << ": " << entry.toStdString();
        for (const QString& entry : test.absent)
            EXPECT_FALSE(shownEntries.contains(entry)) << test.name << ": " << entry.toStdString();
        // Further factory presets put "Default" on top of their sub-menu.
        EXPECT_TRUE(lastMenuHadFactoryDefault) << test.name;
    }
}

TEST_F(PresetBoxTest, SaveIsDisabledWithoutChangesAndAModifiedFactoryPresetGoesToSaveAs)
{
    savePreset(QStringLiteral("Warm"), 3);
    ASSERT_TRUE(box.loadPresetFile(TPath(preset.presetRoot(0), u"Warm.dat").text(), true, kPresetFile, kLoadByUser));
    EXPECT_EQ(box.text(), QStringLiteral("Warm"));
    QAction* save = nullptr;
    TPresetBox::SetMenuRunner([&save](QMenu* menu, const QPoint&) {
        save = nullptr;
        if (QAction* entry = FindEntry(menu, QStringLiteral("Save"))) {
            EXPECT_FALSE(entry->isEnabled());
        }
        return save;
    });
    openMenu(QString());

    ASSERT_TRUE(box.loadPresetFile(QStringLiteral(":/Presets/Test Presets/Skip Selection.dat"), true, kPresetFactory,
                                   kLoadByUser));
    EXPECT_TRUE(preset.isFactoryFile());
    EXPECT_TRUE(box.save()); // unchanged factory preset: nothing to save
    EXPECT_EQ(askedForPath, 0);
    preset.gain = 99;
    saveName = QStringLiteral("Mine");
    EXPECT_TRUE(box.save());
    EXPECT_EQ(askedForPath, 1);
    EXPECT_TRUE(QFileInfo::exists(TPath(preset.presetRoot(0), u"Mine.dat").toSystemPath()));
    EXPECT_EQ(box.text(), QStringLiteral("Mine"));
}

TEST_F(PresetBoxTest, CancelledLoadLeavesThePresetAndMissingFileLoadsNothing)
{
    savePreset(QStringLiteral("Loud"), 9);
    preset.gain = 4;
    int cancelled = 0;
    QObject::connect(&box, &TPresetBox::signalAboutToLoadPreset,
                     [](ETypePreset, FPresetLoadContexts, const TPath&, bool* cancel) { *cancel = true; });
    QObject::connect(&box, &TPresetBox::signalCancelledLoadPreset, [&cancelled] { ++cancelled; });
    EXPECT_FALSE(box.loadPresetFile(TPath(preset.presetRoot(0), u"Loud.dat").text(), true, kPresetFile, kLoadByUser));
    EXPECT_EQ(preset.gain, 4);
    EXPECT_FALSE(box.loadPresetFile(TPath(preset.presetRoot(0), u"Gone.dat").text(), true, kPresetFile, kLoadByUser));
    EXPECT_EQ(cancelled, 0);
}

TEST_F(PresetBoxTest, DamagedFileCancelsTheLoadAndKeepsTheTitle)
{
    const QString path = TPath(preset.presetRoot(0), u"Broken.dat").toSystemPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02not an archive");
    file.close();
    box.setTitleText(QStringLiteral("Before"));
    int cancelled = 0;
    QObject::connect(&box, &TPresetBox::signalCancelledLoadPreset, [&cancelled] { ++cancelled; });
    EXPECT_FALSE(box.loadPresetFile(TPath(path).text(), true, kPresetFile, kLoadByUser));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(box.text(), QStringLiteral("Before"));
}

TEST_F(PresetBoxTest, ReceiverThatHandlesTheTitleKeepsTheText)
{
    savePreset(QStringLiteral("Soft"), 2);
    box.setTitleText(QStringLiteral("Owner's"));
    QObject::connect(&box, &TPresetBox::signalLoadedPreset, [this] { box.setTitleHandled(true); });
    box.loadPresetFile(TPath(preset.presetRoot(0), u"Soft.dat").text(), true, kPresetFile, kLoadByUser);
    EXPECT_EQ(preset.gain, 2);
    EXPECT_EQ(box.text(), QStringLiteral("Owner's"));
}

TEST_F(PresetBoxTest, OnlyEditEntryRunsWithoutShowingTheMenu)
{
    box.setProperty("ReadPresetOnly", true);
    box.setProperty("CanExplorePreset", false);
    box.setShowFactoryPresets(false);
    int edited = 0;
    box.addEditEntry([&edited](int) { return ++edited > 0; });
    int announced = 0;
    QObject::connect(&box, &TPresetBox::signalPresetHasBeenEdited, [&announced] { ++announced; });
    openMenu(QString());
    EXPECT_EQ(menusShown, 0);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(announced, 1);
}

TEST_F(PresetBoxTest, OwnerIdsReachTheOwnerAndLoadNothing)
{
    int foreignId = -1;
    QObject::connect(&box, &TPresetBox::signalAddMenuOpportunity, [](QMenu* menu, TPresetBox::EMenuLocation where) {
        if (where == TPresetBox::kBeforeStoredPresets)
            menu->addAction(QStringLiteral("Owner"))->setProperty("_cm_MenuItemId", kOwnerMenuBase + 3);
    });
    QObject::connect(&box, &TPresetBox::signalSelectedForeignPreset2,
                     [&foreignId](int id, QAction*) { foreignId = id; });
    int loads = 0;
    QObject::connect(&box, &TPresetBox::signalLoadedPreset, [&loads] { ++loads; });
    openMenu(QStringLiteral("Owner"));
    EXPECT_EQ(foreignId, kOwnerMenuBase + 3);
    EXPECT_EQ(loads, 0);
}

TEST_F(PresetBoxTest, NewSavesFirstOnlyAModifiedTitledPresetWithAutoSave)
{
    box.setProperty("CanNewItem", true);
    box.setProperty("AutoSaveOnNewLoad", true);
    // Untitled and modified: never a Save As question.
    preset.gain = 5;
    openMenu(QStringLiteral("New"));
    EXPECT_EQ(askedForPath, 0);

    savePreset(QStringLiteral("Base"), 1);
    const QString path = TPath(preset.presetRoot(0), u"Base.dat").text();
    ASSERT_TRUE(box.loadPresetFile(path, true, kPresetFile, kLoadByUser));
    preset.gain = 6;
    QList<int> kinds;
    QObject::connect(&box, &TPresetBox::signalLoadedPreset, [&kinds](ETypePreset type) { kinds.append(type); });
    openMenu(QStringLiteral("New"));
    EXPECT_EQ(askedForPath, 0);
    EXPECT_EQ(kinds, QList<int>{kPresetNew});
    TTestPreset stored(m_root.path());
    ASSERT_TRUE(stored.ap_load(path, false, kLoadByUser, false));
    EXPECT_EQ(stored.gain, 6);
}

TEST_F(PresetBoxTest, DownKeyOpensTheMenu)
{
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(menusShown, 0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(menusShown, 1);
}

TEST_F(PresetBoxTest, QuickButtonAndShortcutNeedASavedPreset)
{
    QString names[5];
    box.setQuickPresetNames(names);
    {
        const TModalAnswerer answerer(RejectModal);
        openMenu(QStringLiteral("#2"));
        EXPECT_TRUE(answerer.shown);
    }
    EXPECT_TRUE(names[1].isEmpty());
    {
        const TModalAnswerer answerer(RejectModal);
        EXPECT_FALSE(box.defineShortcut());
        EXPECT_TRUE(answerer.shown);
    }

    savePreset(QStringLiteral("Quick"), 8);
    ASSERT_TRUE(box.loadPresetFile(TPath(preset.presetRoot(0), u"Quick.dat").text(), true, kPresetFile, kLoadByUser));
    openMenu(QStringLiteral("#2"));
    EXPECT_EQ(names[1], QStringLiteral("Quick"));
}

// A preset saved through the save-preset dialog shows in the box, and a
// change marks it.
TEST_F(PresetBoxTest, PresetSavedThroughTheDialogShowsInTheBox)
{
    InstallSavePresetDialog();
    preset.gain = 12;
    const TModalAnswerer answerer([](QWidget* modal) {
        auto* dialog = qobject_cast<TSavePresetDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->box()->nameEdit()->setText(QStringLiteral("From Dialog"));
        dialog->accept();
    });
    ASSERT_TRUE(box.saveAs());
    EXPECT_EQ(answerer.title, QStringLiteral("Save Preset As"));
    SetPresetSavePathAsker({});
    EXPECT_EQ(box.text(), QStringLiteral("From Dialog"));
    EXPECT_TRUE(QFileInfo::exists(TPath(preset.presetRoot(0), u"From Dialog.dat").toSystemPath()));
    preset.gain = 13;
    box.refreshTitle();
    EXPECT_EQ(box.text(), QStringLiteral("From Dialog *"));
}

} // namespace
