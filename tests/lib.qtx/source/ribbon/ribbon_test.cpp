#include "lib.qtx/source/actions/ribbon/ribbon.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_style_options.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TTestRibbon : public TRibbon
{
public:
    using TRibbon::TRibbon;
    QList<QByteArray> rb_sectionKeys(QObject*) const override { return {}; }
    void rb_configureForDocument(QWidget* editArea) override { configuredFor = editArea; }
    void fillLayoutOptionsMenu(QMenu* menu) override { menu->addAction(QStringLiteral("Top Right")); }

    QWidget* configuredFor = nullptr;
};

// The application's side of the ribbon, recorded: a dock area that can be
// maximised, the menus and buttons it makes, the eye catcher and the
// elements drawn. Installed for the life of the object.
class TRecordingHooks
{
public:
    TRecordingHooks()
    {
        TRibbonHooks& hooks = RibbonHooks();
        hooks.noEditAreaMaximize = [this] { return noMaximize; };
        hooks.layoutsDeferred = [this] { return deferred; };
        hooks.mainEditArea = [this] { return &editArea; };
        hooks.isDockArea = [](QWidget* widget) { return widget != nullptr && widget->property("dockArea").toBool(); };
        hooks.isDockAreaMaximized = [this](QWidget*) { return maximized; };
        hooks.toggleDockAreaMaximized = [this](QWidget*) { maximized = !maximized; };
        hooks.createMenu = [this](int kind, QWidget* parent) {
            menuKinds.append(kind);
            return new QMenu(parent);
        };
        hooks.createMenuButton = [](QWidget* parent) {
            auto* button = new QToolButton(parent);
            button->setObjectName(QStringLiteral("menuButton"));
            return button;
        };
        hooks.startEyeCatcher = [this](QWidget* widget, int mode, int durationMs) {
            caught.append({widget, mode, durationMs});
        };
        hooks.drawsRibbonElements = [](const QWidget*) { return true; };
        hooks.drawElement = [this](ERibbonElement element, const QStyleOption& option, QPainter*, const QWidget*) {
            drawn.append(element);
            if (element == ERibbonElement::TitleBar && option.version == TRibbonTitleBarStyleOption::Version)
                titleOption = static_cast<const TRibbonTitleBarStyleOption&>(option).rect;
            if (element == ERibbonElement::SectionArea && option.type == TRibbonStyleOption::Type)
                logoRect = static_cast<const TRibbonStyleOption&>(option).logoRect;
            if (element == ERibbonElement::QuickAccessBar && option.version == TQuickAccessBarStyleOption::Version)
                barPosition = static_cast<const TQuickAccessBarStyleOption&>(option).position;
        };
        hooks.schemeAdaptedIcon = [this](const QIcon& icon, const QWidget*) {
            ++adapted;
            return icon;
        };
    }

    struct TCatch
    {
        QWidget* widget;
        int mode;
        int durationMs;
    };

    TFixedRibbonStyle style{QRect(0, 0, 1200, 900)};
    QWidget editArea;
    bool noMaximize = false;
    bool deferred = false;
    bool maximized = false;
    QList<int> menuKinds;
    QList<TCatch> caught;
    QList<ERibbonElement> drawn;
    QRect titleOption;
    QRect logoRect;
    int barPosition = -1;
    int adapted = 0;
};

// A tab of a given place and context, for the header builder.
struct TTabCase
{
    int left;
    int width;
    int contextId;
    const char* contextTitle;
    bool visible = true;
};

// A window holding a ribbon with two sections, "Edit" and "View", each of
// which stores a number in "RibbonConfig".
class TRibbonWindow
{
public:
    explicit TRibbonWindow(const QString& configPath)
    {
        window.resize(800, 400);
        window.move(100, 100);
        ribbon = new TTestRibbon(&window);
        ribbon->setConfigPath(configPath);
        ribbon->setGeometry(0, 0, 800, 150);
        edit = ribbon->addSection("Edit", QIcon(), QStringLiteral("Edit"), "ActEditTab", 0);
        view = ribbon->addSection("View", QIcon(), QStringLiteral("View"), QByteArray(), 0);
        ribbon->registerConfigWriter("Edit", [this](TArchiveSerializer& writer) { writer.writeInt(editValue, "ev"); });
        ribbon->registerConfigWriter("View", [this](TArchiveSerializer& writer) { writer.writeInt(viewValue, "vv"); });
        std::unique_ptr<TArchiveDeserializer> reader = openRibbonConfig(configPath);
        {
            TArchiveReadSection section(*reader, "Edit");
            if (section.exists())
                editValue = reader->readInt(editValue, "ev");
        }
        {
            TArchiveReadSection section(*reader, "View");
            if (section.exists())
                viewValue = reader->readInt(viewValue, "vv");
        }
        window.show();
        ribbon->layout();
    }

