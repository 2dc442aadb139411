#include "lib.qtx/source/dialogs/save_preset_dialog.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>

namespace {

class SavePresetBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        WriteBytes(root() + QStringLiteral("/Bright.dat"), "x");
        WriteBytes(root() + QStringLiteral("/Sub/Deep.dat"), "x");
        request.globalRoot = TPath(root()).text();
        request.extension = "dat";
        request.shortcutInfo = &noShortcuts;
    }
    void TearDown() override { DialogLayerState().projectPresetDomain = false; }

    QString root() const { return m_root.path() + QStringLiteral("/Presets"); }
    // The tree lists its folder on another thread.
    static void WaitForListing(TSavePresetBox& box)
    {
        ASSERT_TRUE(QTest::qWaitFor([&box] {
            return box.model()->rowCount(box.treeView()->rootIndex()) >= 2;
        }));
    }

    QTemporaryDir m_root;
    TPresetCommandBinding noShortcuts;
    TSavePresetRequest request;
};

TEST_F(SavePresetBoxTest, NamesBecomePathsInTheCurrentFolder)
{
    struct Case
    {
        const char* typed;
        const char* selected; // relative to the root; empty: none
        const char* expected; // relative to the root; empty: no path
    };
    const Case cases[] = {
        {"Bright.dat", "", "Bright.dat"},
        {"Warm", "", "Warm.dat"},
        {"   ", "", ""},
        {"New", "Sub/Deep.dat", "Sub/New.dat"},
    };
    for (const Case& test : cases) {
        TSavePresetBox box;
        box.init(request);
        WaitForListing(box);
        if (*test.selected)
            box.treeView()->setCurrentIndex(box.model()->index(root() + u'/' + QString::fromUtf8(test.selected)));
        box.nameEdit()->setText(QString::fromUtf8(test.typed));
        const TSavePresetBox::TSelection selection = box.getSelectedFilePath(false);
        if (!*test.expected) {
            EXPECT_TRUE(selection.path.isEmpty()) << test.typed;
            EXPECT_EQ(selection.domain, -1) << test.typed;
            continue;
        }
        EXPECT_EQ(TPath(selection.path).toSystemPath(), root() + u'/' + QString::fromUtf8(test.expected)) << test.typed;
        EXPECT_EQ(selection.domain, 0) << test.typed;
    }
}

TEST_F(SavePresetBoxTest, TypingAnExistingNameSelectsIt)
{
    TSavePresetBox box;
    box.init(request);
    WaitForListing(box);
    QSignalSpy changes(&box, &TSavePresetBox::signalNameChange);
    box.nameEdit()->setText(QStringLiteral("Bright"));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.last().at(0).toBool());
    EXPECT_EQ(box.model()->filePath(box.treeView()->currentIndex()), root() + QStringLiteral("/Bright.dat"));
    box.nameEdit()->setText(QStringLiteral("Brand New"));
    EXPECT_FALSE(changes.last().at(0).toBool());
}

TEST_F(SavePresetBoxTest, WithoutShortcutInformationTheDialogHidesShortcutsAndColumn)
{
    TSavePresetDialog dialog(nullptr, request);
    EXPECT_TRUE(dialog.shortcutCheckBox()->isHidden());
    EXPECT_TRUE(dialog.box()->treeView()->header()->isHidden());
    EXPECT_EQ(dialog.box()->model()->columnCount(), 1);
    EXPECT_TRUE(dialog.box()->findChild<QWidget*>(QStringLiteral("m_domainBox"))->isHidden());
}

TEST_F(SavePresetBoxTest, EmptyProjectRootLeavesOnlyGlobalAndResetsTheDomain)
{
    DialogLayerState().projectPresetDomain = true;
    request.projectDomainAllowed = true;
    TSavePresetBox box;
    box.init(request);
    EXPECT_EQ(box.folderSelector()->count(), 1);
    EXPECT_EQ(box.folderSelector()->itemText(0), QStringLiteral("Global"));
    EXPECT_FALSE(box.folderSelector()->isEnabled());
    EXPECT_EQ(TSavePresetBox::LastChosenDomain(), 0);
}

TEST_F(SavePresetBoxTest, DialogRefusesAnInvalidNameAndDoubleClickAccepts)
{
    TSavePresetDialog dialog(nullptr, request);
    dialog.show();
    dialog.box()->nameEdit()->setText(QStringLiteral("a:b"));
    {
        const TModalAnswerer answerer(RejectModal);
        dialog.done(QDialog::Accepted);
        EXPECT_TRUE(answerer.shown);
    }
    EXPECT_EQ(dialog.result(), 0);
    WaitForListing(*dialog.box());
    dialog.box()->nameEdit()->setText(QStringLiteral("Bright"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    emit dialog.box()->treeView()->doubleClicked(dialog.box()->model()->index(root() + QStringLiteral("/Bright.dat")));
    EXPECT_EQ(accepted.count(), 1);
}

TEST(PresetCommandRegistry, LaterRegistrationReplacesAndUnknownKeysGiveNothing)
{
    RegisterPresetCommand("ActGain", {"ActExplicitGain", [] { return static_cast<APreset*>(new TTestPreset); }});
    RegisterPresetCommand("ActGain", {"ActExplicitGain2", [] { return static_cast<APreset*>(new TTestPreset); }});
    EXPECT_EQ(GetExplicitPresetCommand("ActGain"), QByteArray("ActExplicitGain2"));
    EXPECT_TRUE(GetExplicitPresetCommand("ActNone").isEmpty());
    const std::unique_ptr<APreset> created(CreatePresetForCommand("ActExplicitGain2"));
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(CreatePresetForCommand("ActUnknown"), nullptr);
}

} // namespace
