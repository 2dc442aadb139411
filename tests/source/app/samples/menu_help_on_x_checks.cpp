// The road of a hovered menu entry on a real X server, inside the program:
// the real pointer (xdotool) over an entry shows its help as a rich tool
// tip, and a click on the tip's help link opens the help page through the
// assistant. Run by the test "MenuHelpOnX" of the program tests under
// Xvfb; on any other platform the check has nothing to do.

#include "foundation/testing/unit_test_runner.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "tests/support/pump_until.h"

#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

class TMhxOpenedAddresses : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls.append(url.toString()); }

public:
    QStringList urls;
};

void MhxPointerTo(const QPoint& global, bool click)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// A point of the tip's label on the link to that target, null when none.
QPoint MhxLinkPoint(const TRichToolTip& tip, const QString& target)
{
    const QLabel* label = tip.label();
    for (int y = 0; y < label->height(); y += 2) {
        for (int x = 0; x < label->width(); x += 2) {
            if (tip.linkAt(QPoint(x, y)) == target)
                return label->mapToGlobal(QPoint(x, y));
        }
    }
    return {};
}

} // namespace

UNIT_TEST(MenuHelpOnX, hoveredEntryShowsItsHelpAndTheHelpLinkOpensThePage)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return;
    TMhxOpenedAddresses opened;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English));
    HelpPageMap().insert(QStringLiteral("menu_help_check"), QStringLiteral("menu-help-check"));

    QMenu menu;
    menu.addAction(QStringLiteral("Fade In"));
    QAction* entry = menu.addAction(QStringLiteral("Normalize"));
    entry->setWhatsThis(AppendHelpLink(QStringLiteral("Raises the level to the chosen peak"),
                                       QStringLiteral("menu_help_check")));
    menu.popup(QPoint(200, 200));
    UNIT_CHECK(QTest::qWaitForWindowExposed(&menu));

    // A real X server under a loaded machine can lose a step (the tip hides
    // two seconds after the pointer leaves the entry, and nothing promises
    // when the click arrives): the road is tried up to three times, each
    // failed step reported.
    const QPoint away = menu.mapToGlobal(QPoint(-40, -40));
    const QPoint onEntry = menu.mapToGlobal(menu.actionGeometry(entry).center());
    bool bodyShown = false;
    for (int attempt = 1; attempt <= 3 && opened.urls.isEmpty(); ++attempt) {
        HideRichToolTip();
        // A click that missed the link closed the menu.
        if (!menu.isVisible()) {
            menu.popup(QPoint(200, 200));
            UNIT_CHECK(QTest::qWaitForWindowExposed(&menu));
        }
        MhxPointerTo(away, false);
        MhxPointerTo(onEntry, false);
        const bool shown = PumpUntil(
            [] {
                const TRichToolTip* tip = TRichToolTip::current();
                return tip && tip->isVisible() && tip->title() == QLatin1String("Normalize");
            },
            10s);
        // The tip may still grow or move after it shows: the link is looked
        // for once its place has kept still for a while.
        QRect place;
        int stillRounds = 0;
        const bool settled = shown && PumpUntil(
                                          [&] {
                                              const TRichToolTip* tip = TRichToolTip::current();
                                              if (!tip || !tip->isVisible())
                                                  return false;
                                              stillRounds = tip->geometry() == place ? stillRounds + 1 : 0;
                                              place = tip->geometry();
                                              return stillRounds >= 60;
                                          },
                                          10s);
        const TRichToolTip* tip = TRichToolTip::current();
        if (!settled || !tip) {
            std::fprintf(stderr, "menu help on X: attempt %d: the tip did not show\n", attempt);
            continue;
        }
        bodyShown = bodyShown || tip->body().contains(QStringLiteral("chosen peak"));
        const QPoint link = MhxLinkPoint(*tip, QStringLiteral("menu_help_check"));
        if (link.isNull()) {
            std::fprintf(stderr, "menu help on X: attempt %d: the tip has no help link\n", attempt);
            continue;
        }
        MhxPointerTo(link, true);
        if (!PumpUntil([&] { return !opened.urls.isEmpty(); }, 5s))
            std::fprintf(stderr, "menu help on X: attempt %d: the link did not open\n", attempt);
    }
    UNIT_CHECK(bodyShown);
    UNIT_CHECK(opened.urls
               == QStringList{QStringLiteral("https://help.korvane.com/korvane_zentho/v12/en/menu-help-check.html")});
    std::fprintf(stderr, "menu help on X: %s\n", qPrintable(opened.urls.join(u' ')));
    HideRichToolTip();
    menu.hide();
    HelpPageMap().remove(QStringLiteral("menu_help_check"));
    QLocale::setDefault(locale);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    std::fprintf(stderr, "menu help on X: checked\n");
}

#include "menu_help_on_x_checks.moc"
