#include "foundation/folders/file_operations.h"

#include "foundation/memory/allocation_check.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_times.h"
#include "foundation/system/system_error.h"
#include "foundation/threads/thread_context.h"
#include "tests/foundation/files/file_test_support.h"
#include "tests/support/utf8_text.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using file_test::FileTest;
using file_test::RaisedBy;
using file_test::ReadBytes;
using file_test::TRecordedEvent;
using file_test::WriteBytes;

mode_t ModeOf(const TPath& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path.toSystemPath()).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool Exists(const TPath& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path.toSystemPath()).constData(), &status) == 0;
}

class FileOperations : public FileTest
{
};

TEST_F(FileOperations, FailuresRaiseTheirMessagesAndCodes)
{
    const struct
    {
        const char* what;
        std::function<void(FileOperations&)> call;
        std::function<QString(FileOperations&)> message;
        int64_t code;
    } cases[] = {
        {"delete a read-only file",
         [](FileOperations& t) {
             const TPath path = t.file("ro.wav");
             ASSERT_TRUE(SetReadOnly(path, true));
             DeleteFileWithMessage(path, true, 0);
         },
         [](FileOperations&) { return Q("An error occurred. The file could not be deleted."); }, kErrorAccessDenied},
        {"copy a missing file",
         [](FileOperations& t) { CopyFileWithMessage(t.at("missing.wav"), t.at("copy.wav"), false, 0, true); },
         [](FileOperations&) { return Q("An error occurred. The file could not be copied."); }, kErrorFileNotFound},
        {"create a folder below a file",
         [](FileOperations& t) {
             t.file("a/b");
             CreateDirectoryWithMessage(t.at("a/b/c/d"), true);
         },
         [](FileOperations& t) {
             return Q("An error occurred. The directory could not be created.\n\n\"%1\"")
                 .arg(t.at("a/b/c/d").toSystemPath());
         },
         kErrorPathNotFound},
        {"rename a file onto another",
         [](FileOperations& t) { RenameWithMessage(t.file("x.wav"), t.file("y.wav"), false, true); },
         [](FileOperations&) {
             return Q("The file could not be renamed. Please make sure that the disk is not write-protected nor the "
                      "file being used.");
         },
         kErrorAlreadyExists},
        {"rename a folder onto a file",
         [](FileOperations& t) { RenameWithMessage(t.subfolder("dir"), t.file("y.wav"), false, true); },
         [](FileOperations&) {
             return Q("The folder could not be renamed. Please make sure that the disk is not write-protected nor "
                      "one of its files being used.");
         },
         kErrorAlreadyExists},
        {"rename a file to another drive",
         [](FileOperations& t) { RenameWithMessage(t.file("x.wav"), TPath(Q("D:\\x.wav")), true, true); },
         [](FileOperations&) {
             return Q("The file could not be renamed because the new location is on a different volume.");
         },
         kErrorNotSameDevice},
        {"rename a folder to another drive",
         [](FileOperations& t) { RenameWithMessage(t.subfolder("dir"), TPath(Q("D:\\dir")), true, true); },
         [](FileOperations&) {
             return Q("The folder could not be renamed because the new location is on a different volume.");
         },
         kErrorNotSameDevice},
        {"size of a missing file",
         [](FileOperations& t) { GetFileSizeWithMessage(t.at("missing.wav"), true); },
         [](FileOperations& t) {
             return Q("%1\nAn error occurred. This file could not be opened.").arg(t.at("missing.wav").toSystemPath());
         },
         kErrorFileNotFound},
        {"disk full (112) on a mounted file system",
         [](FileOperations& t) { ReportDiskFull(kErrorDiskFull, t.at("new/take.wav")); },
         [](FileOperations& t) {
             return Q("There is not enough disk space on partition \"%1\".")
                 .arg(QStorageInfo(t.folder().toSystemPath()).rootPath());
         },
         0},
        {"quota exceeded (39) on a drive of a stored path",
         [](FileOperations&) { ReportDiskFull(kErrorHandleDiskFull, TPath(Q("E:\\Music\\take.wav"))); },
         [](FileOperations&) { return Q("There is not enough disk space on partition \"E\"."); }, 0},
        {"out of memory", [](FileOperations&) { CheckAllocation(nullptr); },
         [](FileOperations&) { return Q("Out of memory"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TException raised = RaisedBy([&] { c.call(*this); });
        EXPECT_EQ(raised.message, c.message(*this));
        EXPECT_EQ(raised.code, c.code);
    }
}

TEST_F(FileOperations, WithoutRaiseFailuresOnlyReportAndLeaveTheSystemError)
{
    const TPath missing = at("missing.wav");
    EXPECT_FALSE(CopyFileWithMessage(missing, at("copy.wav"), false, 0, false));
    EXPECT_EQ(LastSystemError(), kErrorFileNotFound);
    EXPECT_FALSE(RenameWithMessage(missing, at("other.wav"), false, false));
    EXPECT_EQ(LastSystemError(), kErrorFileNotFound);
    EXPECT_EQ(GetFileSizeWithMessage(missing, false), -1);
    EXPECT_FALSE(CreateDirectoryWithMessage(TPath(), false));
    EXPECT_FALSE(RenameWithMessage(file("x.wav"), TPath(Q("D:\\x.wav")), true, false));
    EXPECT_TRUE(Exists(at("x.wav")));

    const TPath readOnly = file("ro.wav");
    ASSERT_TRUE(SetReadOnly(readOnly, true));
    EXPECT_FALSE(DeleteFileWithMessage(readOnly, false, 0));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    EXPECT_TRUE(Exists(readOnly));
    EXPECT_TRUE(events().empty());

    EXPECT_NO_THROW(ReportDiskFull(kErrorAccessDenied, readOnly));
    EXPECT_NO_THROW(ReportDiskFull(0, readOnly));
    int value = 0;
    EXPECT_NO_THROW(CheckAllocation(&value));
}

TEST_F(FileOperations, PathExistsByKind)
{
    const TPath wave = file("a.wav");
    const TPath dir = subfolder("dir");
    ASSERT_EQ(::symlink("a.wav", QFile::encodeName(at("link.wav").toSystemPath()).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(at("dangling").toSystemPath()).constData()), 0);
    const struct
    {
        TPath path;
        bool file;
        bool folder;
        bool either;
    } cases[] = {
        {wave, true, false, true},
        {dir, false, true, true},
        {at("link.wav"), true, false, true},
        {at("dangling"), false, false, false},
        {at("missing"), false, false, false},
        {TPath(), false, false, false},
        {TPath(Q("\\")), false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.text().toStdString());
        EXPECT_EQ(PathExists(c.path, kPathFile), c.file);
        EXPECT_EQ(PathExists(c.path, kPathFolder), c.folder);
        EXPECT_EQ(PathExists(c.path, kPathFileOrFolder), c.either);
        EXPECT_EQ(PathExists(c.path, 2), c.file); // file or bundle
        EXPECT_EQ(IsDirectory(c.path), c.folder);
    }
}

TEST_F(FileOperations, ReadOnlyFlagRoundTrip)
{
    const TPath wave = file("a.wav");
    ASSERT_EQ(::chmod(QFile::encodeName(wave.toSystemPath()).constData(), 0640), 0);
    EXPECT_FALSE(IsReadOnly(wave));
    EXPECT_TRUE(SetReadOnly(wave, true));
    EXPECT_TRUE(IsReadOnly(wave));
    EXPECT_EQ(ModeOf(wave), mode_t(0440));
    EXPECT_TRUE(SetReadOnly(wave, true)); // already so
    EXPECT_TRUE(SetReadOnly(wave, false));
    EXPECT_FALSE(IsReadOnly(wave));
    EXPECT_EQ(ModeOf(wave), mode_t(0640)); // the owner alone may write again, not the world

    const TPath dir = subfolder("dir");
    EXPECT_TRUE(SetReadOnly(dir, true));
    EXPECT_TRUE(IsReadOnly(dir));
    EXPECT_TRUE(SetReadOnly(dir, false));
    EXPECT_FALSE(IsReadOnly(dir));

    EXPECT_FALSE(IsReadOnly(at("missing")));
    EXPECT_FALSE(SetReadOnly(at("missing"), true));
}

TEST_F(FileOperations, DeleteFile)
{
    // Nothing there: done, and no event.
    EXPECT_TRUE(DeleteFileWithMessage(at("missing.wav"), true, 0));
    EXPECT_TRUE(DeleteFileWithMessage(TPath(), true, 0));
    // A folder is not a file: it stays.
    const TPath dir = subfolder("dir");
    EXPECT_TRUE(DeleteFileWithMessage(dir, true, 0));
    EXPECT_TRUE(IsDirectory(dir));
    EXPECT_TRUE(events().empty());

    const TPath wave = file("a.wav");
    EXPECT_TRUE(DeleteFileWithMessage(wave, true, 0));
    EXPECT_FALSE(Exists(wave));

    const TPath readOnly = file("ro.wav");
    ASSERT_TRUE(SetReadOnly(readOnly, true));
    EXPECT_TRUE(DeleteFileWithMessage(readOnly, true, 1));
    EXPECT_FALSE(Exists(readOnly));
    EXPECT_EQ(events(), (std::vector<TRecordedEvent>{{wave.text(), kFileDeleted}, {readOnly.text(), kFileDeleted}}));
}

TEST_F(FileOperations, DeleteFileRemovesALinkNotWhatItPointsTo)
{
    const TPath dir = subfolder("dir");
    const TPath inside = file("dir/keep.wav");
    const TPath folderLink = at("folder-link");
    const TPath fileLink = at("file-link");
    const TPath dangling = at("dangling");
    ASSERT_EQ(::symlink("dir", QFile::encodeName(folderLink.toSystemPath()).constData()), 0);
    ASSERT_EQ(::symlink("dir/keep.wav", QFile::encodeName(fileLink.toSystemPath()).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dangling.toSystemPath()).constData()), 0);
    ASSERT_TRUE(SetReadOnly(inside, true));
    for (const TPath& link : {folderLink, fileLink, dangling}) {
        SCOPED_TRACE(link.text().toStdString());
        EXPECT_TRUE(DeleteFileWithMessage(link, true, 0));
        EXPECT_FALSE(Exists(link));
    }
    EXPECT_TRUE(IsDirectory(dir));
    EXPECT_EQ(ReadBytes(inside), QByteArray("data"));
    EXPECT_TRUE(IsReadOnly(inside));
}

TEST_F(FileOperations, SuppressedFileEventsSkipTheHook)
{
    int32_t& suppression = CurrentThreadContext().fileEventSuppression;
    ++suppression;
    EXPECT_TRUE(DeleteFileWithMessage(file("a.wav"), true, 0));
    EXPECT_TRUE(RenameWithMessage(file("b.wav"), at("c.wav"), false, true));
    --suppression;
    EXPECT_TRUE(events().empty());
    // Another thread's suppression is not this thread's.
    std::thread([] { ++CurrentThreadContext().fileEventSuppression; }).join();
    EXPECT_TRUE(DeleteFileWithMessage(file("d.wav"), true, 0));
    EXPECT_EQ(events(), (std::vector<TRecordedEvent>{{at("d.wav").text(), kFileDeleted}}));
}

TEST_F(FileOperations, CopyFile)
{
    const TPath source = file("in/take.wav", QByteArrayLiteral("take one"));
    ASSERT_EQ(::chmod(QFile::encodeName(source.toSystemPath()).constData(), 0640), 0);
    const TPath target = at("out/deeper/take.wav");
    EXPECT_TRUE(CopyFileWithMessage(source, target, false, 0, true)); // makes the folders
    EXPECT_EQ(ReadBytes(target), QByteArray("take one"));
    EXPECT_EQ(ModeOf(target), mode_t(0640));

    // Over an existing file; nothing of the temporary file stays beside it.
    ASSERT_TRUE(WriteBytes(source, QByteArrayLiteral("take two, longer")));
    EXPECT_TRUE(CopyFileWithMessage(source, target, false, 0, true));
    EXPECT_EQ(ReadBytes(target), QByteArray("take two, longer"));
    EXPECT_EQ(QDir(TPath::parentPath(target).toSystemPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                         | QDir::NoDotAndDotDot),
              QStringList{Q("take.wav")});
    EXPECT_TRUE(events().empty());
}

TEST_F(FileOperations, CopyFileKeepsTimesWhenAsked)
{
    const TPath source = file("a.wav");
    const QDateTime read = QDateTime::fromMSecsSinceEpoch(1500000000123);
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1400000000456);
    ASSERT_TRUE(SetFileTimes(source, nullptr, &read, &modified));

    EXPECT_TRUE(CopyFileWithMessage(source, at("kept.wav"), true, 0, true));
    EXPECT_EQ(LastModified(at("kept.wav")), modified);
    QDateTime keptRead;
    ASSERT_TRUE(GetFileTimes(at("kept.wav"), nullptr, &keptRead, nullptr));
    EXPECT_EQ(keptRead, read);

    EXPECT_TRUE(CopyFileWithMessage(source, at("new.wav"), false, 0, true));
    EXPECT_GT(LastModified(at("new.wav")), modified);
}

TEST_F(FileOperations, CopyOntoTheSameFileDoesNothing)
{
    const TPath wave = file("dir/a.wav", QByteArrayLiteral("original"));
    ASSERT_EQ(::link(QFile::encodeName(wave.toSystemPath()).constData(),
                     QFile::encodeName(at("hard.wav").toSystemPath()).constData()),
              0);
    for (const TPath& same : {wave, at("dir/./a.wav"), at("dir/../dir/a.wav"), at("hard.wav")}) {
        SCOPED_TRACE(same.text().toStdString());
        EXPECT_TRUE(CopyFileWithMessage(wave, same, true, 0, true));
        EXPECT_EQ(ReadBytes(wave), QByteArray("original"));
    }
}

TEST_F(FileOperations, NamesDifferingOnlyInCaseAreDifferentFiles)
{
    const TPath lower = file("take.wav", QByteArrayLiteral("lower"));
    const TPath upper = at("TAKE.wav");

    EXPECT_TRUE(CopyFileWithMessage(lower, upper, false, 0, true));
    EXPECT_EQ(ReadBytes(upper), QByteArray("lower"));
    EXPECT_EQ(ReadBytes(lower), QByteArray("lower"));

    // The rename must happen, and must not replace the file of the other name.
    EXPECT_FALSE(RenameWithMessage(lower, upper, true, false));
    EXPECT_TRUE(Exists(lower));
    ASSERT_TRUE(DeleteFileWithMessage(upper, true, 0));
    EXPECT_TRUE(RenameWithMessage(lower, upper, true, true));
    EXPECT_FALSE(Exists(lower));
    EXPECT_EQ(ReadBytes(upper), QByteArray("lower"));

    // A folder named in other letters is another folder.
    const TPath sub = subfolder("sub");
    EXPECT_TRUE(CreateDirectoryWithMessage(at("SUB"), true));
    EXPECT_TRUE(IsDirectory(at("SUB")));
    EXPECT_TRUE(IsDirectory(sub));
}

TEST_F(FileOperations, CopyOntoAReadOnlyTargetNeedsForce)
{
    const TPath source = file("new.wav", QByteArrayLiteral("new"));
    const TPath target = file("old.wav", QByteArrayLiteral("old"));
    ASSERT_TRUE(SetReadOnly(target, true));

    EXPECT_FALSE(CopyFileWithMessage(source, target, false, 0, false));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    EXPECT_EQ(ReadBytes(target), QByteArray("old"));

    EXPECT_TRUE(CopyFileWithMessage(source, target, false, 1, true));
    EXPECT_EQ(ReadBytes(target), QByteArray("new"));
    EXPECT_TRUE(IsReadOnly(target));
}

TEST_F(FileOperations, CreateDirectory)
{
    const TPath deep = at("a/b/c");
    EXPECT_TRUE(CreateDirectoryWithMessage(deep, true));
    EXPECT_TRUE(IsDirectory(deep));
    EXPECT_TRUE(CreateDirectoryWithMessage(deep, true)); // exists
    EXPECT_TRUE(CreateDirectoryWithMessage(TPath(deep.text() + Q("\\")), true));

    // Stops at a file on the way, and with raise names the whole folder.
    file("x/file");
    EXPECT_FALSE(CreateDirectoryWithMessage(at("x/file/sub/subsub"), false));
    EXPECT_FALSE(Exists(at("x/file/sub")));

    // A root the system does not know: nothing is made.
    const QString savedCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder().toSystemPath()));
    EXPECT_FALSE(CreateDirectoryWithMessage(TPath(Q("Q:\\nowhere\\x")), false));
    EXPECT_FALSE(RootExists(TPath(Q("Q:\\nowhere"))));
    EXPECT_FALSE(Exists(at("Q:")));
    QDir::setCurrent(savedCurrent);

    EXPECT_TRUE(RootExists(at("anything")));
    EXPECT_TRUE(RootExists(TPath(Q("relative\\x"))));
}

