// The GUI application object of the test program: its state, its hooks and
// the filter every event passes (offscreen platform).

#include "app_test_support.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/drag_handlers.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_state.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWhatsThis>

#include <limits>
#include <memory>

namespace {

TGuiApplication& App()
{
    return *TheGuiApplication();
}

// A main window with the operations the application calls by name.
class TTestMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    void onXButton1() { calls.append(QStringLiteral("onXButton1")); }
    void onXButton2() { calls.append(QStringLiteral("onXButton2")); }
    void onModifierKey(int key) { calls.append(QStringLiteral("onModifierKey %1").arg(key)); }
    void _ActExitApp() { calls.append(QStringLiteral("_ActExitApp")); }
};

// Counts the events of chosen types that reach it.
class TEventCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int count(QEvent::Type type) const { return m_counts.value(type); }
    QList<int> keys;
    Qt::KeyboardModifiers lastModifiers;

protected:
    bool event(QEvent* event) override
    {
        ++m_counts[event->type()];
        if (event->type() == QEvent::KeyPress) {
            keys.append(static_cast<QKeyEvent*>(event)->key());
            lastModifiers = static_cast<QKeyEvent*>(event)->modifiers();
        }
        if (event->type() == QEvent::MouseButtonPress)
            event->accept();
        return QWidget::event(event);
    }

private:
    QHash<int, int> m_counts;
};

class TObjectEventCounter : public QObject
{
public:
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool event(QEvent* event) override
    {
        ++m_counts[event->type()];
        return QObject::event(event);
    }

private:
    QHash<int, int> m_counts;
};

class TMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;
};

class TMainWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

QMouseEvent MousePress(Qt::MouseButton button, QPointF global = QPointF(10, 10))
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), global, button, button, Qt::NoModifier);
}

// Every test leaves the hooks and the main window as it found them.
class GuiApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GuiHooks() = TGuiHooks();
        App().setMainWindow(nullptr);
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        QWhatsThis::hideText();
    }
};

TEST_F(GuiApplicationTest, ScreenClassFollowsTheAvailableWidth)
{
    const std::pair<int, int> cases[] = {{1024, 2}, {1919, 2}, {1920, 3}, {2559, 3}, {2560, 4}, {7680, 4}};
    for (const auto& [width, screenClass] : cases)
        EXPECT_EQ(ScreenClassForWidth(width), screenClass) << width;
    EXPECT_NE(App().screenClass(), std::numeric_limits<int>::max()) << "set from the primary screen";
}

TEST_F(GuiApplicationTest, FeatureMasksFollowTheFlags)
{
    struct TCase
    {
        bool a, b, c, d, e;
        int command;  // of 0x1F
        int shortcut; // of 0x1F
    };
    const TCase cases[] = {
        {false, false, true, true, true, 0x07, 0x19},
        {true, true, true, true, true, 0x1F, 0x1F},
        {true, true, false, false, false, 0x1C, 0x0F},
        {false, false, false, false, false, 0x04, 0x09},
    };
    TGuiApplication& app = App();
    const bool saved[] = {app.commandFeatureA, app.commandFeatureB, app.commandFeatureC, app.commandFeatureD,
                          app.commandFeatureE};
    for (const TCase& c : cases) {
        app.commandFeatureA = c.a;
        app.commandFeatureB = c.b;
        app.commandFeatureC = c.c;
        app.commandFeatureD = c.d;
        app.commandFeatureE = c.e;
        EXPECT_EQ(app.maskCommandFeatures(0x1F), c.command);
        EXPECT_EQ(app.maskShortcutFeatures(0x1F), c.shortcut);
    }
    app.commandFeatureA = saved[0];
    app.commandFeatureB = saved[1];
    app.commandFeatureC = saved[2];
    app.commandFeatureD = saved[3];
    app.commandFeatureE = saved[4];
}

