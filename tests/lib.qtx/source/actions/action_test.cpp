#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_caches.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/custom_actions.h"

#include "test_commands.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QPushButton>

namespace {

// Shows under which context each text was translated.
class TContextTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(source).startsWith("Ctx "))
            return QStringLiteral("[%1]%2").arg(QLatin1String(context), QLatin1String(source));
        return {};
    }
};

const TCommandDescriptor kGermCommands[] = {
    {"ActGermSaveAs", nullptr, 0x200, 1, -1, nullptr, nullptr, "Save As...", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {"ActGermWithTip", nullptr, 0x200, 1, -1, nullptr, nullptr, "Export...", nullptr, "Export the file", nullptr,
     nullptr, nullptr, {}, 0, 0},
    {"ActGermWithStatus", nullptr, 0x200, 1, -1, nullptr, nullptr, "Trim", nullptr, "Trim tip", "Trim status",
     nullptr, nullptr, {}, 0, 0},
    {"ActGermContext", nullptr, 0x200, 1, -1, nullptr, "CommandSpectrum", "Ctx Regular", "Ctx Reg", "Ctx Tip",
     nullptr, "Ctx Help", nullptr, {}, 0, 0},
    {"MenuGermMenu", nullptr, 0x200, 1, -1, nullptr, nullptr, "Ctx Menu", nullptr, "Ctx Menu tip", nullptr, nullptr,
     nullptr, {}, ActionOption::Menu, 0},
    {"ActGermUtf8", nullptr, 0x200, 1, -1, nullptr, nullptr, "Ctx \xc3\xa9t\xc3\xa9", nullptr, nullptr, nullptr,
     nullptr, nullptr, {}, ActionOption::Utf8Texts, 0},
    {"ActGermIcon", nullptr, 0x200, 1, -1, nullptr, nullptr, "Icon", nullptr, nullptr, nullptr, nullptr, "check 16",
     {}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

class ActionGerms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterActionDescriptors(kGermCommands);
        QCoreApplication::installTranslator(&m_translator);
        DeleteActionGerms(); // germs are built under the translator in use
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&m_translator);
        DeleteActionGerms();
    }

private:
    TContextTranslator m_translator;
};

