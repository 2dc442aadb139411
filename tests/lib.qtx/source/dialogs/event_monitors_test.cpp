#include "lib.qtx/source/dialogs/event_monitors.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TCommandSink : public QObject
{
    Q_OBJECT
public:
    std::vector<int> commands;
public slots:
    void _ItemViewShortcut(int shortcut) { commands.push_back(shortcut); }
};

TEST(EventMonitorsTest, FocusClickAndNullObjects)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    std::vector<int> focus;
    CreateFocusMonitor(edit, [&](int change) { focus.push_back(change); });
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &in);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(focus, (std::vector<int>{0, 1}));

    int clicks = 0;
    CreateLeftClickEventMonitor(edit, [&](QObject* watched) { clicks += watched == edit; });
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), button, button, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(CreateFocusMonitor(nullptr, [](int) {}), nullptr);
    EXPECT_EQ(CreateMimicResizer(nullptr, edit), nullptr);
    EXPECT_EQ(CreateLeftClickEventMonitor(nullptr, [](QObject*) {}), nullptr);
}

TEST(EventMonitorsTest, MimicResizerFollowsUntilTheCompanionIsGone)
{
    QWidget window;
    auto* watched = new QWidget(&window);
    auto* companion = new QWidget(&window);
    CreateMimicResizer(watched, companion);
    watched->setGeometry(10, 20, 30, 40);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(companion->geometry(), QRect(10, 20, 30, 40));
    watched->move(50, 60);
    QApplication::processEvents();
    EXPECT_EQ(companion->pos(), QPoint(50, 60));

    delete companion;
    watched->setGeometry(1, 2, 3, 4);
    QApplication::processEvents(); // must not touch the deleted companion
    EXPECT_EQ(watched->geometry(), QRect(1, 2, 3, 4));
}

TEST(EventMonitorsTest, DropSpotAcceptsWhatItCanTake)
{
    QWidget spot;
    spot.setAcceptDrops(true); // Qt delivers drag events only to such widgets
    int dropped = 0;
    CreateWidgetDropSpotMonitor(
        &spot, [](const QMimeData* data) { return data->hasText(); }, [&](QDropEvent*) { ++dropped; });

    QMimeData text;
    text.setText(QStringLiteral("file"));
    QMimeData empty;
    QDragEnterEvent yes(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent no(QPoint(1, 1), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    no.ignore();
    QApplication::sendEvent(&spot, &yes);
    QApplication::sendEvent(&spot, &no);
    EXPECT_TRUE(yes.isAccepted());
    EXPECT_FALSE(no.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&spot, &drop);
    EXPECT_EQ(dropped, 1);
}

class ItemViewShortcutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetItemViewShortcutReceiver(&sink);
        model.appendRow(new QStandardItem(QStringLiteral("one")));
        view.setModel(&model);
        view.setCurrentIndex(model.index(0, 0));
    }
    void TearDown() override { SetItemViewShortcutReceiver(nullptr); }

    // Whether the view claims the key before the application's shortcuts.
    bool claims(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
    {
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers, text);
        event.ignore();
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    std::vector<int> pressed(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &event);
        QApplication::processEvents(); // the command is a queued call
        return std::exchange(sink.commands, {});
    }

    TCommandSink sink;
    QStandardItemModel model;
    QListView view;
};

TEST_F(ItemViewShortcutTest, ClaimsAndPostsWhatTheFlagsAllow)
{
    struct TCase
    {
        const char* name;
        int flags;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool claimed;
    };
    const TCase cases[] = {
        {"copy", 0x4, Qt::Key_C, Qt::ControlModifier, "", true},
        {"copy with shift", 0x4, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "", true},
        {"copy not allowed", 0x2, Qt::Key_C, Qt::ControlModifier, "", false},
        {"select all", 0x10, Qt::Key_A, Qt::ControlModifier, "", true},
        {"return", 0x40, Qt::Key_Return, Qt::NoModifier, "", true},
        {"return not allowed", 0x39f, Qt::Key_Return, Qt::NoModifier, "", false},
        {"delete", 0x1, Qt::Key_Delete, Qt::NoModifier, "", true},
        {"arrows always", 0, Qt::Key_Down, Qt::ShiftModifier, "", true},
        {"arrows not with alt", 0x39f, Qt::Key_Down, Qt::AltModifier, "", false},
        {"typing", 0x100, Qt::Key_K, Qt::NoModifier, "k", true},
        {"shift letter", 0x100, Qt::Key_K, Qt::ShiftModifier, "K", false},
        {"plain f is not typing", 0x100, Qt::Key_F, Qt::NoModifier, "f", false},
        {"find", 0x200, Qt::Key_F, Qt::ControlModifier, "", true},
        {"f2 edits", 0x80, Qt::Key_F2, Qt::NoModifier, "", true},
    };
    for (const TCase& c : cases) {
        auto overrider = std::make_unique<TItemViewShortcutOverrider>(&view, c.flags);
        EXPECT_EQ(claims(c.key, c.modifiers, QString::fromLatin1(c.text)), c.claimed) << c.name;
    }
}

TEST_F(ItemViewShortcutTest, KeyPressesPostCommandCodes)
{
    CreateItemViewShortcutOverrider(&view, 0x39f | 0x40);
    EXPECT_EQ(pressed(Qt::Key_C, Qt::ControlModifier), std::vector<int>{0x4});
    EXPECT_EQ(pressed(Qt::Key_X, Qt::ControlModifier), std::vector<int>{0x2});
    EXPECT_EQ(pressed(Qt::Key_F, Qt::ControlModifier), std::vector<int>{0x200});
    EXPECT_EQ(pressed(Qt::Key_Delete, Qt::NoModifier), std::vector<int>{0x1});
    EXPECT_EQ(pressed(Qt::Key_Return, Qt::NoModifier), std::vector<int>{0x40});
    EXPECT_TRUE(pressed(Qt::Key_S, Qt::ControlModifier).empty()); // 0x20 not set
    EXPECT_TRUE(pressed(Qt::Key_Delete, Qt::ShiftModifier).empty());

    // Return while an editor is open goes to the editor.
    view.setEditTriggers(QAbstractItemView::AllEditTriggers);
    view.show();
    view.edit(model.index(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(pressed(Qt::Key_Return, Qt::NoModifier).empty());
}

TEST_F(ItemViewShortcutTest, EmptyModelClaimsNothing)
{
    model.clear();
    CreateItemViewShortcutOverrider(&view, 0x3ff);
    EXPECT_FALSE(claims(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(claims(Qt::Key_Down, Qt::NoModifier));
    EXPECT_TRUE(pressed(Qt::Key_Delete, Qt::NoModifier).empty());
}

} // namespace

#include "event_monitors_test.moc"
