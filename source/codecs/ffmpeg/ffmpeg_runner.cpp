#include "source/codecs/ffmpeg/ffmpeg_runner.h"

#include "source/codecs/properties_fields.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/system/process_runner.h"
#include "foundation/tasks/waitable_task.h"
#include "foundation/threads/single_shot_thread_executor.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace FFmpeg {

namespace {

std::mutex g_ffmpegOverrideMutex;
std::optional<QString> g_override;

// What the worker shares with the waiting thread: the latest chunk of each
// channel (each replaces the one before), the end and the result.
struct TRunState
{
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray latestOutput;
    QByteArray latestError;
    bool fresh = false;
    bool done = false;
    bool succeeded = false;
};

// The file protocol only, standard input closed: a path can never be read
// as an option, a URL or a device.
QString InputArgument(const QString& path)
{
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

QString FirstAudioStreamLine(const QString& lines)
{
    return FindLineWithAll(lines, {QStringLiteral("Stream"), QStringLiteral("Audio:")});
}

} // namespace

QString ExecutablePath()
{
    {
        std::lock_guard lock(g_ffmpegOverrideMutex);
        if (g_override)
            return *g_override;
    }
    const QString bundled = ProgramFolderPath().toSystemPath() + QStringLiteral("/Externals/FFmpeg/6.1.0/ffmpeg");
    if (QFileInfo(bundled).isFile())
        return bundled;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

void SetExecutablePathOverride(std::optional<QString> path)
{
    std::lock_guard lock(g_ffmpegOverrideMutex);
    g_override = std::move(path);
}

bool RunCommand(const QStringList& arguments, const TProgressMonitor& monitor, double durationSeconds)
{
    std::unique_ptr<IProgressObserver> display;
    IProgressObserver* observer = monitor.observer;
    if (observer) {
        observer->notify(0);
        observer->notifyDetail(0);
    } else if (ProgressDisplayFactory()) {
        display = ProgressDisplayFactory()(1000);
        observer = display.get();
    }
    const QString program = ExecutablePath();
    if (program.isEmpty())
        return false;

    auto state = std::make_shared<TRunState>();
    auto work = [state, program, arguments] {
        bool succeeded = false;
        try {
            const int32_t exitCode = RunProcessWithCallback(
                program, arguments, [&state](const QByteArray& output, const QByteArray& error) {
                    std::lock_guard lock(state->mutex);
                    state->latestOutput = output;
                    state->latestError = error;
                    state->fresh = true;
                    state->changed.notify_all();
                });
            succeeded = exitCode == 0;
        } catch (...) {
        }
        std::lock_guard lock(state->mutex);
        state->succeeded = succeeded;
        state->done = true;
        state->changed.notify_all();
    };
    AlignedRecordHandle handle;
    std::thread fallback;
    if (AExecutor* executor = DefaultNewThreadExecutor())
        handle = RunWaitable(executor, work, 0);
    else
        fallback = std::thread(work);

    // The waiting thread sleeps until new output or the end arrives.
    for (;;) {
        QByteArray error;
        bool done = false;
        {
            std::unique_lock lock(state->mutex);
            state->changed.wait_for(lock, std::chrono::milliseconds(200),
                                    [&state] { return state->fresh || state->done; });
            state->fresh = false;
            error = state->latestError;
            done = state->done;
        }
        bool found = false;
        const double time = ParseProgressTime(QString::fromUtf8(error), &found);
        if (found && observer && durationSeconds > 0.0)
            observer->progress(std::min(1.0, time / durationSeconds));
        if (done)
            break;
    }
    if (fallback.joinable())
        fallback.join();
    else if (!handle.isNull())
        handle.wait();
    std::lock_guard lock(state->mutex);
    return state->succeeded;
}

QString GetMediaInfoText(const QString& path)
{
    const QString program = ExecutablePath();
    if (program.isEmpty())
        return {};
    const TProcessOutput output = RunProcessCapture(
        program, {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-protocol_whitelist"),
                  QStringLiteral("file"), QStringLiteral("-i"), InputArgument(path)});
    // FFmpeg ends with an error without an output file; the text is whole all the same.
    return QString::fromUtf8(output.standardOutput + output.standardError);
}

QString InputDescriptionLines(const QString& infoText)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    QStringList kept;
    bool inInput = false;
    for (const QString& line : infoText.split(lineBreak, Qt::SkipEmptyParts)) {
        if (!line.startsWith(u' ')) {
            inInput = line.startsWith(QLatin1String("Input #0,"));
            continue;
        }
        // Metadata lines are indented by four blanks or more; only the input's
        // own lines sit at two.
        if (inInput && (line.startsWith(QLatin1String("  Duration: ")) || line.startsWith(QLatin1String("  Stream #"))))
            kept.append(line);
    }
    return kept.join(u'\n');
}

bool ProbeAudioFile(const QString& path, TFIO_FileProperties& properties, const QStringList& codecWords)
{
    const QString text = InputDescriptionLines(GetMediaInfoText(path));
    if (text.isEmpty())
        return false;
    bool found = false;
    const double duration = ParseDuration(text, &found);
    if (!found)
        return false;
    QString streamLine;
    if (codecWords.isEmpty()) {
        streamLine = FirstAudioStreamLine(text);
    } else {
        for (const QString& word : codecWords) {
            streamLine = FindLineWithAll(text, {QStringLiteral("Stream"), QStringLiteral("Audio:"), word});
            if (!streamLine.isEmpty())
                break;
        }
    }
    if (streamLine.isEmpty())
        return false;
    properties.sampleRate = ParseSampleRate(streamLine);
    if (properties.sampleRate <= 0)
        return false;
    properties.channels = ParseChannelCount(streamLine);
    if (properties.channels <= 0)
        return false;
    BitRate(properties) = ParseBitRate(streamLine);
    SetFrameCount(properties, int64_t(std::round(double(properties.sampleRate) * duration)));
    return true;
}

QStringList DecodeArguments(const QString& source, const QString& destination)
{
    QStringList arguments{QStringLiteral("-nostdin"),
                          QStringLiteral("-protocol_whitelist"),
                          QStringLiteral("file"),
                          QStringLiteral("-i"),
                          InputArgument(source),
                          QStringLiteral("-c:a"),
                          QStringLiteral("aac_mf"),
                          QStringLiteral("-stats_period"),
                          QStringLiteral("0.1")};
    if (QFileInfo(destination).suffix() == QLatin1String("raw"))
        arguments << QStringLiteral("-f") << QStringLiteral("f32le");
    // The last codec option is the one that sets the output codec.
    arguments << QStringLiteral("-acodec") << QStringLiteral("pcm_f32le") << QStringLiteral("-y")
              << InputArgument(destination);
    return arguments;
}

bool DecodeToFloatFile(const QString& source, const QString& destination, const TProgressMonitor& monitor,
                       double durationSeconds)
{
    return RunCommand(DecodeArguments(source, destination), monitor, durationSeconds);
}

bool HasVideoStream(const QString& path)
{
    static const QRegularExpression video(QStringLiteral("Stream.*?Video.*?fps"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = InputDescriptionLines(GetMediaInfoText(path));
    return !text.isEmpty() && video.match(text).hasMatch();
}

QString FindLineWithAll(const QString& text, const QStringList& words)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString& line : text.split(lineBreak)) {
        bool all = true;
        for (const QString& word : words) {
            if (!line.contains(word)) {
                all = false;
                break;
            }
        }
        if (all)
            return line;
    }
    return {};
}

double ParseDuration(const QString& text, bool* found)
{
    static const QRegularExpression pattern(
        QStringLiteral("Duration: ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]).([0-9][0-9])"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (found)
        *found = match.hasMatch();
    if (!match.hasMatch())
        return 0.0;
    return match.captured(1).toInt() * 3600.0 + match.captured(2).toInt() * 60.0 + match.captured(3).toInt()
        + match.captured(4).toInt() * 0.01;
}

double ParseProgressTime(const QString& text, bool* found)
{
    static const QRegularExpression pattern(QStringLiteral("time=([0-9][0-9]):([0-9][0-9]):([0-9][0-9])"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (found)
        *found = match.hasMatch();
    if (!match.hasMatch())
        return 0.0;
    return match.captured(1).toInt() * 3600.0 + match.captured(2).toInt() * 60.0 + match.captured(3).toInt();
}

int32_t ParseSampleRate(const QString& streamLine)
{
    static const QRegularExpression pattern(QStringLiteral("([0-9]+) Hz"));
    const QRegularExpressionMatch match = pattern.match(streamLine);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int32_t rate = match.captured(1).toInt(&ok);
    return ok ? rate : -1;
}

int32_t ParseChannelCount(const QString& streamLine)
{
    static const QRegularExpression channels(QStringLiteral("([0-9]+) channel"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression layout(QStringLiteral("Hz, ([0-9]+)\\.([0-9])"));
    const auto inRange = [](int64_t count) { return count >= 1 && count <= 6 ? int32_t(count) : -1; };
    if (streamLine.contains(QLatin1String("stereo"), Qt::CaseInsensitive))
        return 2;
    if (streamLine.contains(QLatin1String("mono"), Qt::CaseInsensitive))
        return 1;
    if (const QRegularExpressionMatch match = channels.match(streamLine); match.hasMatch())
        return inRange(match.captured(1).toLongLong());
    if (const QRegularExpressionMatch match = layout.match(streamLine); match.hasMatch())
        return inRange(match.captured(1).toLongLong() + match.captured(2).toLongLong());
    return -1;
}

int32_t ParseBitRate(const QString& streamLine)
{
    static const QRegularExpression pattern(QStringLiteral("([0-9]+) kb/s"));
    const QRegularExpressionMatch match = pattern.match(streamLine);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int64_t rate = match.captured(1).toLongLong(&ok) * 1000;
    return ok && rate <= INT32_MAX ? int32_t(rate) : -1;
}

} // namespace FFmpeg
