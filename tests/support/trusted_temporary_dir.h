#pragma once

#include "platform/modules/module_file_trust.h"
#include "tests/support/test_paths.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <optional>

// A temporary folder whose modules the loader accepts: below the build
// folder or, failing that, the home folder, since the system's temporary
// folder is open to every user. Not valid when neither base is closed to
// others.
class TrustedTemporaryDir
{
public:
    TrustedTemporaryDir()
    {
        for (const QString& base : {TestBinaryDir(), QDir::homePath()}) {
            if (base.isEmpty() || !FindWritableByOthers(base.toStdString()).empty())
                continue;
            m_folder.emplace(base + QStringLiteral("/kz-trusted-test-XXXXXX"));
            if (m_folder->isValid())
                return;
            m_folder.reset();
        }
    }

    bool isValid() const { return m_folder.has_value(); }
    QString path() const { return m_folder ? m_folder->path() : QString(); }

private:
    std::optional<QTemporaryDir> m_folder;
};
