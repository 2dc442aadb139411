#include "lib.qtx/source/widgets/audio_controls/slot_widget.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <memory>
#include <vector>

namespace {

// A host of entries kept in plain records; every command is logged as text.
class TFakeSlotFacade : public QObject, public ASlotFacade
{
    Q_OBJECT
    Q_INTERFACES(ASlotFacade)

public:
    struct TSlot
    {
        QString name;
        int kind = 1;
        QString detail;
        QString tail;
        bool active = true;
        bool bypassed = false;
        bool windowVisible = false;
        bool windowShaded = false;
    };

    explicit TFakeSlotFacade(int slotCount, QString mimeType = QString::fromLatin1(kMontageSlotMimeType))
        : entries(slotCount)
        , mime(std::move(mimeType))
    {
    }

    void changed() { runUpdateCallbacks(); }
    void route(EMasterSectionRouting routing)
    {
        for (auto& callback : routingCallbacks)
            callback(routing);
    }

    APlugin* sf_getPlugin(int) override { return nullptr; }
    void sf_addRoutingCallback(TRoutingCallback callback) override { routingCallbacks.push_back(std::move(callback)); }
    void sf_showPluginMenu(QWidget*, QPoint, int menuContext, int slot) override
    {
        log.push_back(QStringLiteral("menu %1 %2").arg(menuContext).arg(slot));
    }
    void sf_showPluginWindow(int slot, bool show, QWidget*) override
    {
        log.push_back(QStringLiteral("window %1 %2").arg(slot).arg(show));
        if (has(slot))
            entries[slot].windowVisible = show;
    }
    void sf_setActive(int slot, bool active) override
    {
        log.push_back(QStringLiteral("active %1 %2").arg(slot).arg(active));
        if (has(slot))
            entries[slot].active = active;
    }
    void sf_setBypass(int slot, bool bypass, bool, int) override
    {
        log.push_back(QStringLiteral("bypass %1 %2").arg(slot).arg(bypass));
    }
    void sf_removePlugin(int slot) override { log.push_back(QStringLiteral("remove %1").arg(slot)); }
    QWidget* sf_getPluginWindow(int) override { return nullptr; }
    bool sf_areWindowsTabbed() override { return tabbed; }
    bool sf_dropSlot(int source, int target, bool fromMaster) override
    {
        log.push_back(QStringLiteral("drop %1 %2 %3").arg(source).arg(target).arg(fromMaster));
        return true;
    }
    int sf_getWindowMode() override { return 18; }
    void sf_setSlotOption(int, int) override {}
    int sf_getSlotOption(int) override { return 0; }
    bool sf_hasRouting() override { return routing; }
    int sf_getRouting(int) override { return routing ? 0 : -1; }
    void sf_showOptionsMenu(QWidget*, int slot, QPoint) override { log.push_back(QStringLiteral("options %1").arg(slot)); }
    void sf_showRoutingMenu(QWidget*, int slot, QPoint) override { log.push_back(QStringLiteral("routing %1").arg(slot)); }
    void sf_setMonitor(int slot, bool on, QWidget*) override
    {
        log.push_back(QStringLiteral("monitor %1 %2").arg(slot).arg(on));
    }
    int sf_getResamplingMode() override { return resamplingMode; }
    TSlotInfo sf_getSlotInfo(int slot) override
    {
        if (!has(slot) || entries[slot].name.isEmpty())
            return {};
        const TSlot& s = entries[slot];
        return TSlotInfo{s.name, s.kind, s.detail, s.tail, true};
    }
    bool sf_hasPlugin(int slot) override { return has(slot) && !entries[slot].name.isEmpty(); }
    bool sf_isActive(int slot) override { return sf_hasPlugin(slot) && entries[slot].active; }
    bool sf_isWindowVisible(int slot) override { return sf_hasPlugin(slot) && entries[slot].windowVisible; }
    bool sf_isWindowShaded(int slot) override { return sf_hasPlugin(slot) && entries[slot].windowShaded; }
    bool sf_isBypassed(int slot) override { return sf_hasPlugin(slot) && entries[slot].bypassed; }
    bool sf_isModeTwoPlugin(int) override { return false; }
    bool sf_isHostDocked() override { return docked; }
    int sf_getLayoutMode() override { return 0; }
    void sf_createButtons(QWidget* row, QBoxLayout* layout, TSlotButtons* buttons, int) override
    {
        CreateSlotButton(row, &buttons->bypass, layout, true);
        CreateSlotButton(row, &buttons->solo, layout, true);
        CreateSlotButton(row, &buttons->monitoringPoint, layout, true);
        layout->addWidget(buttons->nameLabel);
        if (withTail) {
            buttons->tailLabel = new QLabel(row);
            layout->addWidget(buttons->tailLabel);
        }
        CreateSlotButton(row, &buttons->effectOptions, layout, true);
        CreateSlotButton(row, &buttons->presets, layout, true);
        CreateSlotButton(row, &buttons->routing, layout, routing);
        CreateSlotButton(row, &buttons->menuArrow, layout, routing);
    }
    void sf_adjustFocusPalette(QPalette& palette) override { palette.setColor(QPalette::Active, QPalette::Highlight, Qt::red); }
    void sf_paintSlot(QWidget*, QRect, int look) override { looks.push_back(look); }
    bool sf_acceptsDrag(const QMimeData* data) override
    {
        return data->hasFormat(mime) || data->hasFormat(QString::fromLatin1(kMasterSectionSlotMimeType));
    }
    const QString& sf_mimeType() override { return mime; }
    bool sf_isInsideHost(QWidget*) override { return false; }
    int sf_slotCount() override { return int(entries.size()); }

