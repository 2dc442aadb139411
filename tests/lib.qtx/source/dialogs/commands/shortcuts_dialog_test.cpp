#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/commands/shortcut_catchers.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog_hooks.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kCtrlAlt = 0x04000000 | 0x08000000;
constexpr uint32_t kContext = 0x200;

const TCommandDescriptor kShortcutsDialogCommands[] = {
    {"ActSdFree", nullptr, kContext, 2, -1, nullptr, nullptr, "Free Command", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {"ActSdOther", nullptr, kContext, 2, -1, nullptr, nullptr, "Other <Command>", nullptr, nullptr, nullptr, nullptr,
     nullptr, {kCtrlAlt | 'O', 0, 0, 0}, 0, 0},
    {"ActSdFixed", nullptr, kContext, 2, -1, nullptr, nullptr, "Fixed Command", nullptr, nullptr, nullptr, nullptr,
     nullptr, {kCtrlAlt | 'X', 0, 0, 0}, ActionOption::Hardwired | ActionOption::FixedShortcut, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

class TShortcutsWindow : public QWidget
{
    Q_OBJECT
public:
    TShortcutsWindow()
        : registry(this, QByteArrayLiteral("ShortcutsDialogTest"), 0, QIcon())
    {
        RegisterActionRegistry(&registry);
    }
    TActionRegistry registry;
public slots:
    void _ActSdFree() { TActionRegistry::reportActionState(&registry, true); }
    void _ActSdOther() { TActionRegistry::reportActionState(&registry, true); }
    void _ActSdFixed() { TActionRegistry::reportActionState(&registry, true); }
};

template<typename T>
T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(name);
    return child;
}

void Press(QWidget* field, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(field, &press);
}

void ClickOk(QWidget* dialog)
{
    Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok)->click();
}

TKeyShortcut Shortcut(const char* key, int32_t code)
{
    TKeyShortcut shortcut{TActionKey(key)};
    shortcut.keys = {code, 0, 0, 0};
    return shortcut;
}

int32_t FirstStroke(const char* key)
{
    TKeyShortcut found;
    return FindKeyShortcut(key, found) ? found.keys[0] : 0;
}

class ShortcutsDialogTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterActionDescriptors(kShortcutsDialogCommands); }
    void SetUp() override
    {
        ClearKeyShortcuts();
        window = std::make_unique<TShortcutsWindow>();
        for (const char* key : {"ActSdFree", "ActSdOther", "ActSdFixed"})
            window->registry.createAction(key);
    }
    void TearDown() override
    {
        window.reset();
        ClearKeyShortcuts();
    }

    int edit(const char* key, int strict, TModalScript::TAnswer inDialog, QList<TModalScript::TAnswer> more = {},
             int* found = nullptr)
    {
        script = std::make_unique<TModalScript>();
        script->add(std::move(inDialog));
        for (TModalScript::TAnswer& answer : more)
            script->add(std::move(answer));
        return EditShortcuts(nullptr, QString(), &window->registry, strict, ShortcutKeys | ShortcutKeyword | ShortcutMidi,
                             0, key, found);
    }

    std::unique_ptr<TShortcutsWindow> window;
    std::unique_ptr<TModalScript> script;
};

