#include "lib.qtx/source/docking/ribbon_panel_controls.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_layout.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/docking/ribbon_panel.h"
#include "lib.qtx/source/docking/ribbon_panel_widget_with_caption.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "tests/lib.qtx/source/docking/ribbon_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <functional>
#include <memory>

namespace {

// Fields: key, parameter text, context, category, number, group,
// translation context, text, icon text, tool tip, status tip, What's This,
// icon, default keys, options, reserved.
const TCommandDescriptor kRibbonControlsCommands[] = {
    {"ActTRibbonPlain", nullptr, 0x200, 2, -1, nullptr, nullptr, "Plain", "Plain Icon", "Plain tip", nullptr,
     "Plain help", nullptr, {}, 0, 0},
    {"ActTRibbonCheck", nullptr, 0x200, 2, -1, nullptr, nullptr, "Check", "Snap", "Snap tip", nullptr, "Snap help",
     nullptr, {}, ActionOption::Checkable, 0},
    {"ActTRibbonSplit", nullptr, 0x200, 2, -1, nullptr, nullptr, "Split", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {"ActTRibbonAltA", nullptr, 0x200, 2, -1, nullptr, nullptr, "Fade In", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {"ActTRibbonAltB", nullptr, 0x200, 2, -1, nullptr, nullptr, "Fade Out", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

// A preset class without values, its user presets below a root of the test.
class TRibbonControlsTestPreset : public APreset
{
public:
    explicit TRibbonControlsTestPreset(const QString& root) : APreset("RibbonTestPreset", "Presets/Ribbon Test", {}, root)
    {
    }
    int ap_compare(const APreset&, int) const override { return 1; }
    std::unique_ptr<APreset> ap_clone() const override { return std::make_unique<TRibbonControlsTestPreset>(*this); }
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override
    {
        if (kind != nullptr)
            *kind = 0;
        return std::make_unique<TRibbonControlsTestPreset>(customRoot());
    }
    bool ap_setDefaultValues(EDefaultValues, int) override { return true; }
    void ap_writeTo(TArchiveSerializer&, TArchiveKey) const override {}
    bool ap_readFrom(TArchiveDeserializer&, TArchiveKey) override { return true; }
};

// A panel and the main window's registry with the commands above.
class RibbonPanelControlsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterActionDescriptors(kRibbonControlsCommands);
            return true;
        }();
        Q_UNUSED(registered);
        registry = std::make_unique<TActionRegistry>(&window, QByteArrayLiteral("RibbonControlsRegistry"), 0, QIcon());
        for (const char* key : {"ActTRibbonPlain", "ActTRibbonCheck", "ActTRibbonSplit", "ActTRibbonAltA",
                                "ActTRibbonAltB"})
            ASSERT_NE(registry->createAction(key), nullptr) << key;
        SetMainWindowRegistry(registry.get());
        panel = MakeRibbonTestPanel(QStringLiteral("Edit"), {200}, &window);
    }
    void TearDown() override { SetMainWindowRegistry(nullptr); }

    QWidget* controlOf(QAction* action) const
    {
        ARibbonPanelLayout* layout = panel->panelLayout();
        return layout->widgetAt(layout->indexOfAction(action));
    }

    TRibbonTestMetrics metrics;
    QWidget window;
    std::unique_ptr<TActionRegistry> registry;
    TRibbonPanel* panel = nullptr;
};

TEST_F(RibbonPanelControlsTest, CommandsBecomeTheirControlsByKey)
{
    struct TCase
    {
        const char* name;
        std::function<QWidget*(RibbonPanelControlsTest&)> add;
        const char* controlClass;
        bool carriesKey;   // "_cm_ActionKey" on the control
    };
    const TCase cases[] = {
        {"tool button",
         [](RibbonPanelControlsTest& t) {
             return t.controlOf(AddActionKey(t.panel, "ActTRibbonPlain", 2, Qt::ToolButtonTextUnderIcon));
         },
         "TRibbonToolButton", false},
        {"check box",
         [](RibbonPanelControlsTest& t) -> QWidget* { return AddActionCheckBox(t.panel, "ActTRibbonCheck", true); },
         "QCheckBox", true},
        {"radio button",
         [](RibbonPanelControlsTest& t) -> QWidget* { return AddActionRadioButton(t.panel, "ActTRibbonCheck", false); },
         "QRadioButton", true},
        {"preset menu",
         [](RibbonPanelControlsTest& t) {
             return t.controlOf(AddActionWithPresetMenu(t.panel, "ActTRibbonSplit"));
         },
         "TRibbonToolButton", false},
    };
    for (const TCase& c : cases) {
        QWidget* control = c.add(*this);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->metaObject()->className(), c.controlClass) << c.name;
        EXPECT_EQ(control->parentWidget(), panel) << c.name << ": placed by the panel layout";
        if (c.carriesKey) {
            EXPECT_FALSE(control->property("_cm_ActionKey").toByteArray().isEmpty()) << c.name;
        }
    }

    auto* plain = qobject_cast<QToolButton*>(controlOf(registry->action("ActTRibbonPlain")));
    EXPECT_EQ(plain->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(plain->iconSize(), QSize(32, 32)) << "icon kind 2";

    auto* check = panel->findChild<QCheckBox*>();
    EXPECT_EQ(check->text(), QStringLiteral("Snap")) << "the icon text";
    EXPECT_EQ(check->toolTip(), QStringLiteral("Snap tip"));
    EXPECT_EQ(check->whatsThis(), QStringLiteral("Snap help"));
    EXPECT_EQ(check->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(check->property("_cm_ActionKey").toByteArray(), QByteArray("ActTRibbonCheck"));
    EXPECT_NE(panel->findChild<QWidgetAction*>(QStringLiteral("ActTRibbonCheck")), nullptr)
        << "the widget action is named after the key";

    auto* presets = qobject_cast<QToolButton*>(controlOf(registry->action("ActTRibbonSplit")));
    ASSERT_NE(presets->menu(), nullptr);
    EXPECT_EQ(presets->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(presets->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    auto* menu = qobject_cast<TMenu*>(presets->menu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->caption.text(), QStringLiteral("Apply Preset"));
    EXPECT_EQ(menu->caption.kind(), 3);
}

TEST_F(RibbonPanelControlsTest, UnknownKeysGiveNullAndOneWarning)
{
    TLogCapture log;
    EXPECT_EQ(AddActionKey(panel, "ActTRibbonMissing", 0, Qt::ToolButtonIconOnly), nullptr);
    EXPECT_EQ(AddActionKey(panel, "ActTRibbonMissing2", 0, Qt::ToolButtonIconOnly), nullptr);
    EXPECT_EQ(AddActionKeyWithMenu(panel, "ActTRibbonMissing", 0, Qt::ToolButtonIconOnly, nullptr,
                                   QToolButton::InstantPopup),
              nullptr);
    EXPECT_EQ(AddActionCheckBox(panel, "ActTRibbonMissing", false), nullptr);
    EXPECT_EQ(AddActionRadioButton(panel, "ActTRibbonMissing", false), nullptr);
    int warnings = 0;
    for (const QString& text : log.texts()) {
        if (text.contains(QStringLiteral("AddActionKey (533)")))
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(panel->actions().isEmpty());
}

TEST_F(RibbonPanelControlsTest, CheckBoxMirrorsItsCommandFromTheStart)
{
    QAction* command = registry->action("ActTRibbonCheck");
    command->setChecked(true);
    command->setEnabled(false);
    QCheckBox* box = AddActionCheckBox(panel, "ActTRibbonCheck", false);
    EXPECT_TRUE(box->isChecked()) << "taken when created";
    EXPECT_FALSE(box->isEnabled());

    command->setEnabled(true);
    EXPECT_TRUE(box->isEnabled());
    command->setChecked(false);
    EXPECT_FALSE(box->isChecked()) << "the command toggled";
    box->click();
    EXPECT_TRUE(command->isChecked()) << "a click runs the command";
    EXPECT_TRUE(box->isChecked());
}

TEST_F(RibbonPanelControlsTest, RadioButtonOfAWidgetActionFollowsItsEnabledState)
{
    QWidgetAction* action = nullptr;
    QRadioButton* button = AddRadioButton(panel, QStringLiteral("Linear"), QIcon(), &action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->defaultWidget(), button);
    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(RibbonPanelControlsTest, AlternativesButtonShowsTheLastChosenCommand)
{
    QAction* fadeIn = registry->action("ActTRibbonAltA");
    QAction* fadeOut = registry->action("ActTRibbonAltB");
    QAction* button = AddActionKeyAlternatives(panel, registry.get(), "ActTRibbonSplit",
                                               {QByteArrayLiteral("ActTRibbonAltA"), QByteArrayLiteral("ActTRibbonAltB")});
    ASSERT_EQ(button, registry->action("ActTRibbonSplit"));
    EXPECT_EQ(button->property("_cm_ActionKey").toByteArray(), QByteArray("ActTRibbonAltA"));
    auto* tool = qobject_cast<QToolButton*>(controlOf(button));
    ASSERT_NE(tool->menu(), nullptr);
    EXPECT_EQ(tool->menu()->actions(), (QList<QAction*>{fadeIn, fadeOut}));
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    fadeIn->setText(QStringLiteral("Fade In Now"));
    EXPECT_EQ(button->text(), QStringLiteral("Fade In Now")) << "the shown alternative changed";
    fadeOut->setText(QStringLiteral("Fade Out Now"));
    EXPECT_EQ(button->text(), QStringLiteral("Fade In Now")) << "the other one is not shown";

    fadeOut->trigger();
    EXPECT_EQ(button->property("_cm_ActionKey").toByteArray(), QByteArray("ActTRibbonAltB"));
    EXPECT_EQ(button->text(), QStringLiteral("Fade Out Now"));

    // The command may switch the button itself through the property.
    button->setProperty("_cm_ActionKey", QByteArrayLiteral("ActTRibbonAltA"));
    EXPECT_EQ(button->text(), QStringLiteral("Fade In Now"));
}

TEST_F(RibbonPanelControlsTest, PresetMenuListsThePresetsEachTimeItOpens)
{
    const auto presetsBelow = [](const QString& root) {
        RegisterPresetCommand("ActTRibbonSplit", {QByteArrayLiteral("ActTRibbonSplit"),
                                                  [root] { return new TRibbonControlsTestPreset(root); }});
    };
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    presetsBelow(empty.path());
    QAction* action = AddActionWithPresetMenu(panel, "ActTRibbonSplit");
    auto* menu = qobject_cast<QToolButton*>(controlOf(action))->menu();
    menu->addAction(QStringLiteral("Stale"));
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().isEmpty()) << "no presets, no factory folder: an empty menu";

    QTemporaryDir filled;
    ASSERT_TRUE(filled.isValid());
    ASSERT_TRUE(QDir(filled.path()).mkpath(QStringLiteral("Presets/Ribbon Test")));
    QFile file(filled.filePath(QStringLiteral("Presets/Ribbon Test/Warm.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("preset");
    file.close();
    presetsBelow(filled.path());
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* entry : menu->actions()) {
        if (!entry->isSeparator())
            texts.append(entry->text());
    }
    EXPECT_EQ(texts, QStringList{QStringLiteral("Warm")})
        << "the user's preset; the factory sub-menu went again without factory presets";
}

TEST_F(RibbonPanelControlsTest, WidgetsAndPlainActionsJoinThePanel)
{
    auto* spin = new QSpinBox;
    QWidgetAction* captioned = AddCaptionedWidget(panel, QIcon(), QStringLiteral("Gain"), true, spin);
    auto* wrapper = qobject_cast<TWidgetWithCaption*>(captioned->defaultWidget());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->innerControl(), spin);
    EXPECT_EQ(wrapper->captionText(), QStringLiteral("Gain"));
    EXPECT_EQ(wrapper->captionPlacement(), 7);
    EXPECT_TRUE(wrapper->testAttribute(Qt::WA_Hover));

    QMenu* menu = AddMenuButton(panel, QIcon(), QStringLiteral("More"), Qt::ToolButtonTextOnly);
    auto* menuButton = qobject_cast<QToolButton*>(controlOf(menu->menuAction()));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(menu->title(), QStringLiteral("More"));

    QAction* separator = AddSeparator(panel);
    EXPECT_TRUE(separator->isSeparator());

    auto* own = new TMenu(TMenu::PopupMenu, panel);
    QAction* viaMenu = AddIconAction(panel, QIcon(), QStringLiteral("Open"), Qt::ToolButtonTextOnly, own,
                                     QToolButton::InstantPopup);
    EXPECT_EQ(viaMenu, own->menuAction()) << "an instant pop-up stands for the menu itself";
    EXPECT_EQ(own->title(), QStringLiteral("Open"));
    QAction* plain = AddIconAction(panel, QIcon(), QStringLiteral("Close"), Qt::ToolButtonTextOnly, own,
                                   QToolButton::MenuButtonPopup);
    auto* plainButton = qobject_cast<QToolButton*>(controlOf(plain));
    ASSERT_NE(plainButton, nullptr);
    EXPECT_EQ(plainButton->menu(), own);
    EXPECT_EQ(plain->parent(), panel);
    EXPECT_EQ(panel->actions().size(), 5);
}

} // namespace
