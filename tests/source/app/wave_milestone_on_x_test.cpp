// An audio file through the real program on an X server with a window
// manager: a stereo WAV made by sox opens in its audio-file window (file
// tab, window class, title), its peak file appears where the program puts
// companion files, the play command reaches the device layer with the
// loopback device of the test's audio connections; a range dragged with
// the pointer is cut and pasted at a clicked cursor, Gain runs from its
// window and is undone and redone, the save key writes the file, whose
// samples libsndfile reads back equal to the test's own computation of
// those edits; and Save As, driven with xdotool in its dialog, writes a
// copy that reads back equal. The program's check "KZ_WAVE_MILESTONE" (checks program) reports
// each step. Run by the CTest entry "app_wave_milestone_xvfb"; skipped
// without an X display, openbox, xdotool or sox.

#include "tests/source/app/program_run.h"

#include "audio_types/layout_registry.h"
#include "source/app/audio_connections_preset.h"
#include "source/wave/wave_companion_files.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QStringList WaveMilestoneLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct TWaveMilestoneAudio
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<int> samples; // interleaved
    QString error;
};

TWaveMilestoneAudio WaveMilestoneRead(const QString& path)
{
    TWaveMilestoneAudio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        audio.error = QString::fromLocal8Bit(sf_strerror(nullptr));
        return audio;
    }
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_int(file, audio.samples.data(), info.frames);
    if (read != info.frames)
        audio.error = QStringLiteral("read %1 of %2 frames").arg(read).arg(info.frames);
    sf_close(file);
    return audio;
}

// The numbers after the word of the edit line that starts with it; empty
// when the line is missing.
QList<int64_t> WaveMilestoneEditNumbers(const QStringList& edits, const QString& word)
{
    for (const QString& line : edits) {
        QStringList parts = line.split(u' ');
        if (parts.takeFirst() != word)
            continue;
        QList<int64_t> numbers;
        for (const QString& part : parts) {
            bool number = false;
            const int64_t value = part.toLongLong(&number);
            if (number)
                numbers.append(value);
        }
        return numbers;
    }
    return {};
}

// The source's frames with [first, last] cut out and put back before frame
// cursor of the shortened file (not when cursor is below 0), then at half
// the level (the program's gain factor comes from a level in dB with three
// decimals, so one step of the 16-bit samples apart at most).
std::vector<int> WaveMilestoneEdited(const std::vector<int>& source, int channels, int64_t first, int64_t last,
                                     int64_t cursor)
{
    const auto at = [channels](int64_t frame) { return ptrdiff_t(frame) * ptrdiff_t(channels); };
    std::vector<int> cut(source.begin(), source.begin() + at(first));
    cut.insert(cut.end(), source.begin() + at(last + 1), source.end());
    std::vector<int> edited = cut;
    if (cursor >= 0) {
        edited.assign(cut.begin(), cut.begin() + at(cursor));
        edited.insert(edited.end(), source.begin() + at(first), source.begin() + at(last + 1));
        edited.insert(edited.end(), cut.begin() + at(cursor), cut.end());
    }
    for (int& sample : edited)
        sample = int(std::lround(double(sample >> 16) * 0.5)) * 65536; // sf_readf_int scales 16 bits up
    return edited;
}

bool WaveMilestoneWindowManagerRuns(const QProcessEnvironment& environment)
{
    QProcess query;
    query.setProcessEnvironment(environment);
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    return query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
}

// A window manager on the test's display for the run: xdotool activates the
// dialog through it.
class TWaveMilestoneWindowManager
{
public:
    explicit TWaveMilestoneWindowManager(const QProcessEnvironment& environment)
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(openbox, {QStringLiteral("--sm-disable")});
        m_process.waitForStarted(5000);
    }
    ~TWaveMilestoneWindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

