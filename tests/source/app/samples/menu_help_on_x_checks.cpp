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

    MhxPointerTo(menu.mapToGlobal(menu.actionGeometry(entry).center()), false);
    const bool shown = PumpUntil(
        [] {
            const TRichToolTip* tip = TRichToolTip::current();
            return tip && tip->isVisible() && tip->title() == QLatin1String("Normalize");
        },
        15s);
    UNIT_CHECK(shown);
    const TRichToolTip* tip = TRichToolTip::current();
    UNIT_CHECK(tip && tip->body().contains(QStringLiteral("chosen peak")));
    const QPoint link = tip ? MhxLinkPoint(*tip, QStringLiteral("menu_help_check")) : QPoint();
    UNIT_CHECK(!link.isNull());
    if (shown && !link.isNull()) {
        // The click goes only once the tip has seen the pointer arrive: on
        // a busy machine a move and click sent together can overtake it.
        MhxPointerTo(link, false);
        UNIT_CHECK(PumpUntil([tip] { return tip->label()->underMouse(); }, 15s));
        MhxPointerTo(link, true);
        UNIT_CHECK(PumpUntil([&] { return !opened.urls.isEmpty(); }, 15s));
        UNIT_CHECK(opened.urls
                   == QStringList{QStringLiteral("https://help.korvane.com/korvane_zentho/v12/en/menu-help-check.html")});
        std::fprintf(stderr, "menu help on X: %s\n", qPrintable(opened.urls.join(u' ')));
    }
    HideRichToolTip();
    menu.hide();
    HelpPageMap().remove(QStringLiteral("menu_help_check"));
    QLocale::setDefault(locale);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    std::fprintf(stderr, "menu help on X: checked\n");
}

#include "menu_help_on_x_checks.moc"
