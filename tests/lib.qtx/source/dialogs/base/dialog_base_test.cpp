#include "lib.qtx/source/dialogs/base/dialog.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/dialogs/base/dialog_buttons.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

// A dialog that counts what the base calls.
class TCountingDialog : public TDialog
{
public:
    explicit TCountingDialog(QWidget* parent = nullptr)
        : TDialog(parent)
    {
        setObjectName(QStringLiteral("CountingDialog"));
        setConfigFlags(kNoConfigFile);
    }

    void updatePreset() override
    {
        ++updates;
        TDialogBase::updatePreset();
    }
    void onAccepted() override { accepted.append(updates); }
    void onRejected(int result) override { rejected.append(result); }
    void _Apply() override { ++applies; }
    bool canApply() const override { return applyAllowed; }
    bool canOk() const override { return okAllowed; }

    int updates = 0;
    int applies = 0;
    QList<int> accepted; // the update count when onAccepted ran
    QList<int> rejected;
    bool applyAllowed = false;
    bool okAllowed = false;
};

TEST(DialogConstruction, ModalParentGivesPlacementNearTheParent)
{
    QWidget modalParent;
    modalParent.setWindowModality(Qt::ApplicationModal);
    QWidget plainParent;
    struct TCase
    {
        const char* name;
        QWidget* parent;
        int placement;
    };
    for (const TCase& c : {TCase{"modal parent", &modalParent, k_op_parentCenterOrSo},
                           TCase{"plain parent", &plainParent, k_op_nil}, TCase{"no parent", nullptr, k_op_nil}}) {
        TCountingDialog dialog(c.parent);
        EXPECT_EQ(dialog.placement(), c.placement) << c.name;
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_QuitOnClose)) << c.name;
        EXPECT_TRUE(dialog.property("_cm_TopWindowTag").toBool()) << c.name;
    }
}

TEST(DialogConstruction, WindowFlagFunctions)
{
    EXPECT_EQ(int(DialogWindowFlags(true, Qt::Dialog)), 0x02000012);
    EXPECT_EQ(int(DialogWindowFlags(false, Qt::Tool)), int(Qt::Tool));
    EXPECT_EQ(int(FixedDialogWindowFlags()), 0x08003003);
    EXPECT_EQ(int(ToolWindowFlags(true)), 0x08003000);
    EXPECT_EQ(int(ToolWindowFlags(false)), 0x0800300B);
    EXPECT_EQ(int(ToolDialogWindowFlags()), 0x0800300B);
}

