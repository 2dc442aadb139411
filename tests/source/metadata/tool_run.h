#pragma once

// Runs the outside tools of the metadata tests (ffmpeg, ffprobe) with an
// argument list, never through a shell.

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ToolRun {

// The tool's output, or a failure naming what went wrong.
struct TToolRun
{
    bool ok = false;
    QByteArray output;
    QString failure;
};

inline TToolRun RunTool(const QString& program, const QStringList& arguments)
{
    TToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.failure = program + QStringLiteral(" did not finish");
        return run;
    }
    run.output = process.readAllStandardOutput();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        run.failure = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QString FfmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

inline QString FfprobePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

// ffmpeg -f lavfi -i source, the further arguments, the output path.
inline TToolRun FfmpegFromLavfi(const QString& source, const QStringList& arguments, const QString& path)
{
    return RunTool(FfmpegPath(), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                         QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                         QStringLiteral("lavfi"), QStringLiteral("-i"), source}
                                 + arguments + QStringList{path});
}

// ffprobe's streams and format as JSON; an empty object when it fails.
inline QJsonObject Probe(const QString& path, QString* failure = nullptr)
{
    const TToolRun run = RunTool(FfprobePath(), {QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                             QStringLiteral("-of"), QStringLiteral("json"), path});
    if (failure)
        *failure = run.failure;
    return run.ok ? QJsonDocument::fromJson(run.output).object() : QJsonObject();
}

} // namespace ToolRun