    TFixedRibbonStyle style{QRect(0, 0, 1200, 900)};
    QWidget window;
    TTestRibbon* ribbon = nullptr;
    ARibbonSection* edit = nullptr;
    ARibbonSection* view = nullptr;
    int editValue = 1;
    int viewValue = 2;
};

} // namespace

TEST(RibbonContextHeaders, RunsOfContextTabs)
{
    const QRect title(0, 0, 600, 30);
    const struct {
        const char* name;
        std::vector<TTabCase> tabs;
        QRect range;
        std::vector<QRect> expected;
    } cases[] = {
        {"two adjacent tabs of one context share a header",
         {{0, 100, 0, ""}, {100, 80, 5, "Clip"}, {180, 80, 5, "Clip"}}, title, {QRect(QPoint(100, 4), QPoint(259, 29))}},
        {"a tab without context splits the run",
         {{0, 80, 5, "Clip"}, {80, 80, 0, ""}, {160, 80, 5, "Clip"}}, title,
         {QRect(QPoint(0, 4), QPoint(79, 29)), QRect(QPoint(160, 4), QPoint(239, 29))}},
        {"another title starts another header",
         {{0, 80, 5, "Clip"}, {80, 80, 6, "Track"}}, title,
         {QRect(QPoint(0, 4), QPoint(79, 29)), QRect(QPoint(80, 4), QPoint(159, 29))}},
        {"hidden and context-free tabs give no header",
         {{0, 80, 5, "Clip", false}, {80, 80, 5, ""}}, title, {}},
        {"a header left of the range starts at its left edge",
         {{0, 60, 5, "Clip"}}, QRect(30, 0, 570, 30), {QRect(QPoint(30, 4), QPoint(70, 29))}},
        {"a header beyond the range is cut at its right edge",
         {{500, 80, 5, "Clip"}}, QRect(0, 0, 560, 30), {QRect(QPoint(500, 4), QPoint(559, 29))}},
        {"headers that cannot all fit are dropped",
         {{0, 80, 5, "Clip"}, {80, 80, 6, "Track"}}, QRect(0, 0, 60, 30), {}},
    };
    for (const auto& c : cases) {
        QWidget bar;
        QList<TRibbonTab*> tabs;
        std::vector<QRect> rects;
        auto* tabBar = new TRibbonTabBar(&bar);
        for (const TTabCase& tabCase : c.tabs) {
            tabBar->addTab(QIcon(), QStringLiteral("T"), 0);
            TRibbonTab* tab = tabBar->tabAt(tabBar->count() - 1);
            tab->setContextId(tabCase.contextId);
            tab->setContextTitle(QString::fromUtf8(tabCase.contextTitle));
            tab->setVisible(tabCase.visible);
            if (!tabCase.visible)
                tab->hide();
            tabs.append(tab);
            rects.push_back(QRect(tabCase.left, 30, tabCase.width, 25));
        }
        const QList<TContextHeader*> headers = BuildContextHeaders(
            tabs,
            [](TRibbonTab* tab) { return !tab->isHidden() && tab->contextId() != 0 && !tab->contextTitle().isEmpty(); },
            [&](TRibbonTab* tab) { return rects.at(size_t(tabs.indexOf(tab))); }, title, c.range);
        ASSERT_EQ(headers.size(), qsizetype(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(headers.at(qsizetype(i))->rect, c.expected[i]) << c.name << ", header " << i;
        qDeleteAll(headers);
    }
}

TEST(RibbonConfigFile, RoundTripAndChangedBytesOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("RibbonConfig.dat"));
    TRibbonConfigWriters writers;
    int value = 7;
    EXPECT_FALSE(writers.save("Edit", path));  // no writer at all
    writers.registerWriter("Edit", [&](TArchiveSerializer& writer) { writer.writeInt(value, "a"); });
    writers.registerWriter("Edit", [&](TArchiveSerializer& writer) { writer.writeInt(value * 2, "b"); });
    writers.registerWriter("Mix", [&](TArchiveSerializer& writer) { writer.writeString(QStringLiteral("x"), "s"); });
    EXPECT_FALSE(writers.save("View", path));  // no writer for that key
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_TRUE(writers.save("Edit", path));
    EXPECT_FALSE(writers.save("Mix", path));  // the same bytes again
    value = 8;
    EXPECT_TRUE(writers.save("Mix", path));

    std::unique_ptr<TArchiveDeserializer> reader = openRibbonConfig(path);
    EXPECT_EQ(reader->archiveName(), QByteArray("RibbonConfig"));
    {
        TArchiveReadSection section(*reader, "Edit");
        ASSERT_TRUE(section.exists());
        EXPECT_EQ(reader->readInt(0, "a"), 8);
        EXPECT_EQ(reader->readInt(0, "b"), 16);
    }
    TArchiveReadSection mix(*reader, "Mix");
    ASSERT_TRUE(mix.exists());
    EXPECT_EQ(reader->readString(QString(), "s"), QStringLiteral("x"));
}

TEST(RibbonConfigFile, ForeignOrDamagedFilesAreIgnored)
{
    QTemporaryDir folder;
    const QString foreign = folder.filePath(QStringLiteral("Foreign.dat"));
    {
        TArchiveSerializer archive(0, "DialogConfig");
        TArchiveWriteSection section(archive, "Edit");
        archive.writeInt(5, "a");
        ASSERT_TRUE(archive.saveAs(foreign));
    }
    const QString damaged = folder.filePath(QStringLiteral("Damaged.dat"));
    {
        TRibbonConfigWriters writers;
        writers.registerWriter("Edit", [](TArchiveSerializer& writer) { writer.writeInt(5, "a"); });
        ASSERT_TRUE(writers.save("Edit", damaged));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.truncate(bytes.size() / 2);
        file.resize(0);
        file.write(bytes);
    }
    for (const QString& path : {foreign, damaged, folder.filePath(QStringLiteral("Missing.dat"))}) {
        std::unique_ptr<TArchiveDeserializer> reader = openRibbonConfig(path);
        TArchiveReadSection section(*reader, "Edit");
        EXPECT_FALSE(section.exists()) << qPrintable(path);
        EXPECT_EQ(reader->readInt(-1, "a"), -1) << qPrintable(path);
    }
}

TEST(RibbonWindow, SectionsSwitchAndSaveTheirSettings)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("RibbonConfig.dat"));
    {
        TRibbonWindow window(path);
        EXPECT_EQ(window.ribbon->sectionCount(), 2);
        EXPECT_EQ(window.ribbon->tabBarWidget()->tabAt(0)->property("_cm_ActionKey").toByteArray(),
                  QByteArray("ActEditTab"));
        QSignalSpy switched(window.ribbon, &TRibbon::signalCurrentSectionChanged);
        QSignalSpy switchedOff(window.ribbon, &TRibbon::signalAboutToSwitchOffSection);
        window.ribbon->setCurrentSection(0, true);
        EXPECT_TRUE(window.edit->isVisible());
        window.editValue = 11;
        window.ribbon->setCurrentSection(1, false);
        EXPECT_FALSE(window.edit->isVisible());
        EXPECT_TRUE(window.view->isVisible());
        EXPECT_EQ(window.view->geometry(), window.ribbon->sectionAreaRect());
        ASSERT_GE(switchedOff.count(), 1);
        EXPECT_EQ(switchedOff.last().at(0).toInt(), 0);
        EXPECT_EQ(switched.last().at(0).toInt(), 1);
        EXPECT_TRUE(QFile::exists(path));
        window.viewValue = 22;
        EXPECT_TRUE(window.ribbon->activateSection(QStringLiteral("edit"), false, false));
        EXPECT_FALSE(window.ribbon->activateSection(QStringLiteral("Process"), false, false));
    }
    // The next start reads what the sections stored.
    TRibbonWindow restarted(path);
    EXPECT_EQ(restarted.editValue, 11);
    EXPECT_EQ(restarted.viewValue, 22);
}