TEST_F(ProgramRun, WaveMilestoneOnXOpensShowsPlaysAndSavesAnAudioFile)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display; ctest -R app_wave_milestone_xvfb";
    for (const char* tool : {"xdotool", "sox", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    QProcessEnvironment onX = environment();
    onX.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The null and loopback devices only, whatever the machine has.
    onX.insert(QStringLiteral("KZ_AUDIO_BACKENDS"), QStringLiteral("null"));
    // The device layer's streaming log shows how far a play request got.
    onX.insert(QStringLiteral("QT_LOGGING_RULES"),
               onX.value(QStringLiteral("QT_LOGGING_RULES"))
                   + QStringLiteral(";Log.AudioStreaming.info=true;Log.AudioConnections.info=true"));
    const QString steps = path("milestone");
    ASSERT_TRUE(QDir().mkpath(steps));
    onX.insert(QStringLiteral("KZ_WAVE_MILESTONE"), steps);

    const QString audio = home() + QStringLiteral("/take.wav");
    // Three seconds: files under 128,000 frames are imaged in memory, without a peak file.
    const TRun made = run(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                           QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), audio,
                           QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                           QStringLiteral("440"), QStringLiteral("sine"), QStringLiteral("660")},
                          onX);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const TWaveMilestoneAudio source = WaveMilestoneRead(audio);
    ASSERT_TRUE(source.error.isEmpty()) << source.error.toStdString();
    ASSERT_EQ(source.channels, 2);

    // The loopback device plays, as the user's audio connections would choose
    // it; the device layer's first-run set-up counts as done, so that it
    // keeps them.
    BuildLayoutRegistry();
    TAudioConnectionsConfig loopback;
    loopback.outputDeviceId = QByteArrayLiteral("loopback");
    loopback.outputDeviceName = QStringLiteral("Loopback Device");
    loopback.ensureMainBuses();
    loopback.normalize();
    ASSERT_TRUE(TAudioConnectionsPresetStore(settingsFolder()).saveUnderDefaultName(loopback));
    QFile startup(settingsFolder() + QStringLiteral("/Startup.ini"));
    ASSERT_TRUE(startup.open(QIODevice::Append));
    startup.write("TolvexInitDoneOnce=true\n");
    startup.close();

    const TWaveMilestoneWindowManager windowManager(onX);
    ASSERT_TRUE(windowManager.running()) << "openbox did not start";
    for (int wait = 0; wait < 50 && !WaveMilestoneWindowManagerRuns(onX); ++wait)
        QThread::msleep(100);

    const TRun result = run(TestBinaryDir() + QStringLiteral("/tests/korvane-zentho-checks"), {audio}, onX);
    // The program's start-up and quitting log would bury the steps.
    QStringList log = result.output.split(u'\n');
    log.removeIf([](const QString& line) {
        return line.contains(QLatin1String(" I Log.")) || line.contains(QLatin1String("qt.core.qobject.connect"));
    });
    const std::string report = log.join(u'\n').toStdString();
    EXPECT_EQ(result.exitCode, 0) << report;

    // The window shows the file: one file tab, the audio-file window, the path in the title.
    const QStringList shown = WaveMilestoneLines(steps + QStringLiteral("/shown.txt"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("title Korvane Zentho 12 / take.wav (%1)").arg(home()),
                                  QStringLiteral("tabs 1 TWaveView"), QStringLiteral("document ") + audio}))
        << report;

    // Steps the program cannot take yet; they skip the test once the rest holds.

    // Its peak file, where companion files are written: beside the file by default.
    const QString peaks = CompanionDisplayFile(0, audio, 0);
    EXPECT_EQ(QFileInfo(peaks).absolutePath(), home());
    const QStringList peaksSeen = WaveMilestoneLines(steps + QStringLiteral("/peaks.txt"));
    EXPECT_EQ(peaksSeen, QStringList({peaks})) << report;
    // The save rewrites it with the file; what is left must not be empty.
    EXPECT_TRUE(!QFileInfo::exists(peaks) || QFileInfo(peaks).size() > 0)
        << qPrintable(peaks) << " left empty after the save";

    // The file as the save key left it (the edits below say what it holds).
    const TWaveMilestoneAudio savedByKey = WaveMilestoneRead(audio);

    // Save As: the typed name in the file's folder, read back equal to the
    // file the save key wrote.
    const QStringList saved = WaveMilestoneLines(steps + QStringLiteral("/saved.txt"));
    const QString copy = home() + QStringLiteral("/saved_copy.wav");
    EXPECT_EQ(saved, QStringList({copy})) << report;
    const TWaveMilestoneAudio written = WaveMilestoneRead(copy);
    EXPECT_TRUE(written.error.isEmpty()) << written.error.toStdString();
    EXPECT_EQ(written.channels, source.channels);
    EXPECT_EQ(written.sampleRate, source.sampleRate);
    EXPECT_EQ(written.samples.size(), savedByKey.samples.size());
    EXPECT_TRUE(written.samples == savedByKey.samples) << "the saved copy differs from the saved file";

    // Playing: the play command must start the device layer's playback,
    // which runs through the file and stops at its end by itself.
    const QStringList play = WaveMilestoneLines(steps + QStringLiteral("/play.txt"));
    ASSERT_GE(play.size(), 2) << report;
    EXPECT_EQ(play.at(1), QStringLiteral("object TWave")) << "the play command's audio object";
    EXPECT_TRUE(result.output.contains(QLatin1String("TAudioDeviceMediator::triggerPlayback")))
        << "the play request did not reach the device mediator";
    // The applied configuration names the loopback device; the null device never stands in.
    EXPECT_TRUE(result.output.contains(QLatin1String("] loopback Loopback Device")))
        << "the audio connections of the run were not applied";
    EXPECT_FALSE(result.output.contains(QLatin1String("was replaced with Null Device")));
    EXPECT_EQ(play.first(), QStringLiteral("started")) << report;
    if (play.first() == QStringLiteral("started")) {
        ASSERT_EQ(play.size(), 4) << report;
        EXPECT_EQ(play.at(2), QStringLiteral("ended")) << "the playback did not stop at the end of the file";
        // The position follows the device's played frames; the checks see it
        // every tenth of a second, so the last stretch may pass unseen.
        const int64_t frames = int64_t(source.samples.size()) / source.channels;
        bool number = false;
        const int64_t furthest = play.at(3).section(u' ', 1).toLongLong(&number);
        EXPECT_TRUE(number && play.at(3).startsWith(QLatin1String("furthest "))) << qPrintable(play.at(3));
        EXPECT_GE(furthest, frames / 2) << "the playback did not get through the file\n" << report;
        EXPECT_LE(furthest, frames);
    }

    // The edits, each as the program reported it, then the file the save
    // key wrote against the same edits made here.
    const QStringList edits = WaveMilestoneLines(steps + QStringLiteral("/edits.txt"));
    const int64_t sourceFrames = int64_t(source.samples.size()) / source.channels;
    const QList<int64_t> selection = WaveMilestoneEditNumbers(edits, QStringLiteral("selection"));
    const QList<int64_t> cut = WaveMilestoneEditNumbers(edits, QStringLiteral("cut"));
    const QList<int64_t> cursor = WaveMilestoneEditNumbers(edits, QStringLiteral("cursor"));
    const QList<int64_t> pasted = WaveMilestoneEditNumbers(edits, QStringLiteral("pasted"));
    const std::string editReport = edits.isEmpty() ? std::string("(no edits)") : edits.join(u'\n').toStdString();
    // A pointer gesture that missed is reported, and the checks made the same edit directly.
    EXPECT_FALSE(edits.join(u'\n').contains(QLatin1String("drag missed"))) << editReport;
    EXPECT_FALSE(edits.contains(QStringLiteral("click missed"))) << editReport;
    // Every command ran from its key, through the main window's registry.
    EXPECT_FALSE(edits.join(u'\n').contains(QLatin1String("not run by the registry"))) << editReport;
    ASSERT_EQ(selection.size(), 3) << "the dragged range\n" << editReport;
    const int64_t first = selection[0];
    const int64_t last = selection[1];
    EXPECT_GT(first, 0);
    EXPECT_GT(last, first);
    EXPECT_EQ(selection[2], 3) << "both channels dragged";
    ASSERT_EQ(cut.size(), 1) << editReport;
    EXPECT_EQ(cut[0], sourceFrames - (last - first + 1));
    ASSERT_EQ(cursor.size(), 1) << editReport;
    EXPECT_GT(cursor[0], 0);
    EXPECT_LE(cursor[0], cut[0]);
    // A paste that did not happen is reported; the later edits are then
    // checked on the shorter file.
    EXPECT_EQ(pasted.size(), 1) << editReport;
    const bool wasPasted = pasted.size() == 1;
    const int64_t editedFrames = wasPasted ? pasted[0] : cut[0];
    if (wasPasted) {
        EXPECT_EQ(pasted[0], sourceFrames);
    }
    EXPECT_TRUE(edits.contains(QStringLiteral("gain Level Changed"))) << editReport;
    EXPECT_TRUE(edits.contains(QStringLiteral("undone %1").arg(editedFrames))) << editReport;
    EXPECT_TRUE(edits.contains(QStringLiteral("redone %1").arg(editedFrames))) << editReport;
    ASSERT_TRUE(edits.contains(QStringLiteral("saved ") + audio)) << editReport;

    ASSERT_TRUE(savedByKey.error.isEmpty()) << savedByKey.error.toStdString();
    EXPECT_EQ(savedByKey.channels, source.channels);
    EXPECT_EQ(savedByKey.sampleRate, source.sampleRate);
    const std::vector<int> expected =
        WaveMilestoneEdited(source.samples, source.channels, first, last, wasPasted ? cursor[0] : -1);
    ASSERT_EQ(savedByKey.samples.size(), expected.size());
    size_t differing = 0;
    size_t firstDifference = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(int64_t(savedByKey.samples[i]) - int64_t(expected[i])) > 65536 && differing++ == 0)
            firstDifference = i;
    }
    EXPECT_EQ(differing, 0u) << "the saved file differs from the edits from sample " << firstDifference
                             << " (frame " << firstDifference / size_t(source.channels) << ")";
}

} // namespace