    bool has(int slot) const { return slot >= 0 && slot < int(entries.size()); }

    std::vector<TSlot> entries;
    QString mime;
    bool routing = false;
    bool tabbed = false;
    bool withTail = false;
    bool docked = true;
    int resamplingMode = 0;
    QStringList log;
    std::vector<int> looks;
    std::vector<TRoutingCallback> routingCallbacks;
};

// Named icons are plain coloured squares, so the row's icons are not null.
class SlotWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedIcon = DialogUiHooks().namedIcon;
        DialogUiHooks().namedIcon = [](const QString& name) {
            QPixmap pixmap(16, 16);
            pixmap.fill(QColor::fromHsv(int(qHash(name) % 360), 255, 255));
            return QIcon(pixmap);
        };
        savedHooks = SlotFaderHooks();
    }
    void TearDown() override
    {
        rows.clear();
        facade.reset();
        DialogUiHooks().namedIcon = savedIcon;
        SlotFaderHooks() = savedHooks;
    }

    TSlotWidget* makeRow(const char* objectName, int slot, TFakeSlotFacade* host = nullptr)
    {
        if (!host) {
            if (!facade)
                facade = std::make_unique<TFakeSlotFacade>(4);
            host = facade.get();
        }
        auto row = std::make_unique<TSlotWidget>();
        row->setObjectName(QString::fromLatin1(objectName));
        row->setFacade(host);
        row->initUi();
        row->setSlotIndex(slot);
        row->setAddRow(false);
        row->resize(300, 20);
        rows.push_back(std::move(row));
        return rows.back().get();
    }

    static void release(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), button,
                          Qt::NoButton, modifiers);
        QApplication::sendEvent(target, &event);
    }

    static QByteArray bigEndian(qint32 value) { return TSlotWidget::SlotDragData(value); }

    std::unique_ptr<TFakeSlotFacade> facade;
    std::vector<std::unique_ptr<TSlotWidget>> rows;
    std::function<QIcon(const QString&)> savedIcon;
    TSlotFaderHooks savedHooks;
};

TEST_F(SlotWidgetTest, ObjectNameDecidesKindAndMenuContext)
{
    struct TCase
    {
        const char* name;
        int kind;
        int menuContext;
    };
    const TCase cases[] = {
        {"m_effectSlot1", TSlotWidget::EffectSlot, 1},
        {"m_finalProcessingSlot", TSlotWidget::FinalProcessingSlot, 2},
        {"m_resamplingSlot", TSlotWidget::ResamplingSlot, 1},
        {"m_playbackProcessingSlot2", TSlotWidget::PlaybackProcessingSlot, 1},
        {"m_monEffectSlot0", TSlotWidget::MontageEffectSlot, 4},
        {"effectSlot", TSlotWidget::OtherSlot, 1},
        {"m_EffectSlot", TSlotWidget::OtherSlot, 1},
    };
    for (const TCase& c : cases) {
        TSlotWidget* row = makeRow(c.name, 0);
        EXPECT_EQ(row->kind(), c.kind) << c.name;
        EXPECT_EQ(row->menuContext(), c.menuContext) << c.name;
    }
}