TEST(RibbonWindow, FoldingAndPopupSections)
{
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    const int unfoldedHeight = window.ribbon->heightForWidth(0);
    QSignalSpy minimized(window.ribbon, &TRibbon::signalMinimizeChanged);
    window.ribbon->setFolded(true);
    ASSERT_EQ(minimized.count(), 1);
    EXPECT_TRUE(minimized.at(0).at(0).toBool());
    EXPECT_TRUE(window.edit->isPopup());
    EXPECT_FALSE(window.edit->isVisible());
    EXPECT_EQ(window.ribbon->sectionAreaRect().height(), 0);
    EXPECT_LT(window.ribbon->heightForWidth(0), unfoldedHeight);
    window.ribbon->setFolded(true);
    EXPECT_EQ(minimized.count(), 1);

    // Choosing a tab opens its section as a pop-up under the tab row.
    window.ribbon->tabBarWidget()->setCurrentIndex(1, false);
    ASSERT_TRUE(window.view->isVisible());
    const QRect tabRow = window.ribbon->tabRowRect();
    EXPECT_EQ(window.view->geometry().topLeft(), window.ribbon->mapToGlobal(QPoint(0, tabRow.bottom())));
    // Choosing it again reopens it.
    window.view->hide();
    window.ribbon->tabBarWidget()->setCurrentIndex(1, false);
    EXPECT_TRUE(window.view->isVisible());
    window.view->hide();

    // Near the bottom of the screen the pop-up opens above the tab row.
    window.window.move(100, 800);
    window.ribbon->tabBarWidget()->setCurrentIndex(0, false);
    ASSERT_TRUE(window.edit->isVisible());
    EXPECT_EQ(window.edit->geometry().bottom() + 1, window.ribbon->mapToGlobal(QPoint(0, tabRow.top())).y());
    window.edit->hide();

    window.ribbon->_ToggledFolding();
    EXPECT_FALSE(window.ribbon->isFolded());
    EXPECT_FALSE(window.edit->isPopup());
    EXPECT_FALSE(window.edit->isWindow());
    EXPECT_TRUE(window.edit->isVisible());
    EXPECT_EQ(window.ribbon->heightForWidth(0), unfoldedHeight);
}

