// Start and stop of the program without display: from process start to the
// event loop, and from the quit request to the process end. The program
// runs with "--quit", which quits from the first turn of its event loop.

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace {

QString Program()
{
    const QString bench = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(bench).absolutePath() + QStringLiteral("/../source/app/korvane-zentho");
}

// Seconds since process start of the first log line with text, or -1.
double LoggedSeconds(const QString& output, const QString& text)
{
    for (const QString& line : output.split(u'\n')) {
        if (!line.contains(text) || !line.startsWith(u'['))
            continue;
        bool ok = false;
        const double seconds = line.mid(1, line.indexOf(u'/') - 1).trimmed().toDouble(&ok);
        return ok ? seconds : -1;
    }
    return -1;
}

void BM_StartToEventLoopAndQuitToExit(benchmark::State& state)
{
    QTemporaryDir home;
    const QString settings = home.path() + QStringLiteral("/config/Halvorn/Korvane Zentho 12");
    QDir().mkpath(settings);
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile startup(settings + QStringLiteral("/Startup.ini"));
    startup.open(QIODevice::WriteOnly);
    startup.write("[General]\nlogExternal=true\n");
    startup.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("Log.Startup.info=true;Log.Quitting.info=true"));

    double startToLoop = 0;
    double quitToExit = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(Program(), {QStringLiteral("--quit")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not end with exit code 0");
            return;
        }
        const double total = clock.nsecsElapsed() / 1e9;
        const QString output = QString::fromLocal8Bit(process.readAll());
        const double loop = LoggedSeconds(output, QStringLiteral("Start of event loop"));
        const double quit = LoggedSeconds(output, QStringLiteral("Exit requested"));
        if (loop < 0 || quit < 0) {
            state.SkipWithError("the start-up log lines are missing");
            return;
        }
        startToLoop += loop;
        quitToExit += total - quit;
        state.SetIterationTime(total);
    }
    state.counters["start_to_loop_ms"] = benchmark::Counter(startToLoop * 1000, benchmark::Counter::kAvgIterations);
    state.counters["quit_to_exit_ms"] = benchmark::Counter(quitToExit * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToEventLoopAndQuitToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