TEST(DialogConstruction, StayOnTopFollowsTheApplication)
{
    DialogLayerState().stayOnTop = true;
    const TCountingDialog onTop;
    DialogLayerState().stayOnTop = false;
    const TCountingDialog plain;
    EXPECT_TRUE(onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// ---- Button boxes.

struct ButtonBoxCase
{
    const char* name;
    QDialogButtonBox::StandardButtons buttons;
    int replace;
    bool applyIsDefault;
    bool modeless;
    QList<QDialogButtonBox::StandardButton> expected;
    bool okFollowsCanApply;
    bool applyDefault;
    bool applyToolTip;
};

class DialogButtonBoxTest : public testing::TestWithParam<ButtonBoxCase>
{
};

TEST_P(DialogButtonBoxTest, ButtonsAreReplacedAndWired)
{
    const ButtonBoxCase& c = GetParam();
    TCountingDialog dialog;
    if (c.modeless) {
        dialog.setModeless();
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    auto* box = new QDialogButtonBox(c.buttons, &dialog);
    dialog.setupButtonBox(box, c.replace, c.applyIsDefault);
    PumpFor(std::chrono::milliseconds(1)); // replaced buttons are deleted later

    QList<QDialogButtonBox::StandardButton> present;
    for (QAbstractButton* button : box->buttons())
        present.append(box->standardButton(button));
    std::sort(present.begin(), present.end());
    QList<QDialogButtonBox::StandardButton> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);

    if (QAbstractButton* ok = box->button(QDialogButtonBox::Ok)) {
        dialog.okAllowed = true;
        dialog.applyAllowed = false;
        dialog._CheckCanOk();
        EXPECT_TRUE(ok->isEnabled());
        dialog._CheckCanApply();
        EXPECT_EQ(ok->isEnabled(), !c.okFollowsCanApply);
    }
    if (auto* apply = qobject_cast<QPushButton*>(box->button(QDialogButtonBox::Apply))) {
        EXPECT_EQ(apply->isDefault(), c.applyDefault);
        EXPECT_EQ(apply->toolTip().contains(QStringLiteral("Return")), c.applyToolTip) << apply->toolTip().toStdString();
        dialog.applyAllowed = true;
        dialog._CheckCanApply();
        EXPECT_TRUE(apply->isEnabled());
        dialog.applyAllowed = false;
        dialog._CheckCanApply();
        EXPECT_FALSE(apply->isEnabled());
        apply->setEnabled(true);
        apply->click();
        EXPECT_EQ(dialog.applies, 1);
    }
}

using B = QDialogButtonBox;
INSTANTIATE_TEST_SUITE_P(
    Boxes, DialogButtonBoxTest,
    testing::Values(
        ButtonBoxCase{"ProcessDialogModal", B::Apply | B::Close, 3, true, false, {B::Ok, B::Cancel}, true, false, false},
        ButtonBoxCase{"ProcessDialogModeless", B::Apply | B::Close, 0, false, true, {B::Apply, B::Close}, false, false,
                      true},
        ButtonBoxCase{"ModelessApplyDefault", B::Apply | B::Close, 0, true, true, {B::Apply, B::Close}, false, true,
                      false},
        ButtonBoxCase{"ModalKeepsApplyAsDefault", B::Ok | B::Apply | B::Cancel, 0, false, false,
                      {B::Ok, B::Apply, B::Cancel}, false, true, false},
        ButtonBoxCase{"NoApply", B::Ok | B::Cancel, 3, false, false, {B::Ok, B::Cancel}, false, false, false}),
    [](const testing::TestParamInfo<ButtonBoxCase>& info) { return std::string(info.param.name); });

TEST(DialogButtons, IconsAndTheHelpButton)
{
    TScopedIconHooks icons;
    TCountingDialog dialog;
    auto* box = new QDialogButtonBox(B::Ok | B::Cancel | B::Help | B::Retry | B::Ignore | B::Reset | B::Save, &dialog);
    auto* close = box->addButton(B::Close);
    close->setProperty("_cm_QuitMode", true);
    QPushButton* open = box->addButton(B::Open);
    const QIcon own = icons.iconOf(QStringLiteral("own"));
    open->setIcon(own);
    open->setProperty("_cm_NoAutoIcon", true);
    dialog.setupButtonBox(box, 0, false);

    const struct
    {
        B::StandardButton which;
        const char* icon;
    } expected[] = {{B::Ok, "check 16"},       {B::Cancel, "cancel 16"},
                    {B::Retry, "refresh 16"},  {B::Ignore, "themed:arrow_nav_right_red 16"},
                    {B::Reset, "reset 16"},    {B::Save, "save 16"},
                    {B::Close, "quit_application 16"}, {B::Help, "help 32"},
                    {B::Open, "own"}};
    for (const auto& e : expected)
        EXPECT_EQ(icons.nameOf(box->button(e.which)->icon()), QString::fromLatin1(e.icon)) << e.icon;

    QPushButton* help = box->button(B::Help);
    EXPECT_TRUE(help->text().isEmpty());
    EXPECT_EQ(help->iconSize(), QSize(20, 20));
    EXPECT_TRUE(help->isFlat());
    EXPECT_FALSE(help->autoDefault());
    EXPECT_FALSE(help->isDefault());
    EXPECT_EQ(help->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog.helpButton(), help);
    EXPECT_EQ(box->button(B::Cancel)->whatsThis(), QStringLiteral("Close the window and discard any changes."));
}

TEST(DialogButtons, HelpShowsTheDialogsPageThroughTheAssistant)
{
    TScopedIconHooks restore;
    QStringList pages;
    DialogUiHooks().showHelpPage = [&pages](const QString& page) { pages.append(page); };
    TCountingDialog dialog;
    dialog._Help();
    dialog.setHelpPageName(QStringLiteral("gain.html"));
    dialog._Help();
    dialog.setHelpDisabled(true);
    dialog._Help();
    EXPECT_EQ(pages, QStringList({QStringLiteral("CountingDialog"), QStringLiteral("gain.html")}));
}

TEST(DialogButtons, LargeButtonAndMissingButtons)
{
    QDialogButtonBox box(B::Ok);
    box.button(B::Ok)->resize(80, 20);
    QPushButton* large = MakeLargeDialogButton(&box, B::Ok, QIcon());
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->minimumHeight(), 30);
    EXPECT_EQ(large->iconSize(), QSize(32, 32));
    EXPECT_EQ(MakeLargeDialogButton(&box, B::Cancel, QIcon()), nullptr);
    HideCloseButton(&box);
    FocusApplyOrOk(nullptr);
    SetStandardButtonIcon(nullptr, B::Ok);
}

// ---- Change coalescing and ending.

TEST(DialogChanges, ManyChangesInOnePassGiveOneUpdate)
{
    TCountingDialog dialog;
    QLineEdit edit(&dialog);
    ASSERT_TRUE(dialog.connectLineEditChange(&edit));
    for (int i = 0; i < 10; ++i)
        edit.setText(QString::number(i));
    EXPECT_EQ(dialog.updates, 0);
    EXPECT_TRUE(dialog.isChangePending());
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isChangePending(); }));
    PumpFor(std::chrono::milliseconds(5));
    EXPECT_EQ(dialog.updates, 1);

    {
        const TDialogBase::ScopedUpdate filling(dialog);
        edit.setText(QStringLiteral("from the preset"));
    }
    PumpFor(std::chrono::milliseconds(5));
    EXPECT_EQ(dialog.updates, 1);
}

