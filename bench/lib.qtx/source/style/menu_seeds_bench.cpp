// The main menu bar built from its seeds with a fresh registry (actions
// created from their descriptors, configuration looked up per entry),
// beside a bare QMenuBar of the same shape filled with plain QMenus and
// QActions straight from the seed list.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_bar.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

void MenuSeedsBenchSetUp()
{
    if (!QCoreApplication::instance())
        EnsureOffscreenApplication("bench_qtx_style");
    static const bool registered = [] {
        for (const TCommandDescriptor* table :
             {kCommandTable1, kCommandTable2, kCommandTable3, kCommandTable4, kCommandTable5, kCommandTable6})
            RegisterActionDescriptors(table);
        for (const TMenuSeed* table : ApplicationMenuSeedTables())
            RegisterMenuSeed(table);
        return true;
    }();
    (void)registered;
}

void BM_BareMenuBarSameShape(benchmark::State& state)
{
    MenuSeedsBenchSetUp();
    const QList<TMenuSeedEntry>& list = MenuSeedList();
    for (auto _ : state) {
        QWidget owner;
        QMenuBar bar;
        QList<QMenu*> open;
        for (qsizetype i = 1; i < list.size(); ++i) {
            const TMenuSeedEntry& entry = list[i];
            if (entry.flags & MenuSeedFlag::kEnd) {
                if (open.isEmpty())
                    break;
                open.removeLast();
            } else if (entry.flags & (MenuSeedFlag::kMenu | MenuSeedFlag::kSubMenu)) {
                QMenu* menu = open.isEmpty() ? bar.addMenu(QString::fromLatin1(entry.key))
                                             : open.last()->addMenu(QString::fromLatin1(entry.key));
                open.append(menu);
            } else if (entry.flags & MenuSeedFlag::kSeparator) {
                open.last()->addSeparator();
            } else if (!open.isEmpty()) {
                open.last()->addAction(new QAction(QString::fromLatin1(entry.key), &owner));
            }
        }
        benchmark::DoNotOptimize(bar.actions().size());
    }
}
BENCHMARK(BM_BareMenuBarSameShape)->Unit(benchmark::kMicrosecond);

void BM_MainMenuBarFromSeeds(benchmark::State& state)
{
    MenuSeedsBenchSetUp();
    for (auto _ : state) {
        QWidget owner;
        TActionRegistry registry(&owner, "MenuSeedsBench", 0, QIcon());
        TMenuBar bar(nullptr, true);
        BuildMenuBar("MenuBarMain", &bar, &registry, nullptr, TMenu::MainMenuBarMenu, false);
        benchmark::DoNotOptimize(bar.actions().size());
    }
}
BENCHMARK(BM_MainMenuBarFromSeeds)->Unit(benchmark::kMicrosecond);

} // namespace