TEST_F(SlotWidgetTest, AddRowShowsOnlyTheAddButton)
{
    TSlotWidget* row = makeRow("m_effectSlot3", 3);
    row->setAddRow(true);
    row->show();
    const TSlotButtons& b = row->buttons();
    EXPECT_TRUE(b.effectOptions->isVisible());
    EXPECT_EQ(b.effectOptions->toolTip(), QStringLiteral("Add Effect"));
    QToolButton plus;
    SetSlotButtonIcon(&plus, QStringLiteral("plus 16"));
    EXPECT_EQ(b.effectOptions->icon().cacheKey(), plus.icon().cacheKey());
    for (QWidget* w : {static_cast<QWidget*>(b.bypass), static_cast<QWidget*>(b.solo),
                       static_cast<QWidget*>(b.monitoringPoint), static_cast<QWidget*>(b.presets),
                       static_cast<QWidget*>(b.nameLabel)})
        EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(row->testAttribute(Qt::WA_Hover));

    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(row, &enter);
    EXPECT_FALSE(b.presets->isVisible());
    EXPECT_TRUE(b.effectOptions->isVisible());
}

TEST_F(SlotWidgetTest, OccupiedRowShowsPresetsOnlyWhileHovered)
{
    facade = std::make_unique<TFakeSlotFacade>(4);
    facade->entries[1].name = QStringLiteral("Limiter");
    TSlotWidget* row = makeRow("m_effectSlot1", 1);
    row->show();
    const TSlotButtons& b = row->buttons();
    EXPECT_FALSE(b.presets->isVisible());
    EXPECT_FALSE(b.effectOptions->isVisible());
    QToolButton plugin;
    SetSlotButtonIcon(&plugin, QStringLiteral("plugin 16"));
    EXPECT_EQ(b.effectOptions->icon().cacheKey(), plugin.icon().cacheKey());
    EXPECT_EQ(b.effectOptions->toolTip(), QStringLiteral("Effect Options"));

    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(b.presets->isVisible());
    EXPECT_TRUE(b.effectOptions->isVisible());
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(b.presets->isVisible());
}

TEST_F(SlotWidgetTest, ClicksByButtonAndModifier)
{
    struct TCase
    {
        const char* rowName;
        bool occupied;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    };
    const TCase cases[] = {
        {"m_effectSlot0", false, Qt::LeftButton, {}, {QStringLiteral("menu 1 0")}},
        {"m_effectSlot0", true, Qt::LeftButton, {}, {QStringLiteral("window 0 1")}},
        {"m_effectSlot0", true, Qt::RightButton, {}, {QStringLiteral("menu 1 0")}},
        {"m_finalProcessingSlot", true, Qt::RightButton, {}, {QStringLiteral("menu 2 0")}},
        {"m_effectSlot0", true, Qt::LeftButton, Qt::ShiftModifier, {}},
        {"m_effectSlot0",
         true,
         Qt::LeftButton,
         Qt::ControlModifier,
         {QStringLiteral("active 0 0"), QStringLiteral("bypass 0 0"), QStringLiteral("monitor 0 0")}},
        {"m_monEffectSlot0", true, Qt::LeftButton, Qt::ControlModifier, {}},
    };
    for (const TCase& c : cases) {
        auto host = std::make_unique<TFakeSlotFacade>(2);
        if (c.occupied)
            host->entries[0].name = QStringLiteral("EQ");
        TSlotWidget* row = makeRow(c.rowName, 0, host.get());
        int clicked = 0;
        QObject::connect(row, &TSlotWidget::signalSlotClicked, row, [&clicked](slotIndex_t i, Qt::KeyboardModifiers, Qt::MouseButton) {
            EXPECT_EQ(i, 0);
            ++clicked;
        });
        release(row, c.button, c.modifiers);
        EXPECT_EQ(clicked, 1) << c.rowName;
        EXPECT_EQ(host->log, c.expected) << c.rowName << " " << c.button << " " << int(c.modifiers);
        rows.clear();
    }
}

