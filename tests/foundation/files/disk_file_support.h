#pragma once

// Helpers of the disk file tests: a temporary folder, a recorder of the
// file-event hook, scoped logging rules, and a small file system of its own
// (a tmpfs in a private mount namespace) for a real full disk.

#include "foundation/files/file_events.h"
#include "foundation/paths/path.h"
#include "tests/support/small_disk.h"
#include "tests/foundation/files/file_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace disk_file_test {

using file_test::RaisedBy;
using file_test::ReadBytes;
using file_test::WriteBytes;

// Bytes 0, 1, 2 ... 250, 0, 1 ...: every position has a value that tells
// where it came from (251 is prime, so blocks never line up with it).
inline QByteArray PatternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Info lines of the named categories while it lives.
class TScopedInfoLogging
{
public:
    explicit TScopedInfoLogging(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~TScopedInfoLogging() { QLoggingCategory::setFilterRules(QString()); }
    TScopedInfoLogging(const TScopedInfoLogging&) = delete;
    TScopedInfoLogging& operator=(const TScopedInfoLogging&) = delete;
};

struct TFileEventRecord
{
    QString path; // system form
    int event;
    TPackedFileOpenFlags flags;
};

// Records the file-event hook while it lives.
class TFileEventRecorder
{
public:
    TFileEventRecorder()
    {
        records().clear();
        SetFileEventHook(&record);
    }
    ~TFileEventRecorder() { SetFileEventHook(nullptr); }
    TFileEventRecorder(const TFileEventRecorder&) = delete;
    TFileEventRecorder& operator=(const TFileEventRecorder&) = delete;

    std::vector<TFileEventRecord> take()
    {
        std::lock_guard lock(mutex());
        std::vector<TFileEventRecord> result;
        result.swap(records());
        return result;
    }

private:
    static void record(const TPath& path, int event, const TPackedFileOpenFlags& flags)
    {
        std::lock_guard lock(mutex());
        records().push_back({path.toSystemPath(), event, flags});
    }
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::vector<TFileEventRecord>& records()
    {
        static std::vector<TFileEventRecord> instance;
        return instance;
    }
};

class DiskFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    void TearDown() override { QDir(m_folder.path()).removeRecursively(); }

public:
    QString folder() const { return m_folder.path(); }
    QString at(const char* name) const { return m_folder.path() + u'/' + QString::fromUtf8(name); }
    QString makeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = at(name);
        EXPECT_TRUE(WriteBytes(path, bytes)) << name;
        return path;
    }

private:
    QTemporaryDir m_folder;
};

} // namespace disk_file_test
