#include "lib.qtx/source/widgets/line_edit_menu.h"

#include "lib.qtx/source/widgets/line_edit.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

namespace {

// One line per entry of a menu: its text ("-" for separators, a trailing
// ">" for sub-menus, "(off)" for disabled entries), sub-menus indented.
QStringList Describe(const QMenu* menu, const QString& indent = QString())
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + u'-');
            continue;
        }
        QString line = indent + action->text();
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        if (action->menu()) {
            lines.append(line + u'>');
            lines += Describe(action->menu(), indent + QStringLiteral("  "));
        } else {
            lines.append(line);
        }
    }
    return lines;
}

// A target of the entries that invoke a method.
class TMenuTarget : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void refresh() { ++calls; }
    int calls = 0;
};

// The associated menu of a field, as built, with the entry the test chooses.
class LineEditMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks->execMenu = [this](QMenu* menu, const QPoint&) -> QAction* {
            shown = Describe(menu);
            // As QMenu::exec, the chosen entry is triggered.
            QAction* chosen = find(menu);
            if (chosen)
                chosen->trigger();
            return chosen;
        };
        hooks->setMenuTitleBand = [this](QMenu*, const QString& title) { band = title; };
    }

    QAction* find(QMenu* menu) const
    {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                if (QAction* inner = find(action->menu()))
                    return inner;
            } else if (!choose.isEmpty() && action->text() == choose) {
                return action;
            }
        }
        return nullptr;
    }

    void setHistory(TLineEdit& field, int count)
    {
        QList<QString> history;
        for (int i = 1; i <= count; ++i)
            history.append(QStringLiteral("h%1").arg(i));
        field.setHistory(history);
    }

    TScopedWidgetHooks hooks;
    QStringList shown;
    QString band;
    QString choose;
};

TEST_F(LineEditMenu, HistoryOfFiveStaysInlineAndTheSixthGoesToMoreHistory)
{
    TLineEdit field;
    setHistory(field, 5);
    field._ExecAssociatedMenu(QRect());
    EXPECT_EQ(shown, (QStringList{"h1", "h2", "h3", "h4", "h5"}));
    EXPECT_EQ(band, QStringLiteral("History"));

    setHistory(field, 6);
    field._ExecAssociatedMenu(QRect());
    EXPECT_EQ(shown, (QStringList{"h1", "h2", "h3", "h4", "h5", "More History>", "  h6", "  -", "  Clear History"}));

    choose = QStringLiteral("Clear History");
    field._ExecAssociatedMenu(QRect());
    EXPECT_TRUE(field.history().isEmpty());
}

TEST_F(LineEditMenu, EmptyHistoryShowsOneDisabledEntry)
{
    TLineEdit field;
    field._ExecAssociatedMenu(QRect());
    EXPECT_EQ(shown, QStringList{"empty (off)"});
}

TEST_F(LineEditMenu, ChosenEntriesInsertAppendReplaceOrInvoke)
{
    TMenuTarget target;
    struct TCase
    {
        const char* name;
        ELineEditMenuKind kind;
        const char* before;
        int cursor;
        const char* data;
        const char* after;
    };
    const TCase cases[] = {
        {"append to text", ELineEditMenuKind::AppendWithSemicolon, "a.wav", 5, "b.wav", "a.wav;b.wav"},
        {"append to nothing", ELineEditMenuKind::AppendWithSemicolon, "", 0, "b.wav", "b.wav"},
        {"insert at the cursor", ELineEditMenuKind::InsertAtCursor, "name.wav", 4, "@Date@", "name@Date@.wav"},
        {"replace", ELineEditMenuKind::ReplaceText, "old", 3, "new", "new"},
        {"disabled entry", ELineEditMenuKind::Disabled, "old", 3, "new", "old"},
        {"invoke", ELineEditMenuKind::InvokeMethod, "old", 3, "refresh", "old"},
    };
    for (const TCase& c : cases) {
        TLineEdit field;
        field.setText(QString::fromLatin1(c.before));
        field.lineEdit()->setCursorPosition(c.cursor);
        QObject::connect(&field, &TLineEdit::signalWantLineEditMenuGerm,
                         [&](TLineEdit*, TLineEditMenuGerm* germ, AVariablesRegistryPtr*, QObject** provided,
                             FLineEditMenuParts* parts) {
                             EXPECT_EQ(parts->bits, 0x35);
                             TLineEditMenuSection section(int(c.kind));
                             section.title = QStringLiteral("Choices");
                             section.labels = {QStringLiteral("Pick")};
                             section.data = {QString::fromLatin1(c.data)};
                             germ->sections.append(section);
                             germ->historyWanted = false;
                             *provided = &target;
                         });
        choose = QStringLiteral("Pick");
        field._ExecAssociatedMenu(QRect());
        EXPECT_EQ(field.text(), QString::fromLatin1(c.after)) << c.name;
    }
    EXPECT_EQ(target.calls, 1);
}