TEST_F(GuiApplicationTest, ColorSchemeChangesRunTheCallbacksInOrder)
{
    QStringList order;
    GuiHooks().applyColorScheme = [&order] { order.append(QStringLiteral("apply")); };
    GuiHooks().selectColorScheme = [&order](int id) { order.append(QStringLiteral("select %1").arg(id)); };
    // The callback lists keep what they get for the whole run: registered once.
    static QStringList* recorded = nullptr;
    static const bool registered = [] {
        App().addThemeChangeCallback([] {
            if (recorded)
                recorded->append(QStringLiteral("before"));
        });
        App().addThemeChangedCallback([] {
            if (recorded)
                recorded->append(QStringLiteral("after"));
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    recorded = &order;
    QObject context;
    QObject::connect(&App(), &TGuiApplication::signalNewTheme, &context,
                     [&order] { order.append(QStringLiteral("signal")); });

    const int active = ActiveColorSchemeId();
    const QVariant stored = App().startupValue(QStringLiteral("ThemeId"));
    EXPECT_EQ(App().setColorScheme(active), -1);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(App().startupValue(QStringLiteral("ThemeId")), stored) << "an unchanged scheme is not stored";

    const int other = active == 0 ? 2 : 0;
    EXPECT_EQ(App().setColorScheme(other), active);
    EXPECT_EQ(order, (QStringList{QStringLiteral("select %1").arg(other), "before", "apply", "after", "signal"}));
    EXPECT_EQ(App().startupValue(QStringLiteral("ThemeId")).toInt(), other);
    EXPECT_TRUE(App().isThemeChanged());

    // An open colour editor takes over the colour refresh only: the
    // callbacks and the signal still run.
    order.clear();
    GuiHooks().reapplySchemeInColorEditor = [] { return true; };
    EXPECT_EQ(App().setColorScheme(active), other);
    EXPECT_EQ(order, (QStringList{QStringLiteral("select %1").arg(active), "before", "after", "signal"}));
    recorded = nullptr;
}

TEST(GuiApplicationStart, ThemeIdOfTheStartupFile)
{
    const std::pair<QVariant, int> cases[] = {{QVariant(), 2}, {QVariant(1), 0}, {QVariant(0), 0}, {QVariant(3), 3}};
    for (const auto& [stored, active] : cases) {
        FreshApplication fresh;
        if (stored.isValid())
            fresh.writeStartup({{"ThemeId", stored}});
        fresh.run([expected = active]() -> std::string {
            if (ActiveColorSchemeId() != expected)
                return "scheme " + std::to_string(ActiveColorSchemeId());
            return {};
        });
    }
}

TEST_F(GuiApplicationTest, GeneralLayoutsHoldWorkBackUntilTheLastEnds)
{
    App().startRunning();
    int ended = 0;
    QObject context;
    QObject::connect(&App(), &TGuiApplication::signalGeneralWindowLayoutEnded, &context, [&ended] { ++ended; });
    App().notifyGeneralWindowLayout(false);
    App().notifyGeneralWindowLayout(false);
    App().notifyGeneralWindowLayout(true);
    EXPECT_TRUE(App().isInStartupOrLayout());
    EXPECT_EQ(ended, 0);
    App().notifyGeneralWindowLayout(true);
    EXPECT_FALSE(App().isInStartupOrLayout());
    EXPECT_EQ(ended, 1);
}

TEST_F(GuiApplicationTest, CommandBarCustomizationOncePerPart)
{
    QList<std::tuple<QByteArray, bool, bool>> emitted;
    QObject context;
    QObject::connect(&App(), &TGuiApplication::signalCommandBarCustomization, &context,
                     [&emitted](const TActionKey& key, bool standard, bool custom) {
                         emitted.append({key, standard, custom});
                     });
    App().emitCommandBarCustomization("MenuA|MenuB|MenuC", false);
    const QList<std::tuple<QByteArray, bool, bool>> expected = {
        {"MenuA", false, true}, {"MenuB", false, true}, {"MenuC", false, true}};
    EXPECT_EQ(emitted, expected);
}

TEST_F(GuiApplicationTest, SubMenuEntriesFollowWhatTheyHold)
{
    QMenu top;
    QMenu deadMenu(QStringLiteral("dead"));
    deadMenu.addSeparator();
    deadMenu.addAction(QStringLiteral("off"))->setEnabled(false);
    QMenu liveMenu(QStringLiteral("live"));
    QMenu inner(QStringLiteral("inner"));
    inner.addAction(QStringLiteral("on"));
    liveMenu.addMenu(&inner);
    QAction* dead = top.addMenu(&deadMenu);
    QAction* live = top.addMenu(&liveMenu);
    live->setEnabled(false);
    QObject::connect(&top, &QMenu::aboutToShow, &App(), &TGuiApplication::_DisableUnusedSubMenus);
    emit top.aboutToShow();
    EXPECT_FALSE(dead->isEnabled());
    EXPECT_TRUE(live->isEnabled());
}

TEST_F(GuiApplicationTest, QuitOnlyAsksTheMainWindowInARegularRun)
{
    TTestMainWindow window;
    App().setMainWindow(&window);
    bool documentsClosed = false;
    GuiHooks().closeAllDocuments = [&documentsClosed] { documentsClosed = true; };
    App()._Quit();
    EXPECT_TRUE(window.calls.isEmpty()) << "queued, not called";
    EXPECT_TRUE(PumpUntil([&window] { return !window.calls.isEmpty(); }));
    EXPECT_EQ(window.calls, QStringList{"_ActExitApp"});
    EXPECT_FALSE(documentsClosed);
    EXPECT_FALSE(App().isQuitting());
}

TEST_F(GuiApplicationTest, DialogFontComesFromTheFirstWidget)
{
    QWidget first;
    QFont font = first.font();
    font.setPointSize(13);
    first.setFont(font);
    EXPECT_EQ(App().dialogFont(&first, false), std::numeric_limits<int>::max());
    QWidget second;
    EXPECT_EQ(App().dialogFont(&second, true), 13);
    EXPECT_EQ(second.font().pointSize(), 13);
}

TEST_F(GuiApplicationTest, ShortcutContextsOverlap)
{
    struct TCase
    {
        int a, b;
        bool overlap;
    };
    const TCase cases[] = {
        {1100, 512, true}, {512, 768, true}, {0x300, 0x3FF, true}, {0x301, 0x302, false},
        {256, 0x10200, true}, {0x10100, 0x10101, true}, {0x10101, 0x10102, false}, {0x10100, 0x10100, true}, {1279, 768, true},
        {1280, 768, false}, {768, 512, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(App().shortcutContextsOverlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
        EXPECT_EQ(App().shortcutContextsOverlap(c.b, c.a), c.overlap) << c.b << " " << c.a;
    }
}

TEST_F(GuiApplicationTest, XButtonsGoToTheTaggedAncestorOrTheMainWindow)
{
    TTestMainWindow window;
    auto* central = new QWidget;
    auto* tagged = new TEventCounter(central);
    auto* inner = new TEventCounter(tagged);
    window.setCentralWidget(central);
    tagged->setProperty("_cm_UseXMouseButton", true);
    window.show();
    App().setMainWindow(&window);

    QMouseEvent press = MousePress(Qt::XButton1);
    EXPECT_TRUE(QCoreApplication::sendEvent(inner, &press));
    EXPECT_EQ(tagged->count(QEvent::MouseButtonPress), 1);
    EXPECT_EQ(inner->count(QEvent::MouseButtonPress), 0);
    EXPECT_TRUE(window.calls.isEmpty());

    auto* plain = new TEventCounter(central);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(PumpUntil([&window] { return window.isActiveWindow(); }));
    QMouseEvent back = MousePress(Qt::XButton1);
    EXPECT_TRUE(QCoreApplication::sendEvent(plain, &back));
    QMouseEvent forward = MousePress(Qt::XButton2);
    EXPECT_TRUE(QCoreApplication::sendEvent(plain, &forward));
    EXPECT_EQ(window.calls, (QStringList{"onXButton1", "onXButton2"}));
    EXPECT_EQ(plain->count(QEvent::MouseButtonPress), 0);
}

TEST_F(GuiApplicationTest, PressesAreRecordedWithRoundedPositions)
{
    TEventCounter widget;
    QMouseEvent press = MousePress(Qt::LeftButton, QPointF(10.5, -3.5));
    QCoreApplication::sendEvent(&widget, &press);
    EXPECT_EQ(LastPressedObject(), &widget);
    EXPECT_EQ(LastPressPosition(), QPoint(11, -4));
    EXPECT_EQ(RecentPressPosition(LastPressTime() + 500), QPoint(11, -4));
    EXPECT_EQ(RecentPressPosition(LastPressTime() + 501), QPoint(-1, -1));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), QPointF(10, 10), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
    EXPECT_EQ(LastPressedObject(), nullptr);
}

TEST_F(GuiApplicationTest, DropsRightAfterADragStartBecomeDragLeaves)
{
    struct TCase
    {
        int64_t since;
        bool dropped;
    };
    for (const TCase c : {TCase{140, false}, TCase{150, true}, TCase{1000, true}}) {
        // Not a widget: the drop reaches it without a drag in progress.
        TObjectEventCounter target;
        QMimeData data;
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        SetDragStartTime(ElapsedMilliseconds() - c.since);
        QCoreApplication::sendEvent(&target, &drop);
        EXPECT_EQ(target.count(QEvent::Drop), c.dropped ? 1 : 0) << c.since;
        EXPECT_EQ(target.count(QEvent::DragLeave), c.dropped ? 0 : 1) << c.since;
    }
    SetDragStartTime(0);
}

// A widget that resizes itself from inside its resize events.
class TResizingWidget : public QWidget
{
public:
    int received = 0;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        ++received;
        if (received > 20)
            return;
        QResizeEvent again(QSize(received, received), size());
        QCoreApplication::sendEvent(this, &again);
    }
};

TEST_F(GuiApplicationTest, NestedResizesStopBeyondThreeLevels)
{
    TResizingWidget widget;
    QResizeEvent first(QSize(5, 5), QSize(4, 4));
    QCoreApplication::sendEvent(&widget, &first);
    EXPECT_EQ(widget.received, 4);
}

TEST_F(GuiApplicationTest, ShiftF1EntersWhatsThisMode)
{
    TEventCounter widget;
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F1, Qt::ShiftModifier);
    override.ignore();
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &override));
    EXPECT_TRUE(override.isAccepted());
    EXPECT_EQ(widget.count(QEvent::ShortcutOverride), 0);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &press));
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(widget.count(QEvent::KeyPress), 0);
    QWhatsThis::leaveWhatsThisMode();

    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &plain);
    EXPECT_EQ(widget.count(QEvent::KeyPress), 1) << "F1 alone is delivered";
}

