#pragma once

// Runs the built program in folders of a test's own: every run gets its own
// configuration, cache, state and runtime folders, with a start-up file that
// sends the log to standard error.

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

inline QString Program()
{
    return TestBinaryDir() + QStringLiteral("/source/app/korvane-zentho");
}

// The same program with one passing and one failing sample of each runner.
inline QString SamplesProgram()
{
    return TestBinaryDir() + QStringLiteral("/tests/korvane-zentho-samples");
}

struct TRun
{
    int exitCode = -100;
    QString output; // standard output and standard error
};

// Every run gets its own configuration, cache, state and runtime folders,
// with a start-up file that sends the log to standard error.
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        for (const char* name : {"config", "cache", "state", "runtime"})
            ASSERT_TRUE(QDir(m_home.path()).mkpath(QString::fromLatin1(name)));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(settingsFolder()));
        QFile startup(settingsFolder() + QStringLiteral("/Startup.ini"));
        ASSERT_TRUE(startup.open(QIODevice::WriteOnly));
        startup.write("[General]\nlogExternal=true\n");
    }

    QString home() const { return m_home.path(); }
    QString path(const char* name) const { return m_home.path() + u'/' + QString::fromLatin1(name); }
    QString settingsFolder() const { return path("config") + QStringLiteral("/Korvane Zentho"); }

    QString runMarker() const { return settingsFolder() + QStringLiteral("/RunningOk"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("Log.Startup.info=true;Log.Quitting.info=true"));
        return environment;
    }

    // Started in the test's folders; the caller waits for it.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (process.workingDirectory().isEmpty())
            process.setWorkingDirectory(m_home.path());
        process.start(program, arguments);
    }

    TRun run(const QString& program, const QStringList& arguments)
    {
        return run(program, arguments, environment());
    }

    TRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
             const QString& workingDirectory = {})
    {
        QProcess process;
        process.setWorkingDirectory(workingDirectory);
        start(process, program, arguments, environment);
        TRun result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            result.output = QStringLiteral("(timed out)");
            return result;
        }
        result.output = QString::fromLocal8Bit(process.readAll());
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
        return result;
    }

private:
    QTemporaryDir m_home;
};
