// The disk file on a full disk, made for real: a tiny tmpfs mounted in a
// private mount namespace of a fresh test process.

#include "foundation/files/file.h"

#include "foundation/system/exception.h"
#include "foundation/files/file_content.h"
#include "foundation/files/memory_mapped_file.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/foundation/files/disk_file_support.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using disk_file_test::ReadBytes;

TEST(DiskFileFull, EveryWayOfFillingTheDiskRaisesTheDiskSpaceMessage)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    ExpectInFreshProcess([]() -> std::string {
        QTemporaryDir work;
        const QString disk = work.path() + QStringLiteral("/small");
        if (!work.isValid() || !MountSmallDisk(disk, "size=64k"))
            return "cannot mount the small file system";
        const QString expected = QStringLiteral("There is not enough disk space on partition \"%1\".").arg(disk);
        const QByteArray big(256 * 1024, 'x');
        std::string failure;
        const auto expectFull = [&](const char* what, const std::function<void()>& call) {
            try {
                call();
                failure += std::string(what) + ": nothing raised; ";
            } catch (const TException& exception) {
                if (exception.message != expected || exception.code != 0)
                    failure += std::string(what) + ": " + exception.message.toStdString() + "; ";
            }
        };

        const QString written = disk + QStringLiteral("/written.wav");
        expectFull("write", [&] {
            TFile file(written, TFile::Create);
            file.write(big.constData(), uint32_t(big.size()));
        });
        QFile::remove(written); // room again for the next way
        const QString resized = disk + QStringLiteral("/resized.wav");
        expectFull("resize", [&] {
            TFile file(resized, TFile::Create);
            file.resize(big.size());
        });
        QFile::remove(resized);
        const QString mapped = disk + QStringLiteral("/peaks.gpk");
        expectFull("mapping", [&] {
            TFile file(mapped, TFile::Create);
            file.writeByteArray(QByteArrayLiteral("head"));
            TMemoryMappedFile mapping(&file, uint64_t(big.size()));
        });
        QFile::remove(mapped);
        // Written through a temporary file: the old contents survive.
        const QString kept = disk + QStringLiteral("/preset.dat");
        disk_file_test::WriteBytes(kept, QByteArrayLiteral("old preset"));
        expectFull("whole file", [&] { WriteFileByteArray(kept, big, false, false); });
        if (ReadBytes(kept) != "old preset")
            failure += "the old file was damaged; ";
        ::umount(QFile::encodeName(disk).constData());
        return failure;
    });
}

} // namespace