TEST_F(LineEditMenu, VariableFieldsAskWithTheWiderPartsWord)
{
    TLineEdit field;
    field.setCanVariable(true);
    int parts = 0;
    QObject::connect(&field, &TLineEdit::signalWantLineEditMenuGerm,
                     [&](TLineEdit*, TLineEditMenuGerm*, AVariablesRegistryPtr*, QObject**, FLineEditMenuParts* p) {
                         parts = p->bits;
                     });
    int hookCalls = 0;
    hooks->lineEditMenu = [&](TLineEdit*, TLineEditMenuGerm&, int hookParts, AVariablesRegistryPtr&) {
        ++hookCalls;
        EXPECT_EQ(hookParts, 0x3F);
    };
    field._ExecAssociatedMenu(QRect());
    EXPECT_EQ(parts, 0x3F);
    EXPECT_EQ(hookCalls, 1) << "nobody gave a section";
}

TEST(LineEditMenuSection, FillsEntriesGroupsChecksAndSeparators)
{
    TScopedWidgetHooks hooks;
    TLineEditMenuSection section(int(ELineEditMenuKind::ReplaceText));
    section.labels = {"Plain", "Checked", "Unchecked", "", "In group"};
    section.data = {"plain", "on(true)", "off(false)", "$$---$$", "grouped"};
    section.groupNames = {"", "", "", "", "Group"};
    section.toolTips = QMap<QString, QString>{{QStringLiteral("plain"), QStringLiteral("tip")}};
    QMenu menu;
    section.fillMenu(&menu);
    EXPECT_EQ(Describe(&menu), (QStringList{"Plain", "Checked", "Unchecked", "-", "Group>", "  In group"}));
    const QList<QAction*> actions = menu.actions();
    EXPECT_EQ(actions.at(0)->toolTip(), QStringLiteral("tip"));
    EXPECT_TRUE(actions.at(1)->isCheckable());
    EXPECT_TRUE(actions.at(1)->isChecked());
    EXPECT_EQ(actions.at(1)->data().toString(), QStringLiteral("on"));
    EXPECT_FALSE(actions.at(2)->isChecked());
    EXPECT_EQ(actions.at(0)->property("_cm_DropDownMenuAction").toInt(), 3);

    TLineEditMenuSection uneven(1);
    uneven.labels = {"a", "b"};
    uneven.data = {"a"};
    QMenu empty;
    uneven.fillMenu(&empty);
    EXPECT_TRUE(empty.actions().isEmpty());
}

TEST(PopupMenuPosition, BelowTheAnchorAndPushedUpAtTheScreenBottom)
{
    QMenu menu;
    for (int i = 0; i < 3; ++i)
        menu.addAction(QStringLiteral("Entry %1").arg(i));
    const QSize size = menu.sizeHint();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect anchor(300, 100, 40, 20);
    EXPECT_EQ(GetPopupMenuPosition(nullptr, anchor, &menu, Qt::AlignLeft, false), anchor.bottomRight());
    EXPECT_EQ(GetPopupMenuPosition(nullptr, anchor, &menu, Qt::AlignRight, false),
              anchor.bottomLeft() - QPoint(size.width(), 0));
    EXPECT_EQ(GetPopupMenuPosition(nullptr, anchor, &menu, Qt::AlignLeft, true),
              anchor.bottomRight() - QPoint(0, anchor.height() + size.height()));
    const QRect low(300, screen.bottom() - 30, 40, 20);
    const QPoint pushed = GetPopupMenuPosition(nullptr, low, &menu, Qt::AlignLeft, false);
    EXPECT_EQ(pushed.y() + size.height(), screen.bottom() + 1);
}

} // namespace

#include "line_edit_menu_test.moc"