TEST(RibbonWindow, NarrowRibbonHasNoTabRow)
{
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    window.ribbon->ensureMainButton(QIcon(), QStringLiteral("File"));
    window.ribbon->layout();
    const int buttonRight = window.ribbon->mainButtonWidget()->width() - 1;
    window.ribbon->resize(buttonRight + 5, 150);
    window.ribbon->layout();
    EXPECT_TRUE(window.ribbon->tabRowRect().isNull());
    window.ribbon->resize(buttonRight + 200, 150);
    window.ribbon->layout();
    EXPECT_FALSE(window.ribbon->tabRowRect().isNull());
}

TEST(RibbonWindow, QuickAccessPositionSetting)
{
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    SetRibbonQuickAccessPosition(2);
    window.ribbon->_ToggledQuickAccessBarPos();
    EXPECT_EQ(window.ribbon->quickAccessBarPosition(), 0);
    window.ribbon->_ToggledQuickAccessBarPos();
    EXPECT_EQ(window.ribbon->quickAccessBarPosition(), 1);
    EXPECT_FALSE(window.ribbon->isQuickAccessBarOnTop());
    window.ribbon->_SetQuickAccessBarPos(EQuickAccessBarPosition::TopLeft);
    EXPECT_TRUE(window.ribbon->isQuickAccessBarOnTop());
    SetRibbonQuickAccessPosition(0);
}

TEST(RibbonCorner, ButtonsFollowTheApplication)
{
    for (const bool noMaximize : {false, true}) {
        TRecordingHooks hooks;
        hooks.noMaximize = noMaximize;
        QTemporaryDir folder;
        TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
        EXPECT_EQ(window.ribbon->maximizeButtonWidget() == nullptr, noMaximize);
        QToolButton* options = window.ribbon->layoutOptionsButtonWidget();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->objectName(), QStringLiteral("menuButton"));
        EXPECT_EQ(hooks.menuKinds.value(0), 1);
        ASSERT_NE(options->menu(), nullptr);
        EXPECT_EQ(options->menu()->actions().size(), 1);
    }
}

TEST(RibbonCorner, MaximizeButtonFollowsTheArea)
{
    TRecordingHooks hooks;
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    window.window.setProperty("dockArea", true);
    QToolButton* maximize = window.ribbon->maximizeButtonWidget();
    ASSERT_NE(maximize, nullptr);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Maximize Window"));
    maximize->click();
    EXPECT_TRUE(hooks.maximized);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Restore Size"));
    // Restored elsewhere: the next style change brings the button in step.
    hooks.maximized = false;
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(window.ribbon, &styleChange);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Maximize Window"));
}