TEST_F(SlotWidgetTest, ClickOnTheNameLabelReachesTheRow)
{
    facade = std::make_unique<TFakeSlotFacade>(2);
    facade->entries[1].name = QStringLiteral("EQ");
    facade->entries[1].windowVisible = true;
    TSlotWidget* row = makeRow("m_effectSlot1", 1);
    release(row->buttons().nameLabel, Qt::LeftButton);
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("window 1 0")});
}

TEST_F(SlotWidgetTest, TabbedWindowsAnnounceTheTab)
{
    facade = std::make_unique<TFakeSlotFacade>(2);
    facade->entries[0].name = QStringLiteral("EQ");
    facade->tabbed = true;
    TSlotWidget* row = makeRow("m_monEffectSlot0", 0);
    int tabs = 0;
    QObject::connect(row, &TSlotWidget::signalShowTab, row, [&tabs](slotIndex_t) { ++tabs; });
    row->_toggleVisibility();
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("window 0 1")});
}

TEST_F(SlotWidgetTest, NegativeSlotIndexDoesNothing)
{
    facade = std::make_unique<TFakeSlotFacade>(2);
    TSlotWidget* row = makeRow("m_effectSlot", -1);
    row->_bypass(true);
    row->_monitor(true);
    row->_show(true);
    row->removePlugin();
    row->_toggleVisibility();
    EXPECT_TRUE(facade->log.isEmpty());
}

TEST_F(SlotWidgetTest, NameTexts)
{
    auto host = std::make_unique<TFakeSlotFacade>(3);
    host->withTail = true;
    host->entries[0].name = QStringLiteral("Company: Fancy Reverb");
    host->entries[0].kind = 5;
    host->entries[1].name = QStringLiteral("EQ");
    host->entries[1].detail = QStringLiteral("Warm");
    host->entries[2].name = QStringLiteral("Delay");
    host->entries[2].tail = QStringLiteral("2 s");
    EXPECT_EQ(makeRow("m_monEffectSlot0", 0, host.get())->displayName(), QStringLiteral("Fancy Reverb"));
    EXPECT_EQ(makeRow("m_monEffectSlot1", 1, host.get())->displayName(),
              QStringLiteral("EQ<font color=#323232> : Warm</font>"));
    TSlotWidget* delay = makeRow("m_monEffectSlot2", 2, host.get());
    EXPECT_EQ(delay->tailText(), QStringLiteral(" [2 s]"));
    EXPECT_EQ(delay->buttons().tailLabel->text(), QStringLiteral(" [2 s]"));
    rows.clear();
}

TEST_F(SlotWidgetTest, LockedDisabledAndElidedNames)
{
    SlotFaderHooks().masterSectionExists = [] { return true; };
    SlotFaderHooks().isSlotLocked = [](int slot) { return slot == 1; };
    facade = std::make_unique<TFakeSlotFacade>(3);
    facade->entries[0].name = QStringLiteral("Short");
    facade->entries[1].name = QStringLiteral("Limiter");
    facade->entries[2].name = QStringLiteral("A plug-in name far too long to fit into the narrow label of this row");
    TSlotWidget* locked = makeRow("m_effectSlot1", 1);
    EXPECT_EQ(locked->buttons().nameLabel->text(), QStringLiteral("[Limiter]"));

    TSlotWidget* disabled = makeRow("m_effectSlot0", 0);
    disabled->setEnabled(false);
    disabled->_updateControls();
    EXPECT_TRUE(disabled->buttons().nameLabel->text().isEmpty());

    TSlotWidget* longName = makeRow("m_effectSlot2", 2);
    longName->buttons().nameLabel->setFixedWidth(60);
    longName->_updateControls();
    const QString shown = longName->buttons().nameLabel->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), facade->entries[2].name.size());
}

