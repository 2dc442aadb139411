#include "lib.qtx/source/actions/ribbon/ribbon.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TTestRibbon : public TRibbon
{
public:
    using TRibbon::TRibbon;
    QList<QByteArray> rb_sectionKeys(QObject*) const override { return {}; }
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
