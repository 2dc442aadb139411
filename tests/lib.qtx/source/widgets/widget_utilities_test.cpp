#include "lib.qtx/source/widgets/widget_utilities.h"

#include "lib.qtx/source/application/input_state.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using namespace std::chrono_literals;

// Screen 0 at (0, 0) 800 x 600 and screen 1 to its right at (800, 0),
// 1024 x 768; the cases run in a child of this program on that layout.
constexpr const char* kWidgetUtilitiesTwoScreens = R"({ "screens": [
    { "name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
    { "name": "right", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 }
] })";

TEST(AvoidScreenFrontierOnTwoScreens, KeepsWindowsOnOneScreen)
{
    if (!IsWidgetsChildRun()) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("screens.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kWidgetUtilitiesTwoScreens);
        file.close();
        const TChildRun run = RunSelfOnPlatform(QStringLiteral("offscreen:configfile=") + file.fileName(),
                                                QStringLiteral("AvoidScreenFrontierOnTwoScreens.*"), false);
        EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
        return;
    }
    ASSERT_EQ(ScreenCount(), 2);
    struct TCase
    {
        const char* name;
        QPoint position;
        QSize size;
        bool favourCentre;
        bool moved;
        QPoint result;
    };
    const TCase cases[] = {
        {"wholly inside screen 0", {100, 100}, {200, 100}, false, false, {100, 100}},
        {"top-left on screen 1, crossing its bottom, though screen 0 would hold it", {800, 550}, {300, 300}, false,
         true, {800, 468}},
        {"top-left on no screen, equal intersections: the lower index", {700, 650}, {500, 300}, false, true, {300, 300}},
        {"top-left on no screen, the larger intersection", {700, 650}, {900, 300}, false, true, {800, 468}},
        {"larger than every screen ends flush right and bottom", {50, 50}, {2000, 1000}, false, true, {-1200, -400}},
        {"favour centre never moves", {1700, 100}, {200, 100}, true, false, {1700, 100}},
        {"favour centre off a screen never moves", {-300, -300}, {200, 100}, true, false, {-300, -300}},
    };
    for (const TCase& c : cases) {
        QWidget window;
        window.resize(c.size);
        QPoint position = c.position;
        EXPECT_EQ(AvoidScreenFrontier(&window, position, c.favourCentre), c.moved) << c.name;
        EXPECT_EQ(position, c.result) << c.name;
    }
    EXPECT_EQ(ScreenIndexAt(QPoint(900, 10)), 1);
    EXPECT_EQ(ScreenIndexAt(QPoint(-5, -5)), 0);
    EXPECT_EQ(ScreenAvailableRect(1), QRect(800, 0, 1024, 768));
}

TEST(ScreenQueries, MissingScreenHasTheNullRectangle)
{
    EXPECT_GE(ScreenCount(), 1);
    const QRect none = ScreenAvailableRect(7);
    EXPECT_EQ(none.left(), 0);
    EXPECT_EQ(none.right(), -1);
    EXPECT_EQ(none.bottom(), -1);
    EXPECT_EQ(ScreenAvailableRect(-1), none);
}

TEST(FitRectInside, KeepsTheSizeAndPrefersTheRightAndBottomEdges)
{
    const QRect bound(0, 0, 100, 50);
    struct TCase
    {
        QRect rect;
        QRect fitted;
    };
    for (const TCase& c : {TCase{{10, 10, 20, 20}, {10, 10, 20, 20}}, TCase{{-5, -5, 20, 20}, {0, 0, 20, 20}},
                           TCase{{95, 45, 20, 20}, {80, 30, 20, 20}}, TCase{{-10, -10, 150, 80}, {-50, -30, 150, 80}}})
        EXPECT_EQ(FitRectInside(c.rect, bound), c.fitted) << c.rect.x() << "," << c.rect.y();
}

TEST(WhatsThisSharing, LabelsAndBuddiesShareOneText)
{
    struct TCase
    {
        const char* name;
        const char* label;
        const char* buddy;
        bool clear;
        const char* labelAfter;
        const char* buddyAfter;
    };
    const TCase cases[] = {
        {"buddy gives", "", "help", false, "help", "help"},
        {"label gives", "help", "", false, "help", "help"},
        {"both keep their own", "one", "two", false, "one", "two"},
        {"neither", "", "", false, "", ""},
        {"clear empties both", "one", "two", true, "", ""},
    };
    for (const TCase& c : cases) {
        QWidget root;
        auto* group = new QWidget(&root);
        auto* label = new QLabel(QStringLiteral("Name"), group);
        auto* buddy = new QLineEdit(group);
        auto* alone = new QLabel(QStringLiteral("alone"), &root);
        alone->setWhatsThis(QStringLiteral("own"));
        label->setBuddy(buddy);
        label->setWhatsThis(QString::fromLatin1(c.label));
        buddy->setWhatsThis(QString::fromLatin1(c.buddy));
        ShareWhatsThisWithBuddies(&root, c.clear);
        EXPECT_EQ(label->whatsThis(), QString::fromLatin1(c.labelAfter)) << c.name;
        EXPECT_EQ(buddy->whatsThis(), QString::fromLatin1(c.buddyAfter)) << c.name;
        EXPECT_EQ(alone->whatsThis(), QStringLiteral("own")) << c.name << ": a label without buddy";
    }
    ShareWhatsThisWithBuddies(nullptr, false);
}

