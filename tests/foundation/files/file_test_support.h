#pragma once

// A temporary folder for the file-operation tests, small file helpers, and a
// recorder of the file-event hook.

#include "foundation/system/exception.h"
#include "foundation/files/file_events.h"
#include "foundation/paths/path.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace file_test {

inline bool WriteBytes(const TPath& path, const QByteArray& bytes)
{
    QFile file(path.toSystemPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const TPath& path)
{
    QFile file(path.toSystemPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The exception the call raises; a failure (and an empty exception) when it raises none.
template <typename Call>
TException RaisedBy(Call call)
{
    try {
        call();
    } catch (const TException& exception) {
        return exception;
    }
    ADD_FAILURE() << "nothing was raised";
    return TException(QStringLiteral("<nothing raised>"), -1);
}

struct TRecordedEvent
{
    QString path;
    int event;
    bool operator==(const TRecordedEvent&) const = default;
};

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        events().clear();
        SetFileEventHook(&record);
    }
    void TearDown() override
    {
        SetFileEventHook(nullptr);
        // Read-only items must not keep the folder from being removed.
        QDir(m_folder.path()).removeRecursively();
    }

public:
    TPath folder() const { return TPath(m_folder.path()); }
    TPath at(const char* relative) const { return TPath(m_folder.path(), QString::fromUtf8(relative)); }
    // Makes the folders on the way.
    TPath file(const char* relative, const QByteArray& bytes = QByteArrayLiteral("data"))
    {
        const TPath path = at(relative);
        QDir().mkpath(TPath::parentPath(path).toSystemPath());
        EXPECT_TRUE(WriteBytes(path, bytes)) << relative;
        return path;
    }
    TPath subfolder(const char* relative)
    {
        const TPath path = at(relative);
        EXPECT_TRUE(QDir().mkpath(path.toSystemPath())) << relative;
        return path;
    }

protected:
    static std::vector<TRecordedEvent>& events()
    {
        static std::vector<TRecordedEvent> list;
        return list;
    }

private:
    static void record(const TPath& path, int event, const TPackedFileOpenFlags& flags)
    {
        EXPECT_EQ(flags, TPackedFileOpenFlags{});
        events().push_back({path.text(), event});
    }

    QTemporaryDir m_folder;
};

} // namespace file_test
