// Modeless tool windows: their records (location rules, the round trip
// through "zz_ToolWindows", damaged records refused), the window's flags
// and properties, closing, restoring a geometry with a kept side,
// opacity on activation and the right-click menu.

#include "lib.qtx/source/docking/modeless_window.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/top_level_windows.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace {

TToolWindowRecord ModelessSampleRecord()
{
    TToolWindowRecord record;
    record.layout.bytes = QByteArrayLiteral("inner state");
    record.layout.id = QUuid::fromString(QStringLiteral("{3b0c8d5e-1f5a-4a39-9a3e-0d0e6c1f7a21}"));
    record.layout.ownVersion = 3;
    record.location = 4;
    record.lastOtherLocation = 4;
    record.autoTransparency = true;
    record.framelessTitle = true;
    record.locationNotSet = false;
    record.orientation = 1;
    return record;
}

// The settings section "zz_ToolWindows" as the fill writes it.
QByteArray ModelessToolWindowsSection(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    fill(writer);
    return writer.data();
}

TAutoSetting& ModelessGroup()
{
    return ToolWindowsGroup();
}

class ModelessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedHooks = PanelFrameHooks();
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override
    {
        for (const QPointer<QWidget>& window : std::as_const(windows))
            delete window.data();
        PanelFrameHooks() = savedHooks;
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    TModelessWindow* make(TToolWindowRecord* record, const QByteArray& name = QByteArrayLiteral("BatchConverter"),
                          Qt::WindowFlags extra = {})
    {
        auto* window = new TModelessWindow(nullptr, extra, record, QByteArray(), 0, QStringLiteral("Batch"), name,
                                           QByteArray());
        windows.append(window);
        return window;
    }

    TPanelFrameHooks savedHooks;
    bool quitOnLastWindow = true;
    QList<QPointer<QWidget>> windows;
};

TEST_F(ModelessWindowTest, SettingTheLocation)
{
    TToolWindowRecord placed;
    placed.setLocation(2, false);
    const struct
    {
        const char* name;
        TToolWindowRecord start;
        int value;
        bool keep;
        int location, lastOther;
        bool notSet;
    } cases[] = {
        {"0 changes nothing", {}, 0, false, 1, 1, true},
        {"3 is not another location", {}, 3, false, 3, 1, false},
        {"another location", {}, 2, false, 2, 2, false},
        {"keep with a location stored", placed, 4, true, 2, 2, false},
        {"keep with none stored yet", {}, 4, true, 4, 4, false},
        {"3 after another location", placed, 3, false, 3, 2, false},
    };
    for (const auto& c : cases) {
        TToolWindowRecord record = c.start;
        record.setLocation(c.value, c.keep);
        EXPECT_EQ(record.location, c.location) << c.name;
        EXPECT_EQ(record.lastOtherLocation, c.lastOther) << c.name;
        EXPECT_EQ(record.locationNotSet, c.notSet) << c.name;
    }
}

TEST_F(ModelessWindowTest, RecordsRoundTripThroughTheSettingsGroupInFactoryOrder)
{
    TToolWindowFactory converter("BatchConverter", true, nullptr);
    TToolWindowFactory grabber("CdGrabber", false, nullptr);
    converter.record() = ModelessSampleRecord();
    converter.record().stayOnTop = true;
    grabber.record().orientation = 7;

    const QByteArray written = WrittenGroup(ModelessGroup());
    const TToolWindowRecord expectedConverter = converter.record();
    const TToolWindowRecord expectedGrabber = grabber.record();
    converter.record() = TToolWindowRecord();
    grabber.record() = TToolWindowRecord();
    ReadGroup(ModelessGroup(), written);

    TToolWindowRecord withoutFlag = expectedConverter;
    withoutFlag.stayOnTop = false; // the factory's, not stored
    EXPECT_EQ(converter.record(), withoutFlag);
    EXPECT_EQ(grabber.record(), expectedGrabber);
    EXPECT_LT(written.indexOf("BatchConverter"), written.indexOf("CdGrabber"));
    EXPECT_EQ(FindToolWindowFactory("CdGrabber"), &grabber);
    EXPECT_EQ(FindToolWindowFactory("Nothing"), nullptr);
}

TEST_F(ModelessWindowTest, MissingFieldsKeepTheirValuesButMissingNesReadsTrue)
{
    TToolWindowFactory converter("BatchConverter", false, nullptr);
    converter.record() = ModelessSampleRecord();
    ReadGroup(ModelessGroup(), ModelessToolWindowsSection([](TArchiveSerializer& writer) {
                  const TArchiveWriteSection section(writer, TArchiveKey("BatchConverter"));
                  writer.writeInt(5, TArchiveKey("loc"));
              }));
    TToolWindowRecord expected = ModelessSampleRecord();
    expected.location = 5;
    expected.locationNotSet = true;
    EXPECT_EQ(converter.record(), expected);

    // No section at all: nothing changes, and nothing was refused.
    TArchiveDeserializer empty(0, ModelessToolWindowsSection([](TArchiveSerializer&) {}), false, false);
    EXPECT_TRUE(converter.readToolWindowRecord(empty));
    EXPECT_EQ(converter.record(), expected);
}