TEST_F(ActionGerms, DerivedTexts)
{
    struct TCase
    {
        const char* key;
        const char* text;
        const char* toolTip;
        const char* whatsThis;
    };
    const TCase cases[] = {
        // No tool tip: the text without its "..."; no help at all: the text.
        {"ActGermSaveAs", "Save As...", "Save As", "Save As..."},
        // No What's This and no status tip: the tool tip.
        {"ActGermWithTip", "Export...", "Export the file", "Export the file"},
        // A status tip comes before the tool tip.
        {"ActGermWithStatus", "Trim", "Trim tip", "Trim status"},
        // Text and icon text under the record's context, help under "Command".
        {"ActGermContext", "[CommandSpectrum]Ctx Regular", "[Command]Ctx Tip", "[Command]Ctx Help"},
        {"MenuGermMenu", "[Menu]Ctx Menu", "[Menu]Ctx Menu tip", "[Menu]Ctx Menu tip"},
        {"ActGermUtf8", "Ctx \u00e9t\u00e9", "Ctx \u00e9t\u00e9", "Ctx \u00e9t\u00e9"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        const TAction::TGerm* germ = GetActionGerm(c.key);
        ASSERT_NE(germ, nullptr);
        EXPECT_EQ(germ->text, QString::fromUtf8(c.text));
        EXPECT_EQ(germ->toolTip, QString::fromUtf8(c.toolTip));
        EXPECT_EQ(germ->whatsThis, QString::fromUtf8(c.whatsThis));
    }
    EXPECT_EQ(GetActionGerm("ActGermContext")->iconText, "[CommandSpectrum]Ctx Reg");
}

TEST_F(ActionGerms, CachedPerKeyAndSharedByCustomActions)
{
    bool created = false;
    TAction::TGerm* germ = GetActionGerm("ActGermSaveAs", &created);
    EXPECT_TRUE(created);
    created = false;
    EXPECT_EQ(GetActionGerm("ActGermSaveAs", &created), germ);
    EXPECT_FALSE(created);
    EXPECT_EQ(GetGerm(MakeParameterisedActionKey("ActGermSaveAs", QStringLiteral("p.dat"))), germ);
    EXPECT_EQ(GetActionGerm("ActGermNoSuch"), nullptr);
    EXPECT_TRUE(ActionText("ActGermNoSuch", false, nullptr).isEmpty());
    QIcon icon;
    EXPECT_FALSE(ActionIcon("ActGermNoSuch", icon, nullptr, 16));
}

TEST_F(ActionGerms, IconsComeThroughTheStyleHook)
{
    TActionUiHooks& hooks = ActionUiHooks();
    const TActionUiHooks saved = hooks;
    QStringList seenNames;
    hooks.parseIconNames = [](const QString& field) { return field.split(u' '); };
    hooks.composedIcon = [&](const QString&, const QStringList& names) {
        seenNames = names;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    };
    DeleteActionGerms();
    EXPECT_TRUE(ActionHasIconNames("ActGermIcon"));
    EXPECT_FALSE(ActionHasIconNames("ActGermSaveAs"));
    QIcon icon;
    EXPECT_TRUE(ActionIcon("ActGermIcon", icon, nullptr, 16));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(seenNames, QStringList({"check", "16"}));
    EXPECT_FALSE(ActionIcon("ActGermSaveAs", icon, nullptr, 16)) << "no icon field";
    hooks = saved;
}

TEST(Action, ShortcutEventsAndBoundButtons)
{
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTPlain");
    ASSERT_NE(action, nullptr);
    window.registry()->connectActions();
    const QKeySequence sequence(Qt::CTRL | Qt::Key_P);

    QShortcutEvent ambiguous(sequence, 0, true);
    EXPECT_FALSE(QCoreApplication::sendEvent(action, &ambiguous)) << "an ambiguous shortcut is not handled";
    EXPECT_EQ(window.runs("ActTPlain"), 0);

    QShortcutEvent plain(sequence, 0, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(action, &plain));
    EXPECT_EQ(window.runs("ActTPlain"), 1);
    ASSERT_EQ(window.byShortcut.size(), 1);
    EXPECT_TRUE(window.byShortcut.last()) << "the handler sees the shortcut as the trigger";
    EXPECT_FALSE(window.registry()->triggeredByShortcut()) << "the marker is popped afterwards";

    QPushButton button(&window);
    button.setEnabled(false);
    action->setBoundButton(&button);
    EXPECT_TRUE(QCoreApplication::sendEvent(action, &plain)) << "consumed";
    EXPECT_EQ(window.runs("ActTPlain"), 1) << "without triggering";
}

TEST(Action, DynamicPropertiesAreAnnouncedFirst)
{
    TAction action(nullptr, nullptr);
    QList<QByteArray> names;
    QObject::connect(&action, &TAction::signalUpdatedProperty, [&](const QByteArray& name) { names.append(name); });
    action.setProperty("_cm_TextWhyDisabled", QStringLiteral("No file open"));
    EXPECT_EQ(names, QList<QByteArray>{"_cm_TextWhyDisabled"});
    EXPECT_EQ(TextWhyDisabled(&action), "No file open");
    EXPECT_TRUE(TextWhyDisabled(nullptr).isEmpty());
}

TEST(Action, KeysOfWidgets)
{
    struct TCase
    {
        const char* name;
        const char* key;
    };
    const TCase cases[] = {
        {"m_ActSave", "ActSave"},
        {"m_Save", ""},
        {"ActSave", ""},
        {"m_Act", "Act"},
        {"", ""},
    };
    for (const TCase& c : cases) {
        QWidget widget;
        widget.setObjectName(QLatin1String(c.name));
        EXPECT_EQ(ActionKeyOfWidget(&widget), QByteArray(c.key)) << c.name;
    }
    EXPECT_TRUE(ActionKeyOfWidget(nullptr).isEmpty());

    QWidget parent;
    auto* first = new QPushButton(&parent);
    first->setObjectName("m_ActOne");
    auto* inner = new QWidget(&parent);
    auto* second = new QPushButton(inner);
    second->setObjectName("m_ActTwo");
    (new QPushButton(&parent))->setObjectName("m_Other");
    EXPECT_EQ(FindActionButtons(&parent), (QList<QAbstractButton*>{first, second}));
}

TEST(Action, PresetHintIsAppendedOnce)
{
    RegisterTestCommands();
    TAction action(nullptr, FindActionDescriptor("ActTPreset"));
    action.setToolTip(QStringLiteral("Apply Preset"));
    action.setData(QStringLiteral("%factory%/Folder/Soft Knee.dat"));
    EXPECT_EQ(ActionPresetHint(&action), "Soft Knee");
    AppendPresetHint(&action);
    AppendPresetHint(&action);
    EXPECT_EQ(action.toolTip(), "Apply Preset (<b>Soft Knee</b>)");

    TAction plain(nullptr, FindActionDescriptor("ActTPlain"));
    plain.setData(QStringLiteral("x.dat"));
    EXPECT_TRUE(ActionPresetHint(&plain).isEmpty()) << "only commands whose data is a preset";
}

TEST(Action, CallbacksReplaceEachOther)
{
    TAction action(QStringLiteral("x"), nullptr);
    int first = 0;
    int second = 0;
    SetActionCallback(&action, [&] { ++first; });
    action.trigger();
    SetActionCallback(&action, [&] { ++second; });
    action.trigger();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(Action, PrefixedTextFollowsTheFlag)
{
    RegisterTestCommands();
    TAction action(nullptr, FindActionDescriptor("ActTPlain"));
    SetActionTextWithPrefix(&action, true, "ActTPlain", "ActTCheck");
    EXPECT_EQ(action.text(), "Check : Plain Command...");
    action.setText(QStringLiteral("changed"));
    SetActionTextWithPrefix(&action, true, "ActTPlain", "ActTCheck");
    EXPECT_EQ(action.text(), "changed") << "the same state changes nothing";
    SetActionTextWithPrefix(&action, false, "ActTPlain", "ActTCheck");
    EXPECT_EQ(action.text(), "Plain Command...");
}

TEST(Action, ToggleMessages)
{
    TAction action(QStringLiteral("&Loop Playback"), nullptr);
    EXPECT_EQ(ToggleMessageText(&action, true), "Loop Playback: <b>ON</b>");
    EXPECT_EQ(ToggleMessageText(&action, false), "Loop Playback: <b>OFF</b>");
}

TEST(Action, RichWhatsThisAddsTheShortcut)
{
    TAction action(QStringLiteral("Save"), nullptr);
    EXPECT_TRUE(RichWhatsThis(&action).isEmpty());
    action.setWhatsThis(QStringLiteral("Saves the file."));
    EXPECT_EQ(RichWhatsThis(&action), "Saves the file.");
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    const QString threeNbsp(3, QChar(0x00A0));
    EXPECT_EQ(RichWhatsThis(&action), "Saves the file.<br><br>Shortcut:" + threeNbsp + "<b>Ctrl+S</b>");
}

TEST(Action, ButtonsFollowTheirAction)
{
    QWidget parent;
    auto* button = new QPushButton(&parent);
    button->setObjectName("m_ActTCheck");
    button->setCheckable(true);
    TAction action(&parent, nullptr);
    action.setObjectName("ActTCheck");
    action.setCheckable(true);
    action.setChecked(true);
    action.setEnabled(false);
    QActionEvent event(QEvent::ActionChanged, &action);
    SyncButtonWithAction(&event);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->isChecked());
}

TEST(ActionCaches, FindByDataUntilTheActionDies)
{
    TActionCacheBA byName;
    TActionCacheInt byNumber;
    auto* named = new QAction(nullptr);
    named->setData(QByteArray("alpha"));
    auto* numbered = new QAction(nullptr);
    numbered->setData(42);
    byName.add(named);
    byNumber.add(numbered);
    EXPECT_EQ(byName.find("alpha"), named);
    EXPECT_EQ(byName.find("beta"), nullptr);
    EXPECT_EQ(byNumber.find(42), numbered);
    delete named;
    delete numbered;
    EXPECT_EQ(byName.find("alpha"), nullptr);
    EXPECT_EQ(byNumber.find(42), nullptr);
}

} // namespace