TEST_F(GuiApplicationTest, KeypadDigitsReachTheProgramsMenusAsPlainDigits)
{
    TMenu menu;
    menu.addAction(QStringLiteral("one"));
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    TEventCounter widget;
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&widget, &five);
    EXPECT_EQ(widget.lastModifiers & Qt::KeypadModifier, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&widget, &letter);
    EXPECT_EQ(widget.lastModifiers & Qt::KeypadModifier, Qt::KeypadModifier) << "only digits";
    menu.close();
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&widget, &again);
    EXPECT_EQ(widget.lastModifiers & Qt::KeypadModifier, Qt::KeypadModifier) << "no menu open";
}

TEST_F(GuiApplicationTest, DoubleClicksAreSwallowedUntilTheirTime)
{
    TEventCounter widget;
    const auto doubleClick = [&widget] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &click);
    };
    App().swallowDoubleClicksUntil(ElapsedMilliseconds() + 60000);
    doubleClick();
    EXPECT_EQ(widget.count(QEvent::MouseButtonDblClick), 0);
    App().swallowDoubleClicksUntil(ElapsedMilliseconds() - 1);
    doubleClick();
    doubleClick();
    EXPECT_EQ(widget.count(QEvent::MouseButtonDblClick), 2);
}

TEST_F(GuiApplicationTest, AmbiguousShortcutsAreResolvedInTheWindows)
{
    TTestMainWindow window;
    App().setMainWindow(&window);
    QWidget* resolvedIn = nullptr;
    GuiHooks().triggerShortcutInWindow = [&](const QKeySequence&, QWidget* candidate) {
        if (candidate != &window)
            return false;
        resolvedIn = candidate;
        return true;
    };
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Shortcuts.info=true"));
    TEventCounter target;
    QShortcutEvent ambiguous(QKeySequence(QStringLiteral("Ctrl+K")), 0, true);
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &ambiguous));
    EXPECT_EQ(resolvedIn, &window) << "the (inactive) main window took it";
    EXPECT_EQ(target.count(QEvent::Shortcut), 0);
    EXPECT_FALSE(App().isInShortcutEvent());

    GuiHooks().triggerShortcutInWindow = [](const QKeySequence&, QWidget*) { return false; };
    {
        TLogCapture capture;
        QShortcutEvent unresolved(QKeySequence(QStringLiteral("Ctrl+K")), 0, true);
        QCoreApplication::sendEvent(&target, &unresolved);
        QShortcutEvent plain(QKeySequence(QStringLiteral("Ctrl+J")), 0, false);
        QCoreApplication::sendEvent(&target, &plain);
        const auto texts = capture.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Ambiguous shortcut: Ctrl+K")), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Shortcut Confirmed: Ctrl+J")), texts.end());
    }
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(target.count(QEvent::Shortcut), 2) << "delivered normally";
}