TEST(DialogChanges, ConnectorsRefuseControlsWithoutTheSignal)
{
    TCountingDialog dialog;
    QLineEdit edit;
    QObject plain;
    EXPECT_FALSE(dialog.connectSpinBoxChange(&edit));
    EXPECT_FALSE(dialog.connectComboBoxChange(&plain));
    EXPECT_FALSE(dialog.connectLineEditChange(nullptr));
    QTableView view;
    QStringListModel model;
    view.setModel(&model);
    EXPECT_TRUE(dialog.connectItemViewChange(&view));
    model.insertRows(0, 1);
    EXPECT_TRUE(dialog.isChangePending());
}

TEST(DialogEnd, AcceptCommitsFirstAndRejectDoesNot)
{
    TCountingDialog accepted;
    accepted.done(QDialog::Accepted);
    EXPECT_EQ(accepted.updates, 1);
    EXPECT_EQ(accepted.accepted, QList<int>{1});
    EXPECT_TRUE(accepted.rejected.isEmpty());

    TCountingDialog rejected;
    rejected.done(QDialog::Rejected);
    EXPECT_EQ(rejected.updates, 0);
    EXPECT_EQ(rejected.rejected, QList<int>{0});
    EXPECT_TRUE(rejected.accepted.isEmpty());
}

TEST(DialogEnd, DoneStopsTheDialogTimer)
{
    TCountingDialog dialog;
    dialog.startDialogTimer(10);
    ASSERT_NE(dialog.dialogTimer(), 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog.updates > 0; }));
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(dialog.dialogTimer(), 0);
    const int updates = dialog.updates;
    PumpFor(std::chrono::milliseconds(40));
    EXPECT_EQ(dialog.updates, updates);
}

TEST(DialogEnd, TriggerThatGivesUpNeverShowsTheDialog)
{
    TCountingDialog dialog;
    int calls = 0;
    const int64_t start = ElapsedMilliseconds();
    const int result = dialog.executeOnTrigger(1000, [&calls] { return ++calls == 3 ? -1 : 0; });
    const int64_t elapsed = ElapsedMilliseconds() - start;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(calls, 3);
    EXPECT_LT(elapsed, 500);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogEnd, TriggerThatRunsOnShowsTheDialogAfterTheDelay)
{
    TCountingDialog dialog;
    TModalAnswerer answer([](QWidget* widget) { static_cast<QDialog*>(widget)->done(7); });
    const int64_t start = ElapsedMilliseconds();
    const int result = dialog.executeOnTrigger(60, [] { return 0; });
    EXPECT_GE(ElapsedMilliseconds() - start, 60);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(result, 7);
}

// ---- Keys.

