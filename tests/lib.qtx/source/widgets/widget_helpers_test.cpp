#include "lib.qtx/source/widgets/widget_helpers.h"

#include "lib.qtx/source/widgets/line_edit.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace {

TEST(DeferredTexts, ManyTextsForOneLabelBecomeOneSetText)
{
    QLabel label(QStringLiteral("start"));
    QToolButton button;
    auto* gone = new QLabel;
    SetTextDeferred(&label, QStringLiteral("one"));
    SetTextDeferred(&label, QStringLiteral("two"));
    SetTextDeferred(&label, QStringLiteral("three"));
    SetTextDeferred(&button, QStringLiteral("button"));
    SetTextDeferred(gone, QStringLiteral("never"));
    delete gone;
    EXPECT_EQ(DeferredTextCount(), 3);
    EXPECT_EQ(label.text(), QStringLiteral("start")) << "not before the tick";
    FlushDeferredTexts();
    EXPECT_EQ(label.text(), QStringLiteral("three"));
    EXPECT_EQ(button.text(), QStringLiteral("button"));
    EXPECT_EQ(DeferredTextCount(), 0);
}

TEST(BackgroundTexts, IconOptionsTenKeepStoredOptions)
{
    QWidget widget;
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    SetBackgroundIcon(&widget, QIcon(pixmap), 3, QStringLiteral("caption"));
    EXPECT_EQ(widget.property("BackgroundDisplayOptions").toInt(), 3);
    SetBackgroundIcon(&widget, QIcon(pixmap), 10, QStringLiteral("other"));
    EXPECT_EQ(widget.property("BackgroundDisplayOptions").toInt(), 3);
    EXPECT_EQ(widget.property("_cm_BackgroundDisplayCaption").toString(), QStringLiteral("other"));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_StyledBackground));
    SetBackgroundIcon(&widget, QIcon(), 0, QString());
    EXPECT_FALSE(widget.property("BackgroundIcon").isValid());
    EXPECT_FALSE(widget.property("BackgroundDisplayOptions").isValid());
    EXPECT_FALSE(widget.testAttribute(Qt::WA_StyledBackground));

    SetBackgroundText(&widget, QStringLiteral("Drop files here"));
    EXPECT_EQ(widget.property("_cm_BackgroundText").toString(), QStringLiteral("Drop files here"));
    SetBackgroundText(&widget, QString());
    EXPECT_FALSE(widget.property("_cm_BackgroundText").isValid());
}

TEST(TextInputs, EditableFieldsAreTheOnesTheUserCanTypeInto)
{
    struct TCase
    {
        const char* name;
        std::function<QWidget*()> make;
        bool editable;
    };
    const TCase cases[] = {
        {"line edit", [] { return new QLineEdit; }, true},
        {"read-only line edit",
         [] {
             auto* edit = new QLineEdit;
             edit->setReadOnly(true);
             return edit;
         },
         false},
        {"disabled line edit",
         [] {
             auto* edit = new QLineEdit;
             edit->setEnabled(false);
             return edit;
         },
         false},
        {"editable combo box",
         [] {
             auto* combo = new QComboBox;
             combo->setEditable(true);
             return combo;
         },
         true},
        {"plain combo box", [] { return new QComboBox; }, false},
        {"spin box", [] { return new QSpinBox; }, true},
        {"read-only text editor",
         [] {
             auto* edit = new QPlainTextEdit;
             edit->setReadOnly(true);
             return edit;
         },
         false},
        {"field of the program", [] { return new TLineEdit; }, true},
        {"read-only field of the program", [] { return new TLineEdit(nullptr, QColor(), QColor(), true); }, false},
        {"label", [] { return new QLabel; }, false},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<QWidget> widget(c.make());
        widget->ensurePolished();
        EXPECT_EQ(IsEditableInputWidget(widget.get()), c.editable) << c.name;
    }
    EXPECT_FALSE(IsEditableInputWidget(nullptr));
}

TEST(TextInputs, FocusFieldCountsWhenAskedFor)
{
    TActiveWindow window;
    auto* label = window.add(new QLabel);
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(window.focusOther());
    EXPECT_FALSE(IsTextInputActive(label, false));
    EXPECT_TRUE(IsTextInputActive(label, true));
}

TEST(WheelFocus, FocusProxyChainMustTakeWheelFocusToo)
{
    QWidget outer;
    outer.setFocusPolicy(Qt::WheelFocus);
    EXPECT_TRUE(CanTakeWheelFocus(&outer));
    QWidget proxy(&outer);
    proxy.setFocusPolicy(Qt::StrongFocus);
    outer.setFocusProxy(&proxy);
    EXPECT_FALSE(CanTakeWheelFocus(&outer));
    proxy.setFocusPolicy(Qt::WheelFocus);
    EXPECT_TRUE(CanTakeWheelFocus(&outer));
    EXPECT_FALSE(CanTakeWheelFocus(nullptr));
}