TEST_F(GuiApplicationTest, SuppressedAndHarmfulEventsAreDropped)
{
    TEventCounter widget;
    UpdateSuppressionMap().getOrInsert(&widget) = 1;
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&widget, &update);
    EXPECT_EQ(widget.count(QEvent::UpdateRequest), 0);
    UpdateSuppressionMap().remove(&widget);
    QCoreApplication::sendEvent(&widget, &update);
    EXPECT_EQ(widget.count(QEvent::UpdateRequest), 1);

    QDialogButtonBox box;
    int styleChanges = 0;
    struct TFilter : QObject
    {
        int* count;
        explicit TFilter(int* count) : count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::StyleChange)
                ++*count;
            return false;
        }
    } filter(&styleChanges);
    box.installEventFilter(&filter);
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(&box, &styleChange);
    EXPECT_EQ(styleChanges, 0);
}

TEST_F(GuiApplicationTest, UpdateSuppressionMapStaysSortedBeyondEightEntries)
{
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (int i = 0; i < 12; ++i)
        widgets.push_back(std::make_unique<QWidget>());
    TUpdateSuppressionMap& map = UpdateSuppressionMap();
    for (int i = 11; i >= 0; --i)
        map.getOrInsert(widgets[i].get()) = i;
    EXPECT_EQ(map.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(map.contains(widgets[i].get()));
        EXPECT_EQ(map.getOrInsert(widgets[i].get()), i);
    }
    EXPECT_EQ(map.size(), 12);
    for (const auto& widget : widgets)
        map.remove(widget.get());
    EXPECT_TRUE(map.isEmpty());
}