TEST_F(ModelessWindowTest, DamagedRecordsAreRefusedAndTheOthersStillRead)
{
    TToolWindowFactory damaged("BatchConverter", false, nullptr);
    TToolWindowFactory intact("CdGrabber", false, nullptr);
    const struct
    {
        const char* name;
        std::function<void(TArchiveSerializer&)> fields;
    } cases[] = {
        {"a location of the wrong size", [](TArchiveSerializer& writer) { writer.writeBytes("xx", TArchiveKey("loc")); }},
        {"a flag of the wrong size", [](TArchiveSerializer& writer) { writer.writeInt(1, TArchiveKey("nes")); }},
        {"a layout that is no section", [](TArchiveSerializer& writer) { writer.writeInt(12, TArchiveKey("lay")); }},
    };
    for (const auto& c : cases) {
        damaged.record() = ModelessSampleRecord();
        intact.record() = TToolWindowRecord();
        const QByteArray bytes = ModelessToolWindowsSection([&c](TArchiveSerializer& writer) {
            {
                const TArchiveWriteSection section(writer, TArchiveKey("BatchConverter"));
                writer.writeInt(9, TArchiveKey("ori"));
                c.fields(writer);
            }
            const TArchiveWriteSection section(writer, TArchiveKey("CdGrabber"));
            writer.writeInt(6, TArchiveKey("ori"));
        });
        TArchiveDeserializer reader(0, bytes, false, false);
        EXPECT_FALSE(damaged.readToolWindowRecord(reader)) << c.name;
        EXPECT_EQ(damaged.record(), ModelessSampleRecord()) << c.name;

        ReadGroup(ModelessGroup(), bytes);
        EXPECT_EQ(damaged.record(), ModelessSampleRecord()) << c.name;
        EXPECT_EQ(intact.record().orientation, 6) << c.name;
    }

    // Bytes that are no archive at all, or a cut one, change nothing.
    const QByteArray whole = WrittenGroup(ModelessGroup());
    for (const QByteArray& bytes : {QByteArrayLiteral("garbage"), whole.left(whole.size() / 2), QByteArray()}) {
        damaged.record() = ModelessSampleRecord();
        ReadGroup(ModelessGroup(), bytes);
        EXPECT_EQ(damaged.record(), ModelessSampleRecord());
    }
}

TEST_F(ModelessWindowTest, RecordTravelsInTheInnerStateExtras)
{
    TToolWindowRecord record = ModelessSampleRecord();
    TModelessWindow* window = make(&record);
    TArchiveSerializer writer(0, QByteArrayLiteral("innerStates"));
    window->WriteInnerStateExtras(writer, "BatchConverter");
    const QByteArray bytes = writer.data();

    TToolWindowRecord other;
    TModelessWindow* reading = make(&other);
    TArchiveDeserializer reader(0, bytes, false, false);
    EXPECT_TRUE(reading->ReadInnerStateExtras(reader, "BatchConverter"));
    EXPECT_EQ(other, record);

    TArchiveDeserializer missing(0, bytes, false, false);
    EXPECT_FALSE(reading->ReadInnerStateExtras(missing, "Elsewhere"));
    TArchiveDeserializer garbage(0, QByteArrayLiteral("not an archive"), false, false);
    EXPECT_FALSE(reading->ReadInnerStateExtras(garbage, "BatchConverter"));
    EXPECT_EQ(other, record);
}

TEST_F(ModelessWindowTest, ConstructionFollowsTheRecord)
{
    PanelFrameHooks().toolWindowTransparency = [] { return 30; };
    const struct
    {
        const char* name;
        bool stayOnTop, autoTransparency, frameless;
    } cases[] = {
        {"plain", false, false, false},
        {"on top", true, false, false},
        {"transparent", false, true, false},
        {"frameless", false, false, true},
    };
    for (const auto& c : cases) {
        TToolWindowRecord record;
        record.stayOnTop = c.stayOnTop;
        record.autoTransparency = c.autoTransparency;
        record.framelessTitle = c.frameless;
        TModelessWindow* window = make(&record, "BatchConverter", Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool)) << c.name;
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.name;
        EXPECT_EQ(window->windowFlags().testFlag(Qt::CustomizeWindowHint), c.frameless) << c.name;
        EXPECT_EQ(hasTopAlwaysWindowTag(window), c.stayOnTop) << c.name;
        // The window keeps its opacity in 8 bits.
        EXPECT_NEAR(window->windowOpacity(), c.autoTransparency ? 0.7 : 1.0, 1.0 / 255) << c.name;
        EXPECT_EQ(window->property("_cm_BackgroundStyle").toInt(), 1) << c.name;
        EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose)) << c.name;
    }
    PanelFrameHooks().toolWindowTransparency = nullptr;
    EXPECT_DOUBLE_EQ(ToolWindowInactiveOpacity(), 0.9);
}

