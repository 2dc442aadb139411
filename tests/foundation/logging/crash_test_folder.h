#pragma once

// What the crash tests share. A crash test runs as a threadsafe death test:
// the child is a fresh run of the test program that only finds the parent's
// folder through an environment variable.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <optional>

#include <sys/resource.h>

// The parent makes the folder, with Log/ inside, and names it in the
// variable until the folder goes; the child reads the variable. path() is
// empty when the parent could not make it.
class TCrashTestFolder
{
public:
    explicit TCrashTestFolder(const char* variable)
        : m_variable(variable)
        , m_isParent(qEnvironmentVariableIsEmpty(variable))
    {
        if (m_isParent) {
            m_parentFolder.emplace();
            if (!m_parentFolder->isValid() || !QDir(m_parentFolder->path()).mkdir(QStringLiteral("Log")))
                return;
            qputenv(variable, QFile::encodeName(m_parentFolder->path()));
        }
        m_path = qEnvironmentVariable(variable);
    }
    ~TCrashTestFolder()
    {
        if (m_isParent)
            qunsetenv(m_variable);
    }
    TCrashTestFolder(const TCrashTestFolder&) = delete;
    TCrashTestFolder& operator=(const TCrashTestFolder&) = delete;

    bool isParent() const { return m_isParent; }
    const QString& path() const { return m_path; }

private:
    const char* m_variable;
    bool m_isParent;
    std::optional<QTemporaryDir> m_parentFolder;
    QString m_path;
};

// A crash on purpose leaves no core file behind.
inline void SuppressCoreFiles()
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}
