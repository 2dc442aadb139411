// A 200-entry TMenu built and shown with its accelerators assigned, beside a
// bare QMenu with the same entries; and one search keystroke over 500
// entries of a shown menu, beside hiding and showing the same entries of a
// shown bare QMenu one by one.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {

void MenuBenchEnsureApplication()
{
    if (!QCoreApplication::instance())
        EnsureOffscreenApplication("bench_qtx_style");
}

QString MenuBenchEntryText(int index)
{
    static const char* const words[] = {"Open", "Save", "Close", "Export", "Import", "Render", "Normalize", "Fade"};
    return QStringLiteral("%1 %2 Item %3").arg(QLatin1String(words[index % 8])).arg(index / 8).arg(index);
}

void MenuBenchFill(QMenu* menu, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % 20 == 19)
            menu->addSeparator();
        else
            menu->addAction(MenuBenchEntryText(i));
    }
}

void MenuBenchShowAndHide(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    menu->hide();
}

void BM_BareMenuShow200(benchmark::State& state)
{
    MenuBenchEnsureApplication();
    for (auto _ : state) {
        QMenu menu;
        MenuBenchFill(&menu, 200);
        MenuBenchShowAndHide(&menu);
    }
}
BENCHMARK(BM_BareMenuShow200)->Unit(benchmark::kMillisecond);

void BM_MenuShow200WithAccelerators(benchmark::State& state)
{
    MenuBenchEnsureApplication();
    for (auto _ : state) {
        TMenu menu(TMenu::PopupMenu, nullptr);
        MenuBenchFill(&menu, 200);
        MenuBenchShowAndHide(&menu);
    }
}
BENCHMARK(BM_MenuShow200WithAccelerators)->Unit(benchmark::kMillisecond);

bool MenuBenchMatches(const QAction* action, const QString& text)
{
    return action->text().contains(text, Qt::CaseInsensitive);
}

void BM_BareMenuFilter500(benchmark::State& state)
{
    MenuBenchEnsureApplication();
    QMenu menu;
    MenuBenchFill(&menu, 500);
    menu.popup(QPoint(0, 0));
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("2")};
    int keystroke = 0;
    for (auto _ : state) {
        const QString& text = texts[keystroke++ % 2];
        for (QAction* action : menu.actions())
            action->setVisible(MenuBenchMatches(action, text));
        QCoreApplication::sendPostedEvents(&menu);
    }
    menu.hide();
}
BENCHMARK(BM_BareMenuFilter500)->Unit(benchmark::kMillisecond);

void BM_MenuSearchKeystroke500(benchmark::State& state)
{
    MenuBenchEnsureApplication();
    TMenu menu(TMenu::PopupMenu, nullptr);
    MenuBenchFill(&menu, 500);
    AddSearchField(&menu, {}, {}, menu.actions().first(), false);
    menu.popup(QPoint(0, 0));
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("2")};
    int keystroke = 0;
    for (auto _ : state) {
        RunMenuSearch(&menu, texts[keystroke++ % 2], {}, {});
        QCoreApplication::sendPostedEvents(&menu);
    }
    menu.hide();
}
BENCHMARK(BM_MenuSearchKeystroke500)->Unit(benchmark::kMillisecond);

} // namespace