TEST(DialogKeys, NavigationKeysNeverReachApplicationShortcuts)
{
    TCountingDialog dialog;
    for (const int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Escape,
                          Qt::Key_Tab})
        EXPECT_TRUE(SendShortcutOverride(&dialog, key, Qt::ShiftModifier)) << key;
    EXPECT_FALSE(SendShortcutOverride(&dialog, Qt::Key_F5, Qt::NoModifier));
}

TEST(DialogKeys, ControlReturnAppliesOnlyInAModelessDialogWithoutDefaultApply)
{
    TCountingDialog modeless;
    modeless.setModeless();
    modeless.setAttribute(Qt::WA_DeleteOnClose, false);
    modeless.setupButtonBox(new QDialogButtonBox(B::Apply | B::Close, &modeless), 0, false);
    EXPECT_TRUE(SendShortcutOverride(&modeless, Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(modeless.applies, 1);
    EXPECT_FALSE(SendShortcutOverride(&modeless, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(modeless.applies, 1);

    TCountingDialog modal;
    modal.setupButtonBox(new QDialogButtonBox(B::Apply | B::Close, &modal), 0, false);
    modal.setWindowModality(Qt::ApplicationModal);
    EXPECT_FALSE(SendShortcutOverride(&modal, Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(modal.applies, 0);
}

TEST(DialogKeys, ReturnInALineEditMovesToTheNextControl)
{
    TCountingDialog dialog;
    dialog.setModeless();
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.show();
    dialog.activateWindow();
    first->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return first->hasFocus(); }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(first, &press);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(DialogKeys, ReturnOnAnEditableCellKeepsTheDialogOpen)
{
    TCountingDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QTableView(&dialog);
    QStandardItemModel model(2, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("cell")));
    view->setModel(&model);
    layout->addWidget(view);
    auto* box = new QDialogButtonBox(B::Ok | B::Cancel, &dialog);
    layout->addWidget(box);
    dialog.setupButtonBox(box, 0, false);
    box->button(B::Ok)->setDefault(true);
    dialog.show();
    dialog.activateWindow();
    view->setFocus();
    view->setCurrentIndex(model.index(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return view->hasFocus(); }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.accepted.isEmpty());

    // With a read-only cell the default button runs.
    model.item(0, 0)->setEditable(false);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &again);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.accepted.size(), 1);
}

TEST(DialogKeys, ReturnKeyButtonIsClickedLater)
{
    TCountingDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* marked = new QPushButton(QStringLiteral("Go"), &dialog);
    marked->setProperty("_cm_ClickOnReturnKey", true);
    marked->setAutoDefault(false);
    layout->addWidget(marked);
    int clicks = 0;
    QObject::connect(marked, &QPushButton::clicked, [&clicks] { ++clicks; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &dialog; }));
    EXPECT_TRUE(ClickReturnKeyButton());
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_FALSE(HasActiveDefaultButton());
    marked->setDefault(true);
    EXPECT_TRUE(HasActiveDefaultButton());
}

// ---- Focus, sizes and the editor commit.

class TCommittingEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    int commits = 0;

public slots:
    void _CommitData() { ++commits; }
};

TEST(DialogEditors, FocusedEditorInsideTheDialogCommitsBeforeTheValuesAreRead)
{
    TCountingDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new TCommittingEdit(&dialog);
    layout->addWidget(edit);
    dialog.show();
    dialog.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->hasFocus(); }));
    dialog.updatePreset();
    EXPECT_EQ(edit->commits, 1);

    TCommittingEdit outside;
    outside.show();
    outside.activateWindow();
    outside.setFocus();
    ASSERT_TRUE(PumpUntil([&] { return outside.hasFocus(); }));
    dialog.updatePreset();
    EXPECT_EQ(outside.commits, 0);
    EXPECT_EQ(edit->commits, 1);
}

TEST(DialogSizes, AdjustWidthByPercentAndFixNegative)
{
    TCountingDialog dialog;
    dialog.setMinimumSize(200, 100);
    dialog.resize(400, 300);
    dialog._AdjustWidth(10);
    EXPECT_EQ(dialog.width(), 220);
    EXPECT_EQ(dialog.height(), 300);
    dialog._AdjustHeight(-50);
    EXPECT_EQ(dialog.height(), qMax(dialog.sizeHint().height(), 100));
    EXPECT_EQ(dialog.minimumHeight(), dialog.maximumHeight());
}

} // namespace

#include "dialog_base_test.moc"