TEST_F(ShortcutsDialogTest, ReboundCommandWorksAtOnceAndAfterRestart)
{
    int found = 0;
    bool secondEnabled = false;
    bool onlyKeysShown = false;
    const int changed = edit(
        "ActSdFree", 0,
        [&](QWidget* dialog) {
            onlyKeysShown = Child<QGroupBox>(dialog, "m_keyGroupBox")->isVisibleTo(dialog)
                && !Child<QGroupBox>(dialog, "m_keywordGroupBox")->isVisibleTo(dialog)
                && !Child<QGroupBox>(dialog, "m_midiGroupBox")->isVisibleTo(dialog)
                && !Child<QGroupBox>(dialog, "m_mouseGestureGroupBox")->isVisibleTo(dialog);
            Press(Child<TKeyCatcher>(dialog, "m_1stKey"), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
            secondEnabled = Child<TKeyCatcher>(dialog, "m_2ndKey")->isEnabled();
            ClickOk(dialog);
        },
        {}, &found);
    EXPECT_TRUE(onlyKeysShown);
    EXPECT_TRUE(secondEnabled);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(changed, ShortcutKeys);
    EXPECT_EQ(FirstStroke("ActSdFree"), int32_t(kCtrlAlt | Qt::Key_K));
    // At once: the window's action carries the new sequence.
    EXPECT_EQ(window->registry.action("ActSdFree")->shortcut(),
              QKeySequence(QKeyCombination::fromCombined(int(kCtrlAlt | Qt::Key_K))));

    // After a restart: the table written and read back.
    TArchiveSerializer writer(0, "KeyShortcuts");
    WriteKeyShortcuts(writer);
    writer.finish();
    ClearKeyShortcuts();
    TArchiveDeserializer reader(0, writer.data(), false, false);
    ReadKeyShortcuts(reader);
    EXPECT_EQ(FirstStroke("ActSdFree"), int32_t(kCtrlAlt | Qt::Key_K));
}

TEST_F(ShortcutsDialogTest, ConflictsAskRemoveOrRefuse)
{
    struct TCase
    {
        const char* name;
        int strict;
        int32_t code;                       // the stroke typed for ActSdFree
        QList<QMessageBox::StandardButton> answers; // to the questions, in order
        bool stored;
        int32_t otherAfter;                 // the other command's first stroke afterwards
        const char* otherKey;
    };
    const int32_t other = int32_t(kCtrlAlt | 'O');
    const int32_t fixed = int32_t(kCtrlAlt | 'X');
    const TCase cases[] = {
        {"override question, No keeps both", 0, other, {QMessageBox::No}, true, other, "ActSdOther"},
        {"override question, Yes removes", 0, other, {QMessageBox::Yes}, true, 0, "ActSdOther"},
        {"override question, Cancel stays", 0, other, {QMessageBox::Cancel}, false, other, "ActSdOther"},
        {"strict, OK removes", 1, other, {QMessageBox::Ok}, true, 0, "ActSdOther"},
        {"strict, Cancel stays", 1, other, {QMessageBox::Cancel}, false, other, "ActSdOther"},
        {"hardwired is refused", 1, fixed, {QMessageBox::Ok}, false, fixed, "ActSdFixed"},
    };
    for (const TCase& c : cases) {
        ClearKeyShortcuts();
        StoreKeyShortcut(Shortcut("ActSdOther", other));
        QString usedBy;
        bool stillOpen = false;
        QList<TModalScript::TAnswer> questions;
        for (QMessageBox::StandardButton button : c.answers)
            questions.append(TModalScript::button(button));
        const int changed = edit(
            "ActSdFree", c.strict,
            [&](QWidget* dialog) {
                const int key = c.code & 0x01FFFFFF;
                Press(Child<TKeyCatcher>(dialog, "m_1stKey"), key, Qt::ControlModifier | Qt::AltModifier);
                usedBy = Child<QLabel>(dialog, "m_keyUsedBy")->text();
                // The questions open from a call of its own: the script does
                // not answer while this answer still runs.
                QTimer::singleShot(0, dialog, [&stillOpen, dialog] {
                    ClickOk(dialog);
                    stillOpen = dialog->isVisible();
                    if (stillOpen)
                        static_cast<QDialog*>(dialog)->reject();
                });
            },
            questions);
        EXPECT_TRUE(usedBy.contains(QStringLiteral("Already Used By:"))) << c.name;
        EXPECT_EQ(usedBy.contains(QStringLiteral("hardwired shortcut")), c.code == fixed) << c.name;
        EXPECT_FALSE(usedBy.contains(QStringLiteral("<Command>"))) << c.name << ": the name is text";
        EXPECT_EQ(stillOpen, !c.stored) << c.name;
        EXPECT_EQ(changed != 0, c.stored) << c.name;
        EXPECT_EQ(FirstStroke("ActSdFree"), c.stored ? c.code : 0) << c.name;
        if (c.code == fixed) // a default that never joined the table still conflicts
            EXPECT_EQ(FindKeyShortcutConflict(Shortcut("ActSdFree", fixed)), c.otherKey) << c.name;
        else
            EXPECT_EQ(FirstStroke(c.otherKey), c.otherAfter) << c.name;
        EXPECT_EQ(script->unexpected, 0) << c.name;
        EXPECT_EQ(script->shown(), 1 + int(c.answers.size())) << c.name;
    }
}

TEST_F(ShortcutsDialogTest, StrokesChainAndClear)
{
    StoreKeyShortcut(Shortcut("ActSdFree", int32_t(kCtrlAlt | 'A')));
    QWidget* focusAfterFourth = nullptr;
    QWidget* first = nullptr;
    bool clearedDisabled = false;
    const int changed = edit("ActSdFree", 0, [&](QWidget* dialog) {
        first = Child<TKeyCatcher>(dialog, "m_1stKey");
        dialog->activateWindow();
        for (const char* name : {"m_2ndKey", "m_3rdKey", "m_4thKey"})
            Press(Child<TKeyCatcher>(dialog, name), Qt::Key_B, Qt::ControlModifier);
        focusAfterFourth = dialog->focusWidget();
        Child<QPushButton>(dialog, "m_clearKeys")->click();
        clearedDisabled = !Child<TKeyCatcher>(dialog, "m_2ndKey")->isEnabled()
            && Child<TKeyCatcher>(dialog, "m_1stKey")->text().isEmpty();
        ClickOk(dialog);
    });
    EXPECT_EQ(focusAfterFourth, first);
    EXPECT_TRUE(clearedDisabled);
    // All strokes cleared: the entry goes.
    EXPECT_EQ(changed, ShortcutKeys);
    EXPECT_EQ(FirstStroke("ActSdFree"), 0);
}

TEST_F(ShortcutsDialogTest, FixedShortcutShowsInADisabledGroup)
{
    TKeyShortcut fixed;
    ASSERT_TRUE(FindKeyShortcut("ActSdFixed", fixed));
    int found = 0;
    bool groupDisabled = false;
    QString shown;
    const int changed = edit(
        "ActSdFixed", 1,
        [&](QWidget* dialog) {
            groupDisabled = !Child<QGroupBox>(dialog, "m_keyGroupBox")->isEnabled();
            shown = Child<TKeyCatcher>(dialog, "m_1stKey")->text();
            ClickOk(dialog);
        },
        {}, &found);
    EXPECT_TRUE(groupDisabled);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(found, ShortcutKeys);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(FirstStroke("ActSdFixed"), int32_t(kCtrlAlt | 'X'));
}

TEST(ShortcutCatchers, KeyCatcherFocusFlagAndBackground)
{
    QWidget window;
    auto* catcher = new TKeyCatcher(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    const QColor base = catcher->palette().color(QPalette::Active, QPalette::Base);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(catcher, &in);
    EXPECT_TRUE(KeyCatcherHasFocus());
    EXPECT_EQ(catcher->palette().color(QPalette::Active, QPalette::Base), CatcherFocusBackground());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(catcher, &out);
    EXPECT_FALSE(KeyCatcherHasFocus());
    EXPECT_EQ(catcher->palette().color(QPalette::Active, QPalette::Base), base);

    // A key that cannot be a stroke leaves the field as it was, and nothing is typed.
    Press(catcher, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(catcher->code, 0);
    EXPECT_TRUE(catcher->text().isEmpty());
    Q_UNUSED(other);
}

} // namespace

#include "shortcuts_dialog_test.moc"