TEST(WhatsThisSharing, ToolTipsBecomeWhatsThisWhereThereIsNone)
{
    QWidget root;
    auto* tipOnly = new QPushButton(&root);
    tipOnly->setToolTip(QStringLiteral("tip"));
    auto* both = new QPushButton(&root);
    both->setToolTip(QStringLiteral("tip"));
    both->setWhatsThis(QStringLiteral("long"));
    CopyToolTipsToWhatsThis(&root);
    EXPECT_EQ(tipOnly->whatsThis(), QStringLiteral("tip"));
    EXPECT_EQ(both->whatsThis(), QStringLiteral("long"));
}

TEST(WidgetGeometry, FrameHostAndGlobalRectangles)
{
    QWidget window;
    window.move(40, 30);
    auto* dock = new QDockWidget(&window);
    auto* inDock = new QWidget(dock);
    auto* plain = new QWidget(&window);
    plain->setGeometry(5, 6, 20, 10);
    EXPECT_EQ(FrameHostWidget(inDock), dock);
    EXPECT_EQ(FrameHostWidget(plain), &window);
    EXPECT_EQ(FrameHostWidget(nullptr), nullptr);
    EXPECT_EQ(GlobalWidgetRect(plain), QRect(plain->mapToGlobal(QPoint(0, 0)), QSize(20, 10)));
    EXPECT_EQ(GlobalFrameGeometry(plain), window.frameGeometry());
    EXPECT_TRUE(GlobalWidgetRect(nullptr).isNull());
    EXPECT_EQ(DirectChildren(static_cast<const QWidget*>(&window), QDockWidget::staticMetaObject),
              QList<QWidget*>{dock});
}

// The main window of the anti-flicker scopes is the test's window.
class AntiFlicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<QWidget>();
        main->installEventFilter(&counter);
        hooks->mainWindow = [this] { return main.get(); };
    }

    struct TUpdateRequestCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                ++count;
            return false;
        }
        int count = 0;
    };

    TScopedWidgetHooks hooks;
    TUpdateRequestCounter counter;
    std::unique_ptr<QWidget> main;
};

TEST_F(AntiFlicker, NestedScopesHoldTheWindowAndRepaintItOnce)
{
    {
        const TScopedAntiFlicker outer;
        EXPECT_EQ(outer.target(), main.get());
        {
            const TScopedAntiFlicker inner;
            EXPECT_TRUE(UpdateSuppressionMap().contains(main.get()));
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(UpdateSuppressionMap().contains(main.get())) << "held until the outer scope ends";
        EXPECT_EQ(counter.count, 0);
    }
    EXPECT_FALSE(UpdateSuppressionMap().contains(main.get()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.count, 1);
}

TEST_F(AntiFlicker, WindowGoneBeforeTheScopeEndsLeavesNoEntry)
{
    const QWidget* key = main.get();
    {
        const TScopedAntiFlicker scope;
        main.reset();
    }
    EXPECT_FALSE(UpdateSuppressionMap().contains(key));
}

TEST(AntiFlickerWithoutMainWindow, DoesNothing)
{
    TScopedWidgetHooks hooks;
    hooks->mainWindow = [] { return nullptr; };
    const qsizetype before = UpdateSuppressionMap().size();
    {
        const TScopedAntiFlicker scope;
        EXPECT_EQ(scope.target(), nullptr);
        EXPECT_EQ(UpdateSuppressionMap().size(), before);
    }
    EXPECT_EQ(UpdateSuppressionMap().size(), before);
}

TEST(CountedUpdates, UpdatesComeBackWithTheLastPairedEnabling)
{
    QWidget widget;
    SetUpdatesEnabledCounted(&widget, false, true);
    SetUpdatesEnabledCounted(&widget, false, true);
    EXPECT_FALSE(widget.updatesEnabled());
    SetUpdatesEnabledCounted(&widget, true, true);
    EXPECT_FALSE(widget.updatesEnabled());
    SetUpdatesEnabledCounted(&widget, true, true);
    EXPECT_TRUE(widget.updatesEnabled());
    EXPECT_EQ(widget.property("_cm_UpdateEnablingCounter").toInt(), 0);
    SetUpdatesEnabledCounted(&widget, false, false);
    EXPECT_FALSE(widget.updatesEnabled()) << "uncounted sets the state directly";
    SetUpdatesEnabledCounted(nullptr, true, true);
}

TEST(LayoutPropagationStops, SuspendedStopsComeBackOnLivingWidgets)
{
    QWidget root;
    auto* stopped = new QWidget(&root);
    auto* gone = new QWidget(stopped);
    auto* free = new QWidget(&root);
    for (QWidget* w : {&root, stopped, gone})
        w->setProperty("_cm_StopLayoutPropagation", true);
    const QList<QPointer<QWidget>> suspended = SuspendLayoutPropagationStops(&root);
    EXPECT_EQ(suspended.size(), 3);
    EXPECT_FALSE(stopped->property("_cm_StopLayoutPropagation").isValid());
    delete gone;
    RestoreLayoutPropagationStops(suspended);
    EXPECT_TRUE(PumpUntil([&] { return stopped->property("_cm_StopLayoutPropagation").isValid(); }, 1s));
    EXPECT_TRUE(root.property("_cm_StopLayoutPropagation").isValid());
    EXPECT_FALSE(free->property("_cm_StopLayoutPropagation").isValid());
}

} // namespace