TEST(WheelFocus, FirstFocusableAncestorTakesTheFocus)
{
    TActiveWindow window;
    auto* holder = window.add(new QWidget);
    holder->setFocusPolicy(Qt::WheelFocus);
    auto* inner = new QWidget(holder);
    inner->setFocusPolicy(Qt::NoFocus);
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(window.focusOther());
    FocusFirstFocusableAncestor(inner);
    EXPECT_TRUE(holder->hasFocus());
}

TEST(CompleterMode, InlineCompletionForTheScopeOnly)
{
    QLineEdit edit;
    auto* completer = new QCompleter(QStringList{QStringLiteral("alpha")}, &edit);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    edit.setCompleter(completer);
    {
        const TScopedCompleterMode scope(&edit);
        EXPECT_EQ(completer->completionMode(), QCompleter::InlineCompletion);
    }
    EXPECT_EQ(completer->completionMode(), QCompleter::PopupCompletion);
    const TScopedCompleterMode none(nullptr);
}

TEST(OneLineHelpers, AnswerTheNeutralValueForNothing)
{
    QWidget tall;
    tall.resize(10, 30);
    QWidget wide;
    wide.resize(30, 10);
    EXPECT_EQ(WidgetShape(nullptr), 2);
    EXPECT_EQ(WidgetShape(&tall), 1);
    EXPECT_EQ(WidgetShape(&wide), 0);
    EXPECT_EQ(int(ProgressDialogWindowFlags()), 0x2001007);
    EXPECT_EQ(ParentLayout(nullptr), nullptr);
    EXPECT_FALSE(IsSelfOrAncestor(nullptr, &tall));
    EXPECT_FALSE(IsNotExplicitlyHidden(nullptr));
    tall.hide();
    EXPECT_FALSE(IsNotExplicitlyHidden(&tall));
    EXPECT_TRUE(IsNotExplicitlyHidden(&wide));
    SetHugeFixedSize(nullptr);
    UpdateWidgetSafely(nullptr);
}

TEST(OneLineHelpers, AncestryHintsAndMethods)
{
    QWidget window;
    window.setProperty("_cm_Marker", true);
    auto* middle = new QLineEdit(&window);
    auto* child = new QWidget(middle);
    EXPECT_TRUE(HasHintInAncestry(child, "_cm_Marker"));
    EXPECT_FALSE(HasHintInAncestry(child, "_cm_Other"));
    EXPECT_EQ(FindAncestorWithMethod(child, nullptr, "selectAll()"), middle);
    EXPECT_EQ(FindAncestorWithMethod(child, child, "selectAll()"), nullptr) << "stops at the stop widget";
    EXPECT_TRUE(IsSelfOrAncestor(child, &window));
    EXPECT_TRUE(IsSelfOrAncestor(child, child));
    EXPECT_FALSE(IsSelfOrAncestor(middle, child));
}

TEST(OneLineHelpers, ReplacedWidgetIsDeletedAndTheNewOneTakesItsPlace)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* inner = new QGridLayout;
    outer->addLayout(inner);
    QPointer<QWidget> old = new QLabel(QStringLiteral("old"));
    inner->addWidget(old, 1, 2);
    auto* replacement = new QLabel(QStringLiteral("new"));
    ReplaceWidgetInLayout(outer, old, replacement);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(inner->itemAtPosition(1, 2)->widget(), replacement);

    QSpacerItem* spacer = new QSpacerItem(5, 5);
    outer->addItem(spacer);
    RemoveSpacer(outer, spacer, false);
    EXPECT_NE(spacer, nullptr);
    RemoveSpacer(outer, spacer, true);
    EXPECT_EQ(spacer, nullptr);
}

TEST(OneLineHelpers, ToolTipFromActionAddsShortcutAndWhatsThisLink)
{
    TScopedWidgetHooks hooks;
    hooks->richToolTipWithWhatsThis = [](const QString& tip, const QString& whatsThis, int mode) {
        return tip + QStringLiteral(" [") + whatsThis + QStringLiteral("] ") + QString::number(mode);
    };
    QWidget widget;
    QAction action;
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    SetToolTipFromAction(&widget, QStringLiteral("Cut"), &action);
    EXPECT_EQ(widget.toolTip(), QStringLiteral("Cut\n\n") + QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText));
    EXPECT_TRUE(widget.whatsThis().isEmpty());
    action.setShortcut(QKeySequence());
    action.setWhatsThis(QStringLiteral("more"));
    SetToolTipFromAction(&widget, QStringLiteral("Cut"), &action);
    EXPECT_EQ(widget.toolTip(), QStringLiteral("Cut [more] 2"));
    EXPECT_EQ(widget.whatsThis(), QStringLiteral("more"));
}

} // namespace
