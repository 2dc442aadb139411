#include "foundation/system/process_runner.h"

#include <QtCore/QProcess>

namespace {

// Starts the program and waits for its end; the ready-read connections made
// by the caller fire while waiting.
void StartAndWait(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments, QIODevice::ReadWrite);
    process.waitForFinished(-1);
}

int32_t ExitCodeOf(const QProcess& process)
{
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit
        || process.state() != QProcess::NotRunning)
        return -1;
    return int32_t(process.exitCode());
}

} // namespace

TProcessOutput RunProcessCapture(const QString& program, const QStringList& arguments)
{
    TProcessOutput result;
    QProcess process;
    QObject::connect(
        &process, &QProcess::readyReadStandardOutput, &process,
        [&] { result.standardOutput += process.readAllStandardOutput(); }, Qt::DirectConnection);
    QObject::connect(
        &process, &QProcess::readyReadStandardError, &process,
        [&] { result.standardError += process.readAllStandardError(); }, Qt::DirectConnection);
    StartAndWait(process, program, arguments);
    result.standardOutput += process.readAllStandardOutput();
    result.standardError += process.readAllStandardError();
    result.exitCode = ExitCodeOf(process);
    return result;
}

int32_t RunProcessWithCallback(const QString& program, const QStringList& arguments,
                               const ProcessOutputCallback& callback)
{
    if (!callback)
        throw std::bad_function_call();
    QProcess process;
    QObject::connect(
        &process, &QProcess::readyReadStandardOutput, &process,
        [&] { callback(process.readAllStandardOutput(), QByteArray()); }, Qt::DirectConnection);
    QObject::connect(
        &process, &QProcess::readyReadStandardError, &process,
        [&] { callback(QByteArray(), process.readAllStandardError()); }, Qt::DirectConnection);
    StartAndWait(process, program, arguments);
    // Reading what is left emits nothing: the signals fire only while waiting.
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray error = process.readAllStandardError();
    callback(output, error);
    return ExitCodeOf(process);
}