TEST_F(GuiApplicationTest, StopLayoutPropagationDropsTheAncestorsRequests)
{
    QWidget window;
    auto* middle = new QWidget(&window);
    auto* leaf = new QWidget(middle);
    leaf->setProperty("_cm_StopLayoutPropagation", true);
    QCoreApplication::postEvent(middle, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::postEvent(&window, new QEvent(QEvent::LayoutRequest));
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(leaf, &request);
    int delivered = 0;
    struct TFilter : QObject
    {
        int* count;
        explicit TFilter(int* count) : count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++*count;
            return false;
        }
    } filter(&delivered);
    middle->installEventFilter(&filter);
    window.installEventFilter(&filter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(delivered, 0);
}

TEST_F(GuiApplicationTest, MouseReleaseCallsRunOnceAllButtonsAreUp)
{
    TEventCounter widget;
    int calls = 0;
    auto gone = std::make_unique<QObject>();
    App().callWhenMouseReleased(&widget, [&calls] { ++calls; });
    App().callWhenMouseReleased(&widget, [&calls] { calls += 100; }); // the object already waits
    App().callWhenMouseReleased(gone.get(), [&calls] { calls += 1000; });
    App().callWhenMouseReleased(nullptr, [&calls] { calls += 10000; });
    gone.reset();
    EXPECT_TRUE(App().hasMouseReleaseCalls());
    QObject dragOverEditor;
    AddDragHandler(&dragOverEditor);
    QMouseEvent stillDown(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &stillDown);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(IsDragInProgress());
    QMouseEvent allUp(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &allUp);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(App().hasMouseReleaseCalls());
    // A drag over an editor ends with the buttons too.
    EXPECT_FALSE(IsDragInProgress());
}

// While an input event is delivered it is the current one; afterwards the last.
class TInputTypeProbe : public QWidget
{
public:
    int seenCurrent = -1;

protected:
    void keyPressEvent(QKeyEvent*) override { seenCurrent = TheGuiApplication()->currentInputType(); }
};

TEST_F(GuiApplicationTest, InputEventsAreTracked)
{
    TInputTypeProbe probe;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&probe, &key);
    EXPECT_EQ(probe.seenCurrent, int(QEvent::KeyPress));
    EXPECT_EQ(App().currentInputType(), 0);
    EXPECT_EQ(App().lastInputType(), int(QEvent::KeyPress));
    EXPECT_EQ(App().keyboardModifiers(), Qt::ControlModifier);
    EXPECT_EQ(App().modifierMode(), 1);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&probe, &shift);
    EXPECT_EQ(App().modifierMode(), 0);
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_B, Qt::AltModifier);
    QCoreApplication::sendEvent(&probe, &alt);
    EXPECT_EQ(App().modifierMode(), 2);
}