TEST_F(ModelessWindowTest, ClosingCapturesTheInnerStateOfAnOwnWindowOnly)
{
    for (int location : {1, 2}) {
        TToolWindowFactory factory("BatchConverter", true, nullptr);
        factory.record().location = location;
        QPointer<TModelessWindow> window = make(&factory.record());
        window->resize(320, 240);
        const TWindowInnerState state = window->SaveInnerState();
        ASSERT_TRUE(window->close()) << location;
        EXPECT_EQ(factory.record().layout == state, location == 1) << location;
        EXPECT_TRUE(factory.rememberedStayOnTop()) << location;
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << location;
    }
}

class TModelessRefusingWindow : public TModelessWindow
{
public:
    using TModelessWindow::TModelessWindow;
    bool MayClose(QCloseEvent*) override { return false; }
};

TEST_F(ModelessWindowTest, ARefusedCloseChangesNothing)
{
    TToolWindowFactory factory("BatchConverter", false, nullptr);
    auto* window = new TModelessRefusingWindow(nullptr, {}, &factory.record(), QByteArray(), 0, QStringLiteral("Batch"),
                                               "BatchConverter", QByteArray());
    windows.append(window);
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(factory.record().layout, TWindowInnerState());
}

TEST_F(ModelessWindowTest, RestoringAGeometryKeepsTheChosenSide)
{
    TModelessWindow* source = make(nullptr);
    source->setGeometry(QRect(60, 70, 400, 260));
    const QByteArray saved = source->saveGeometry();

    const struct
    {
        bool keepWidth, keepHeight;
        QSize size;
    } cases[] = {
        {false, false, {400, 260}},
        {false, true, {400, 180}},
        {true, false, {300, 260}},
    };
    for (const auto& c : cases) {
        TModelessWindow* window = make(nullptr);
        window->setGeometry(QRect(10, 20, 300, 180));
        window->setKeepWidth(c.keepWidth);
        window->setKeepHeight(c.keepHeight);
        window->_RestoreGeometry(saved);
        EXPECT_EQ(window->geometry().topLeft(), source->geometry().topLeft());
        EXPECT_EQ(window->geometry().size(), c.size);
    }
    TModelessWindow* window = make(nullptr);
    window->resize(200, 100);
    EXPECT_EQ(window->DefaultGeometry().topLeft(), QPoint(20, 50));
    EXPECT_EQ(window->DefaultGeometry().size(), window->frameGeometry().size());
}

TEST_F(ModelessWindowTest, ActivationOnlyChangesTheOpacity)
{
    TToolWindowRecord record;
    TModelessWindow* window = make(&record);
    TModelessWindow* other = make(nullptr, "CdGrabber");
    const QList<TMainWindow*> order = TopWindowList();
    ASSERT_EQ(order.first(), other);

    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(window, &change);
    EXPECT_NEAR(window->windowOpacity(), ToolWindowInactiveOpacity(), 1.0 / 255);

    window->show();
    QApplication::setActiveWindow(window);
    if (window->isActiveWindow()) {
        QCoreApplication::sendEvent(window, &change);
        EXPECT_NEAR(window->windowOpacity(), 1.0, 1.0 / 255);
    }
    EXPECT_EQ(TopWindowList(), order);
}

TEST_F(ModelessWindowTest, RightClickOffersTheMenusOutsideTextViews)
{
    for (bool onBrowser : {false, true}) {
        TModelessWindow* window = make(nullptr);
        QMenu* file = window->menuBar()->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("Open"));
        QWidget* central = onBrowser ? static_cast<QWidget*>(new QTextBrowser) : static_cast<QWidget*>(new QLabel);
        window->setCentralWidget(central);
        window->resize(300, 200);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

        QWidget* shown = nullptr;
        QTimer::singleShot(50, [&shown] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        const QPoint inside = central->mapTo(window, central->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, inside, window->mapToGlobal(inside), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QTest::qWait(100);
        EXPECT_EQ(shown == file, !onBrowser) << (onBrowser ? "browser" : "label");
        window->close();
    }
}

TEST_F(ModelessWindowTest, FactoriesMakeTheirWindowOnceAndCloseAllClosesThem)
{
    int made = 0;
    TToolWindowFactory factory("BatchConverter", false, [this, &made](TToolWindowRecord& record) {
        ++made;
        return make(&record);
    });
    QPointer<QWidget> first = factory.show(3, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(factory.show(2, true), first.data());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(factory.record().location, 3); // kept: a location was stored
    EXPECT_TRUE(first->isVisible());

    CloseAllToolWindows(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(factory.window(), nullptr);
}

} // namespace
