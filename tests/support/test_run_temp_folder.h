#pragma once

// One temporary folder per test run: every temporary file of the run and of
// the processes it starts goes below it, and the run removes it at its end.
// Processes of fresh-process checks end with _Exit and remove nothing
// themselves, and parallel runs never see each other's files in the temp
// folder. A started process inherits the folder and leaves it alone.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdlib>

#include <sys/stat.h>

class TTestRunTempFolder
{
public:
    explicit TTestRunTempFolder(const char* programName)
    {
        if (!qEnvironmentVariableIsEmpty(kMarker))
            return; // started by a run: its folder is ours too
        const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        QByteArray pattern = base + '/' + QFileInfo(QString::fromLocal8Bit(programName)).fileName().toLocal8Bit()
                             + "-run-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return; // the system's temp folder serves, as before
        // Others may pass through (not list or write): tests that start a
        // process as another user reach their own folders below.
        chmod(pattern.constData(), 0711);
        m_folder = QFile::decodeName(pattern);
        qputenv("TMPDIR", pattern);
        qputenv(kMarker, pattern);
    }

    ~TTestRunTempFolder()
    {
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }

    TTestRunTempFolder(const TTestRunTempFolder&) = delete;
    TTestRunTempFolder& operator=(const TTestRunTempFolder&) = delete;

private:
    static constexpr const char* kMarker = "KZ_TEST_RUN_TMPDIR";
    QString m_folder;
};