TEST_F(GuiApplicationTest, ModifierKeysReachTheMainWindowAndResetTheTabCount)
{
    TTestMainWindow window;
    App().setMainWindow(&window);
    TEventCounter widget;
    gNextTabWinPresses = 3;
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &control);
    EXPECT_EQ(gNextTabWinPresses, 0);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("onModifierKey %1").arg(int(Qt::Key_Control))});
}

// Input that scheduled a repaint outside the timer's tick makes the timer
// tick at once; a repaint the tick itself asked for does not.
TEST_F(GuiApplicationTest, InputAfterAScheduledRepaintTicksTheTimer)
{
    App().startRunning();
    int ticks = 0;
    struct TObserver
    {
        int* ticks;
        void onTick() { ++*ticks; }
    } observer{&ticks};
    TSubjectConnection connection = App().masterTimer().rateGroup(100).observe<&TObserver::onTick>(&observer);
    TEventCounter widget;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &key);
    EXPECT_EQ(ticks, 0);
    NoteWidgetUpdateScheduled();
    QCoreApplication::sendEvent(&widget, &key);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(WidgetUpdateScheduled());

    NoteWidgetUpdateScheduled();
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&widget, &update);
    EXPECT_EQ(ticks, 1) << "a repaint only clears the flag";
    EXPECT_FALSE(WidgetUpdateScheduled());
}

TEST_F(GuiApplicationTest, WhatsThisLinksStayForTheirLength)
{
    QWidget widget;
    widget.setWhatsThis(QStringLiteral("twenty characters!!!"));
    ASSERT_EQ(widget.whatsThis().size(), 20);
    App()._LinkActivated(&widget, QStringLiteral("_WhatsThis_"));
    const int id = static_cast<TTestApplication&>(App()).whatsThisTimer();
    ASSERT_NE(id, 0);
    EXPECT_EQ(TTestApplication::whatsThisDurationOf(widget.whatsThis()), 2000);
    // A coarse timer may fire up to 5 % late.
    const int remaining = QAbstractEventDispatcher::instance()->remainingTime(id);
    EXPECT_GT(remaining, 1800);
    EXPECT_LE(remaining, 2100);

    QStringList links;
    App().setHelpAssistant(std::make_unique<QObject>());
    GuiHooks().showHelp = [&links](const QString& link) { links.append(link); };
    App()._LinkActivated(&widget, QStringLiteral("page.html"));
    EXPECT_EQ(links, QStringList{"page.html"});
    App().setHelpAssistant(nullptr);
}

TEST_F(GuiApplicationTest, SyntheticShortcutsArriveAsKeysOfTheirCode)
{
    TTestMainWindow window;
    auto* widget = new TEventCounter;
    window.setCentralWidget(widget);
    App().setMainWindow(&window);
    QCoreApplication::postEvent(&App(), new TSyntheticShortcutEvent(0x7F000123));
    QCoreApplication::sendPostedEvents(&App(), TGuiApplication::syntheticShortcutEventType());
    EXPECT_EQ(widget->keys, QList<int>{}) << "no focus: the main window gets it";
    widget->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    widget->setFocus();
    ASSERT_TRUE(PumpUntil([widget] { return widget->hasFocus(); }));
    QCoreApplication::postEvent(&App(), new TSyntheticShortcutEvent(0x7F000123));
    QCoreApplication::sendPostedEvents(&App(), TGuiApplication::syntheticShortcutEventType());
    EXPECT_EQ(widget->keys, QList<int>{0x1F000123});
}

