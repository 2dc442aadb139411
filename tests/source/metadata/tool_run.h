#pragma once

// Runs the outside tools of the metadata tests (ffmpeg, ffprobe, and
// Debian's tag tools id3v2, eyeD3, mid3v2 and AtomicParsley) with an
// argument list, never through a shell.

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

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

// The tag tools are part of the test set-up (tools/install-deps.sh installs
// them): the program's path in path, or a failure naming its package.
inline ::testing::AssertionResult FindTagTool(const char* program, const char* package, QString& path)
{
    path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (!path.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the program " << program << " is missing: install the Debian package "
                                         << package << " (tools/install-deps.sh does)";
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