TEST(RibbonLayout, DeferredWhileHiddenThenLaidOutOnShow)
{
    TRecordingHooks hooks;
    hooks.deferred = true;
    QWidget window;
    window.resize(800, 400);
    auto* ribbon = new TTestRibbon(&window);
    ribbon->setGeometry(0, 0, 800, 150);
    ribbon->addSection("Edit", QIcon(), QStringLiteral("Edit"), QByteArray(), 0);
    ribbon->layout();
    EXPECT_TRUE(ribbon->isLayoutPending());
    EXPECT_EQ(ribbon->layoutOptionsButtonWidget(), nullptr);
    window.show();
    EXPECT_NE(ribbon->layoutOptionsButtonWidget(), nullptr);
    EXPECT_FALSE(ribbon->sectionAreaRect().isNull());
    EXPECT_TRUE(ribbon->isLayoutPending());  // stays set: every show lays out
}

TEST(RibbonLayout, RightCornerWidgetSitsOnTheTabRow)
{
    TRecordingHooks hooks;
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    auto* corner = new QWidget;
    corner->setFixedSize(30, 10);
    window.ribbon->setCornerWidget(corner, Qt::TopRightCorner);
    window.ribbon->setLogo(QPixmap());
    const int margin = window.ribbon->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, window.ribbon);
    EXPECT_EQ(corner->x(), window.ribbon->width() - 30 - margin);
    const QRect row = window.ribbon->tabRowRect();
    EXPECT_EQ(corner->y(), row.top() + (row.height() - 10) / 2);
}

TEST(RibbonQuickAccess, PositionChangesCatchTheEyeAndSettingUsesTheEditArea)
{
    TRecordingHooks hooks;
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    auto* bar = qobject_cast<TQuickAccessBar*>(window.ribbon->quickAccessBarWidget());
    SetRibbonQuickAccessPosition(0);
    window.ribbon->_SetQuickAccessBarPos(EQuickAccessBarPosition(1));
    EXPECT_TRUE(bar->autoFillBackground());
    window.ribbon->_ToggledQuickAccessBarPos();
    EXPECT_FALSE(bar->autoFillBackground());
    ASSERT_EQ(hooks.caught.size(), 2);
    for (const TRecordingHooks::TCatch& caught : std::as_const(hooks.caught)) {
        EXPECT_EQ(caught.widget, bar);
        EXPECT_EQ(caught.mode, 1);
        EXPECT_EQ(caught.durationMs, 1000);
    }
    const bool hide = window.ribbon->hideUnusedTabs();
    window.ribbon->setHideUnusedTabs(hide);
    EXPECT_EQ(window.ribbon->configuredFor, &hooks.editArea);
    SetRibbonQuickAccessPosition(0);
}

TEST(RibbonPaint, StyleReceivesTheRibbonsOptions)
{
    TRecordingHooks hooks;
    QTemporaryDir folder;
    TRibbonWindow window(folder.filePath(QStringLiteral("RibbonConfig.dat")));
    window.ribbon->setCurrentSection(0, true);
    QPixmap logo(20, 20);
    logo.fill(Qt::red);
    window.ribbon->setLogo(logo);
    auto* bar = qobject_cast<TQuickAccessBar*>(window.ribbon->quickAccessBarWidget());
    bar->addQuickAction(new QAction(QStringLiteral("Save"), bar), "save", false);
    window.ribbon->showQuickAccessBar();
    window.ribbon->layout();
    window.ribbon->grab();
    bar->grab();
    const QList<ERibbonElement> expected{ERibbonElement::RibbonBackground, ERibbonElement::TitleBar,
                                         ERibbonElement::SectionArea};
    for (const ERibbonElement element : expected)
        EXPECT_TRUE(hooks.drawn.contains(element)) << int(element);
    EXPECT_EQ(hooks.titleOption, window.ribbon->titleRowRect());
    EXPECT_EQ(hooks.logoRect.size(), QSize(20, 20));
    EXPECT_EQ(hooks.logoRect.right(), window.ribbon->sectionAreaRect().right() - 10);
    EXPECT_EQ(hooks.barPosition, window.ribbon->quickAccessBarPosition());
}

TEST(RibbonQuickAccess, RefreshAdaptsIconsToTheScheme)
{
    TRecordingHooks hooks;
    RibbonHooks().namedIcon = [](const QString&) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::black);
        return QIcon(pixmap);
    };
    TQuickAccessBar bar(nullptr);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    auto* own = new QAction(QIcon(pixmap), QStringLiteral("Own"), &bar);
    bar.addAction(own);
    hooks.adapted = 0;
    bar.refreshIcons();
    // The bar's own command and the customise button.
    EXPECT_EQ(hooks.adapted, 2);
}