TEST_F(GuiApplicationTest, ZOrderOfOtherMainWindows)
{
    TMainWindow first;
    TMainWindow second;
    QWidget plain;
    QEvent change(QEvent::ZOrderChange);
    QCoreApplication::sendEvent(&first, &change);
    QCoreApplication::sendEvent(&second, &change);
    QCoreApplication::sendEvent(&plain, &change);
    ASSERT_GE(MainWindowZOrder().size(), 2);
    EXPECT_EQ(MainWindowZOrder().at(0), &second);
    EXPECT_EQ(MainWindowZOrder().at(1), &first);
    QCoreApplication::sendEvent(&first, &change);
    EXPECT_EQ(MainWindowZOrder().at(0), &first);
}

TEST_F(GuiApplicationTest, CommandLinesAreSplitIntoQuotedTokens)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("\"a b.wav\" \"c.wav\""), {"a b.wav", "c.wav"}},
        {QStringLiteral("before \"x\" between \"y\" after"), {"x", "y"}},
        {QStringLiteral("a\"\"b"), {}},
        {QStringLiteral("\"open \"last"), {"open "}},
        {QString(), {}},
    };
    for (const auto& [line, tokens] : cases)
        EXPECT_EQ(App().splitCommandLine(line), tokens) << line.toStdString();
}

TEST_F(GuiApplicationTest, CommandLinesWaitWhileALayoutIsApplied)
{
    App().startRunning();
    App().notifyGeneralWindowLayout(false);
    TLogCapture capture;
    QLoggingCategory::setFilterRules(QStringLiteral("Log.CommandLine.info=true"));
    App().interpretCommandLine(QStringLiteral("\"/no/such/file.wav\""));
    PumpFor(std::chrono::milliseconds(20));
    App().notifyGeneralWindowLayout(true);
    EXPECT_TRUE(PumpUntil([&capture] {
        for (const TCapturedMessage& message : capture.take()) {
            if (message.text.startsWith(QStringLiteral("TGuiApplication::interpretCommandLineTokens")))
                return true;
        }
        return false;
    }));
    QLoggingCategory::setFilterRules(QString());
}

TEST_F(GuiApplicationTest, TheLastWindowClosesTheMainWindowOnlyOutsideLayouts)
{
    App().startRunning();
    struct TCase
    {
        const char* name;
        bool inLayout;
        bool idle;
        bool closed;
    };
    const TCase cases[] = {
        {"idle", false, true, true},
        {"during a layout", true, true, false},
        {"busy main window", false, false, false},
    };
    for (const TCase& c : cases) {
        QPointer<TTestMainWindow> window = new TTestMainWindow;
        window->show();
        App().setMainWindow(window);
        GuiHooks().mainWindowIdle = [idle = c.idle](QWidget*) { return idle; };
        if (c.inLayout)
            App().notifyGeneralWindowLayout(false);
        App()._LastWindowClosed();
        if (c.inLayout)
            App().notifyGeneralWindowLayout(true);
        EXPECT_EQ(PumpUntil([&window] { return window.isNull(); }, std::chrono::milliseconds(c.closed ? 5000 : 50)),
                  c.closed)
            << c.name;
        delete window.data();
    }
}

TEST_F(GuiApplicationTest, AClipboardChangeWaitsForTheApplicationToBeActive)
{
    auto& app = static_cast<TTestApplication&>(App());
    const int before = app.clipboardChecks;
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(PumpUntil([] { return QApplication::activeWindow() == nullptr; }));
    app._SystemClipboardUpdated_HL();
    EXPECT_EQ(app.clipboardChecks, before);

    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(PumpUntil([&window] { return window.isActiveWindow(); }));
    app._ActivationChanged2();
    EXPECT_EQ(app.clipboardChecks, before + 1);
    app._SystemClipboardUpdated_HL();
    EXPECT_EQ(app.clipboardChecks, before + 2) << "at once while active";
}

TEST_F(GuiApplicationTest, GoodModalParentsSkipTheMarkedOnes)
{
    EXPECT_EQ(App().findGoodModalParent(), nullptr);
    QWidget owner;
    App().setProgressOwner(&owner);
    EXPECT_EQ(App().findGoodModalParent(), &owner);
    owner.setProperty("_cm_IgnorePickingGoodModalParent", true);
    EXPECT_EQ(App().findGoodModalParent(), nullptr);
    EXPECT_EQ(App().setProgressOwner(nullptr), &owner);
}

} // namespace

#include "gui_application_test.moc"
