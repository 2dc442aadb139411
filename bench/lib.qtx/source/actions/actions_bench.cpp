// Building the actions of every declared command in one window, and one
// update pass over them, beside plain QActions as the baseline.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// Widgets need the application object; it stays to the end of the run.
void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_actions");
}

QList<TActionKey> AllCommandKeys()
{
    static const QList<TActionKey> keys = [] {
        RegisterProgramCommandTables();
        RegisterActionDescriptors(kCommandTable6);
        QList<TActionKey> all;
        for (const TCommandDescriptor* table : {kCommandTable1, kCommandTable2, kCommandTable3, kCommandTable4,
                                                kCommandTable5, kCommandTable6}) {
            for (const TCommandDescriptor* record = table; record->key; ++record)
                all.append(QByteArray(record->key));
        }
        return all;
    }();
    return keys;
}

// The window has no handler slots: every connection fails, and Qt's
// warnings about that are not what is measured.
class TQuietMessages
{
public:
    TQuietMessages()
    {
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    ~TQuietMessages() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

void BM_PlainQActions(benchmark::State& state)
{
    EnsureApplication();
    const QList<TActionKey> keys = AllCommandKeys();
    for (auto _ : state) {
        QWidget window;
        for (const TActionKey& key : keys) {
            auto* action = new QAction(QString::fromUtf8(key), &window);
            action->setObjectName(QString::fromUtf8(key));
            window.addAction(action);
        }
        benchmark::DoNotOptimize(window.actions().size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_PlainQActions)->Unit(benchmark::kMillisecond);

void BM_BuildActionsOfEveryCommand(benchmark::State& state)
{
    EnsureApplication();
    const QList<TActionKey> keys = AllCommandKeys();
    const TQuietMessages quiet;
    for (auto _ : state) {
        QWidget window;
        TActionRegistry registry(&window, "Bench", TActionRegistry::KeepsDocumentCommands, QIcon());
        for (const TActionKey& key : keys)
            registry.createAction(key);
        registry.connectActions();
        benchmark::DoNotOptimize(registry.actions().size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_BuildActionsOfEveryCommand)->Unit(benchmark::kMillisecond);

// One pass over every action, each handler answering "available".
void BM_UpdatePassOverEveryCommand(benchmark::State& state)
{
    EnsureApplication();
    const QList<TActionKey> keys = AllCommandKeys();
    const TQuietMessages quiet;
    QWidget window;
    TActionRegistry registry(&window, "Bench", TActionRegistry::KeepsDocumentCommands, QIcon());
    for (const TActionKey& key : keys)
        registry.createAction(key);
    registry.connectActions();
    for (TAction* action : registry.actions()) {
        QObject::connect(action, &TAction::signalUpdateRequest, &window,
                         [&registry] { TActionRegistry::reportActionState(&registry, true, 255); });
    }
    const QList<TActionKey> built = registry.actions().keys();
    for (auto _ : state)
        registry.updateActions(built);
    state.SetItemsProcessed(state.iterations() * built.size());
}
BENCHMARK(BM_UpdatePassOverEveryCommand)->Unit(benchmark::kMicrosecond);

} // namespace