TEST_F(SlotWidgetTest, PaintLookFollowsSlotStateAndRouting)
{
    facade = std::make_unique<TFakeSlotFacade>(3);
    facade->entries[1].name = QStringLiteral("EQ");
    facade->entries[2].name = QStringLiteral("Comp");
    facade->entries[2].windowVisible = true;
    TSlotWidget* empty = makeRow("m_effectSlot0", 0);
    TSlotWidget* occupied = makeRow("m_effectSlot1", 1);
    TSlotWidget* open = makeRow("m_effectSlot2", 2);
    TSlotWidget* playback = makeRow("m_playbackProcessingSlot1", 1);
    EXPECT_EQ(empty->paintLook(), 0);
    EXPECT_EQ(occupied->paintLook(), 1);
    EXPECT_EQ(open->paintLook(), 2);

    facade->route(MsRoutingPlaybackOnly);
    EXPECT_FALSE(occupied->isLit());
    EXPECT_EQ(occupied->paintLook(), 3);
    EXPECT_TRUE(playback->isLit());
    EXPECT_EQ(playback->paintLook(), 1);
    facade->route(MsRoutingNone);
    EXPECT_FALSE(playback->isLit());
    facade->route(MsRoutingInPath);
    EXPECT_TRUE(occupied->isLit());

    facade->entries[1].active = false;
    EXPECT_EQ(occupied->paintLook(), 0);
    occupied->setEnabled(false);
    EXPECT_EQ(occupied->paintLook(), 3);
}

TEST_F(SlotWidgetTest, UpdateCallbacksRefreshEveryRow)
{
    facade = std::make_unique<TFakeSlotFacade>(2);
    TSlotWidget* first = makeRow("m_effectSlot0", 0);
    TSlotWidget* second = makeRow("m_effectSlot1", 1);
    EXPECT_FALSE(first->isOccupied());
    facade->entries[0].name = QStringLiteral("EQ");
    facade->entries[1].name = QStringLiteral("Comp");
    facade->changed();
    EXPECT_EQ(first->displayName(), QStringLiteral("EQ"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Comp"));
}

TEST_F(SlotWidgetTest, ButtonsOpenTheHostMenus)
{
    facade = std::make_unique<TFakeSlotFacade>(10);
    facade->routing = true;
    facade->entries[2].name = QStringLiteral("EQ");
    TSlotWidget* row = makeRow("m_monEffectSlot2", 2);
    const TSlotButtons& b = row->buttons();
    ASSERT_TRUE(b.routing && b.menuArrow);
    b.routing->setEnabled(true);
    b.menuArrow->setEnabled(true);
    b.effectOptions->setEnabled(true);
    emit b.routing->pressed();
    emit b.menuArrow->pressed();
    emit b.effectOptions->pressed();
    EXPECT_EQ(facade->log, (QStringList{QStringLiteral("routing 2"), QStringLiteral("options 2"),
                                        QStringLiteral("menu 4 2")}));
    EXPECT_FALSE(b.routing->isDown());

    // The master section's resampling slot has no plug-in menu.
    facade->log.clear();
    TSlotWidget* resampling = makeRow("m_effectSlot8", kMasterSectionResamplingSlot);
    resampling->showPluginMenu(QRect());
    EXPECT_TRUE(facade->log.isEmpty());
}

TEST_F(SlotWidgetTest, BypassButtonAndSoloGoWhereTheyBelong)
{
    int soloSlot = -1;
    SlotFaderHooks().masterSectionExists = [] { return true; };
    SlotFaderHooks().setSolo = [&soloSlot](int slot, bool on) { soloSlot = on ? slot : -1; };
    SlotFaderHooks().soloSlot = [&soloSlot] { return soloSlot; };
    facade = std::make_unique<TFakeSlotFacade>(2);
    facade->entries[1].name = QStringLiteral("EQ");
    TSlotWidget* row = makeRow("m_effectSlot1", 1);
    row->buttons().bypass->click();
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("bypass 1 1")});
    row->buttons().solo->click();
    EXPECT_EQ(soloSlot, 1);
    row->_updateControls();
    EXPECT_TRUE(row->buttons().solo->isChecked());
}

