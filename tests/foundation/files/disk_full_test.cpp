// A full disk, made for real: a tiny tmpfs mounted in a private mount
// namespace of a fresh test process, so nothing outside the test sees it.

#include "foundation/folders/file_operations.h"

#include "foundation/system/exception.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/small_disk.h"
#include "tests/foundation/files/file_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {


std::string Fail(const QString& text)
{
    return text.toStdString();
}

TEST(DiskFull, CopyOntoAFullDiskRaisesTheDiskSpaceMessageAndKeepsTheOldTarget)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    ExpectInFreshProcess([]() -> std::string {
        QTemporaryDir work;
        if (!work.isValid())
            return "no temporary folder";
        const TPath mountPoint(work.path(), QStringLiteral("small"));
        const QByteArray mountBytes = QFile::encodeName(mountPoint.toSystemPath());
        if (!MountSmallDisk(mountPoint.toSystemPath(), "size=64k"))
            return "cannot mount the small file system";

        const TPath source(work.path(), QStringLiteral("big.wav"));
        const TPath target(mountPoint.text(), QStringLiteral("take.wav"));
        if (!file_test::WriteBytes(source, QByteArray(256 * 1024, 'x'))
            || !file_test::WriteBytes(target, QByteArrayLiteral("old take")))
            return "cannot write the files";

        std::string failure;
        try {
            CopyFileWithMessage(source, target, false, 0, true);
            failure = "nothing was raised";
        } catch (const TException& exception) {
            const QString expected =
                QStringLiteral("There is not enough disk space on partition \"%1\".").arg(mountPoint.toSystemPath());
            if (exception.message != expected)
                failure = Fail(exception.message);
            else if (exception.code != 0)
                failure = "code " + std::to_string(exception.code);
        }
        if (file_test::ReadBytes(target) != "old take")
            failure += " / the old target was damaged";
        const QStringList left = QDir(mountPoint.toSystemPath())
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (left != QStringList{QStringLiteral("take.wav")})
            failure += " / left behind: " + Fail(left.join(u' '));
        ::umount(mountBytes.constData());
        return failure;
    });
}

} // namespace