TEST_F(FileOperations, Rename)
{
    // Equal texts: nothing to do, even for a missing item, and no event.
    EXPECT_TRUE(RenameWithMessage(at("missing"), at("missing"), true, true));
    EXPECT_TRUE(events().empty());

    const TPath wave = file("a.wav", QByteArrayLiteral("wave"));
    EXPECT_TRUE(RenameWithMessage(wave, at("b.wav"), true, true));
    EXPECT_FALSE(Exists(wave));
    EXPECT_EQ(ReadBytes(at("b.wav")), QByteArray("wave"));

    const TPath dir = file("dir/inside.wav");
    EXPECT_TRUE(RenameWithMessage(at("dir"), at("moved"), true, true));
    EXPECT_EQ(ReadBytes(at("moved/inside.wav")), QByteArray("data"));

    // No target folder: refused, the source stays.
    EXPECT_FALSE(RenameWithMessage(at("b.wav"), at("none/b.wav"), true, false));
    EXPECT_TRUE(Exists(at("b.wav")));

    EXPECT_EQ(events(), (std::vector<TRecordedEvent>{{at("b.wav").text(), kFileRenamed},
                                                      {at("moved").text(), kFileRenamed}}));
    (void)dir;
}

TEST_F(FileOperations, RenameToAnotherFileSystem)
{
    QTemporaryDir other(Q("/dev/shm/kz-rename-XXXXXX"));
    if (!other.isValid())
        GTEST_SKIP() << "no /dev/shm";
    struct stat here;
    struct stat there;
    ASSERT_EQ(::stat(QFile::encodeName(folder().toSystemPath()).constData(), &here), 0);
    ASSERT_EQ(::stat(QFile::encodeName(other.path()).constData(), &there), 0);
    if (here.st_dev == there.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";

    const TPath source = file("take.wav", QByteArrayLiteral("bytes"));
    const TPath target(other.path(), Q("take.wav"));
    EXPECT_FALSE(RenameWithMessage(source, target, true, false)); // the same volume is required
    EXPECT_EQ(LastSystemError(), kErrorNotSameDevice);
    const TException raised = RaisedBy([&] { RenameWithMessage(source, target, true, true); });
    EXPECT_EQ(raised.message, Q("The file could not be renamed because the new location is on a different volume."));
    EXPECT_TRUE(Exists(source));
    EXPECT_TRUE(events().empty());

    EXPECT_TRUE(RenameWithMessage(source, target, false, true)); // moved: copied, then deleted
    EXPECT_FALSE(Exists(source));
    EXPECT_EQ(ReadBytes(target), QByteArray("bytes"));
    EXPECT_EQ(events(), (std::vector<TRecordedEvent>{{target.text(), kFileRenamed}}));

    // A folder does not move between file systems.
    subfolder("dir");
    EXPECT_FALSE(RenameWithMessage(at("dir"), TPath(other.path(), Q("dir")), false, false));
    EXPECT_TRUE(IsDirectory(at("dir")));
}

TEST_F(FileOperations, FileSize)
{
    EXPECT_EQ(GetFileSizeWithMessage(file("a.wav", QByteArray(1234, 'x')), true), 1234);
    EXPECT_EQ(GetFileSizeWithMessage(file("empty.wav", QByteArray()), true), 0);
    EXPECT_EQ(GetFileSizeWithMessage(at("missing.wav"), false), -1);
}

TEST_F(FileOperations, FindExistingAncestor)
{
    subfolder("exists/deeper");
    const QString base = folder().text();
    const struct
    {
        QString path;
        QString ancestor;
        QString rest;
    } cases[] = {
        {base + Q("\\exists\\new\\sub"), base + Q("\\exists"), Q("\\new\\sub")},
        {base + Q("\\exists\\deeper"), base + Q("\\exists\\deeper"), Q("")},
        {base + Q("\\EXISTS\\new"), base, Q("\\EXISTS\\new")}, // other letters, other folder
        {Q("Q:\\none\\x"), Q(""), Q("Q:\\none\\x")},
        {Q("\\"), Q("\\"), Q("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto [ancestor, rest] = FindExistingAncestor(TPath(c.path));
        EXPECT_EQ(ancestor.text(), c.ancestor);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST_F(FileOperations, FreeDiskSpace)
{
    bool ok = false;
    const int64_t free = FreeDiskSpace(at("not/yet/made.wav"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(free, 0);
    const int64_t expected = QStorageInfo(folder().toSystemPath()).bytesAvailable();
    EXPECT_NEAR(double(free), double(expected), 64.0 * 1024 * 1024); // others write meanwhile
}

TEST(AllocationFailure, FailedNewRaisesOutOfMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's operator new calls no new-handler";
#endif
    // Larger than any address space, so the allocation fails at once. A
    // direct call, which the compiler may not leave out.
    volatile size_t size = size_t(1) << 62;
    const TException raised = RaisedBy([&] { ::operator delete(::operator new(size)); });
    EXPECT_EQ(raised.message, Q("Out of memory"));
    EXPECT_EQ(raised.code, 0);
}

} // namespace

namespace {

TEST(GlobalFileNotifier, OneInstanceNamedForTheProcess)
{
    TFile::TGlobalFileNotifier& notifier = TFile::TGlobalFileNotifier::instance();
    EXPECT_EQ(notifier.name(), QByteArray("GlobalFileNotifier"));
    EXPECT_EQ(&notifier, &TFile::TGlobalFileNotifier::instance());
}

} // namespace