TEST_F(SlotWidgetTest, FloatingHostClosesAndReopensThePluginWindow)
{
    SlotFaderHooks().autoHidePluginsWithMasterSection = [] { return true; };
    facade = std::make_unique<TFakeSlotFacade>(1);
    facade->docked = false;
    facade->entries[0].name = QStringLiteral("EQ");
    facade->entries[0].windowVisible = true;
    TSlotWidget* row = makeRow("m_effectSlot0", 0);
    // The first show leaves the open window alone.
    row->show();
    EXPECT_TRUE(facade->log.isEmpty());
    row->hide();
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("window 0 0")});
    row->show();
    EXPECT_EQ(facade->log, (QStringList{QStringLiteral("window 0 0"), QStringLiteral("window 0 1")}));

    // A window the user opened while the host was hidden stays open.
    facade->log.clear();
    facade->entries[0].windowVisible = false;
    row->hide();
    facade->entries[0].windowVisible = true;
    row->show();
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("window 0 0")});
}

TEST_F(SlotWidgetTest, FocusFrameFollowsSetFocused)
{
    facade = std::make_unique<TFakeSlotFacade>(2);
    TSlotWidget* row = makeRow("m_effectSlot1", 1);
    int focused = 0;
    QObject::connect(row, &TSlotWidget::signalFocusedSlot, row, [&focused](slotIndex_t) { ++focused; });
    EXPECT_FALSE(row->focusFrame()->isEnabled());
    EXPECT_EQ(row->focusFrame()->palette().color(QPalette::Active, QPalette::Highlight), QColor(Qt::red));
    row->setFocused(true);
    row->setFocused(true);
    EXPECT_TRUE(row->focusFrame()->isEnabled());
    EXPECT_EQ(focused, 1);
    row->setFocused(false);
    EXPECT_FALSE(row->focusFrame()->isEnabled());
}

TEST_F(SlotWidgetTest, ResamplingRowShowsTheRateByMode)
{
    SlotFaderHooks().preferredSampleRate = [] { return 48000; };
    facade = std::make_unique<TFakeSlotFacade>(10);
    TSlotWidget* row = makeRow("m_resamplingSlot", kMasterSectionResamplingSlot);
    const TSlotButtons& b = row->buttons();
    ASSERT_TRUE(b.rateCombo);
    row->setSampleRate(96000);
    EXPECT_EQ(b.nameLabel->text(), QStringLiteral("Off"));
    EXPECT_TRUE(b.rateCombo->isHidden());
    facade->resamplingMode = 1;
    row->setSampleRate(96000);
    EXPECT_TRUE(b.nameLabel->text().startsWith(QStringLiteral("48"))) << b.nameLabel->text().toStdString();
    facade->resamplingMode = 2;
    row->setSampleRate(96000);
    EXPECT_TRUE(b.nameLabel->isHidden());
    EXPECT_FALSE(b.rateCombo->isHidden());
    EXPECT_TRUE(b.rateCombo->isEnabled());
    EXPECT_EQ(b.rateCombo->currentData().toInt(), 96000);
}

// The update callbacks grow past the first allocation and keep their order.
TEST_F(SlotWidgetTest, FacadeRunsManyCallbacksInOrder)
{
    TFakeSlotFacade host(1);
    std::vector<int> order;
    for (int i = 0; i < 20; ++i)
        host.sf_addUpdateCallback([&order, i] { order.push_back(i); });
    host.changed();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
}

TEST_F(SlotWidgetTest, FacadeIsFoundThroughQtCast)
{
    TFakeSlotFacade host(1);
    QObject* object = &host;
    EXPECT_EQ(qobject_cast<ASlotFacade*>(object), static_cast<ASlotFacade*>(&host));
}

TEST_F(SlotWidgetTest, SameIconAndColoursAreRecolouredOnce)
{
    QToolButton first;
    QToolButton second;
    const QString name = QStringLiteral("slot_icon_once_test 16");
    const int before = SlotButtonIconBuildCount();
    SetSlotButtonIcon(&first, name);
    SetSlotButtonIcon(&second, name);
    EXPECT_EQ(SlotButtonIconBuildCount(), before + 1);
    EXPECT_EQ(first.icon().cacheKey(), second.icon().cacheKey());
    EXPECT_TRUE(first.property("_cm_FixedIconColor").toBool());

    SlotFaderHooks().normalIconColor = [] { return QColor(Qt::green); };
    SetSlotButtonIcon(&second, name);
    EXPECT_EQ(SlotButtonIconBuildCount(), before + 2);
    SetSlotButtonIcon(static_cast<QAbstractButton*>(nullptr), name);
}

TEST_F(SlotWidgetTest, IconsFollowTheSchemeColour)
{
    SlotFaderHooks().normalIconColor = [] { return QColor(Qt::blue); };
    QToolButton button;
    SetSlotButtonIcon(&button, QStringLiteral("bypass 16"));
    const QImage image = button.icon().pixmap(16, 16).toImage();
    EXPECT_EQ(image.pixelColor(8, 8).rgb(), QColor(Qt::blue).rgb());
}

// ---- drops

class SlotDropTest : public SlotWidgetTest
{
protected:
    // Drops the data on the inspector row of slot 1 (of 4 entries).
    QStringList drop(QMimeData* data)
    {
        facade = std::make_unique<TFakeSlotFacade>(4);
        TSlotWidget* row = makeRow("m_monEffectSlot1", 1);
        // Straight to the row: QApplication hands a drop only to the target
        // of an accepted drag enter of a running drag.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(row)->event(&enter);
        entered = enter.isAccepted();
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(row)->event(&event);
        dropAccepted = event.isAccepted();
        return facade->log;
    }

    bool entered = false;
    bool dropAccepted = false;

    static TMimeData* payload(const char* format, const QByteArray& bytes)
    {
        auto* data = new TMimeData;
        data->setData(QString::fromLatin1(format), bytes);
        return data;
    }
};

TEST_F(SlotDropTest, OwnAndMasterSectionSlotsAreDropped)
{
    std::unique_ptr<TMimeData> own(payload(kMontageSlotMimeType, bigEndian(3)));
    EXPECT_EQ(drop(own.get()), QStringList{QStringLiteral("drop 3 1 0")});
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropAccepted);
    std::unique_ptr<TMimeData> master(payload(kMasterSectionSlotMimeType, bigEndian(9)));
    EXPECT_EQ(drop(master.get()), QStringList{QStringLiteral("drop 9 1 1")});
}

TEST_F(SlotDropTest, ForeignShortLongAndOutOfRangeDropsAreIgnored)
{
    struct TCase
    {
        const char* what;
        const char* format;
        QByteArray bytes;
        bool foreign;
    };
    const TCase cases[] = {
        {"foreign process", kMontageSlotMimeType, bigEndian(2), true},
        {"short", kMontageSlotMimeType, bigEndian(2).left(3), false},
        {"empty", kMontageSlotMimeType, QByteArray(), false},
        {"long", kMontageSlotMimeType, bigEndian(2) + QByteArray(1, '\0'), false},
        {"past the entries", kMontageSlotMimeType, bigEndian(4), false},
        {"negative", kMontageSlotMimeType, bigEndian(-1), false},
        {"huge", kMontageSlotMimeType, bigEndian(0x7FFFFFFF), false},
        {"past the master section", kMasterSectionSlotMimeType, bigEndian(kMasterSectionSlotCount), false},
        {"other type", "application/Korvane-Other", bigEndian(1), false},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<QMimeData> data;
        if (c.foreign) {
            data = std::make_unique<QMimeData>();
            data->setData(QString::fromLatin1(c.format), c.bytes);
        } else {
            data.reset(payload(c.format, c.bytes));
        }
        EXPECT_TRUE(drop(data.get()).isEmpty()) << c.what;
        EXPECT_FALSE(dropAccepted) << c.what;
    }
}

TEST_F(SlotDropTest, PostedDropRunsTheSameChecks)
{
    facade = std::make_unique<TFakeSlotFacade>(4);
    TSlotWidget* row = makeRow("m_monEffectSlot0", 0);
    row->_postedDropEvent(TMimeDataPtr(payload(kMontageSlotMimeType, bigEndian(2))));
    auto foreign = std::make_shared<QMimeData>();
    foreign->setData(QString::fromLatin1(kMontageSlotMimeType), bigEndian(3));
    row->_postedDropEvent(foreign);
    EXPECT_EQ(facade->log, QStringList{QStringLiteral("drop 2 0 0")});
}

TEST_F(SlotDropTest, DragPayloadIsFourBigEndianBytes)
{
    EXPECT_EQ(TSlotWidget::SlotDragData(7), QByteArray("\0\0\0\7", 4));
    EXPECT_EQ(TSlotWidget::SlotDragData(258), QByteArray("\0\0\1\2", 4));
}

} // namespace

#include "slot_widget_test.moc"
