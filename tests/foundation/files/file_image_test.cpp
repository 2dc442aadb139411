// Whole-file images, file stamps, cache file names and find records.

#include "foundation/files/file_image.h"

#include "foundation/paths/cache_file_naming.h"
#include "foundation/system/exception.h"
#include "foundation/folders/file_info_record.h"
#include "foundation/folders/file_stamp.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path.h"
#include "tests/foundation/files/disk_file_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::ReadBytes;

class FileImageTest : public DiskFileTest
{
};

TEST_F(FileImageTest, ReadsTheWholeFileIntoAtLeastItsSize)
{
    const QString path = makeFile("lines.txt", QByteArrayLiteral("0123456789"));
    const TFileImage whole(path, 0, true, false);
    EXPECT_EQ(whole.data, "0123456789");
    EXPECT_EQ(whole.size, 10);
    const TFileImage larger(path, 16, true, false);
    EXPECT_EQ(larger.data, QByteArrayLiteral("0123456789") + QByteArray(6, '\0'));
    EXPECT_EQ(larger.size, 16);
    const TFileImage smaller(path, 4, true, false);
    EXPECT_EQ(smaller.data, "0123456789");
    EXPECT_EQ(smaller.size, 4);
    EXPECT_THROW(TFileImage(at("missing.txt"), 0, true, false), TException);
    const TFileImage fresh(at("missing.txt"), 5, false, false);
    EXPECT_EQ(fresh.data, QByteArray(5, '\0'));
}

TEST_F(FileImageTest, WritesOnlyOnFlushAndOnlyOnce)
{
    const QString path = makeFile("lines.txt", QByteArrayLiteral("old"));
    {
        TFileImage image(path, 0, true, true);
        image.data[0] = 'n';
    }
    EXPECT_EQ(ReadBytes(path), "old"); // destroyed without a flush
    TFileImage image(path, 0, true, true);
    image.data = QByteArrayLiteral("new contents");
    image.size = 3;
    image.flush();
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_FALSE(image.writeBack);
    image.size = 12;
    image.flush();
    EXPECT_EQ(ReadBytes(path), "new");
    TFileImage elsewhere(at("made/lines.txt"), 2, false, true);
    elsewhere.flush();
    EXPECT_EQ(ReadBytes(at("made/lines.txt")), QByteArray(2, '\0'));
}

TEST_F(DiskFileTest, StampsTellWhetherTheFileChanged)
{
    const QString path = makeFile("take.wav", QByteArrayLiteral("12345"));
    const TFileStamp stamp(path, true);
    EXPECT_EQ(stamp.path, path);
    EXPECT_EQ(stamp.size, 5);
    int64_t ticks = 0;
    ASSERT_TRUE(LastModifiedFileTime(TPath(path), &ticks));
    EXPECT_EQ(stamp.modified, ticks);
    EXPECT_TRUE(TFileStamp(path, false).isEmpty());
    EXPECT_TRUE(TFileStamp(at("missing"), true).isEmpty());
    EXPECT_TRUE(TFileStamp(folder(), true).isEmpty());
    EXPECT_EQ(TFileStamp(&stamp), stamp);
    EXPECT_TRUE(TFileStamp(nullptr).isEmpty());
}

TEST_F(DiskFileTest, CacheNamesAreTheFileNameAndTheDigestOfThePath)
{
    const QString source = makeFile("take.mp3", QByteArrayLiteral("sound"));
    const TFileStamp stamp(source, true);
    TCacheFileNaming naming(at("cache"));
    const QString name = TPath::fileName(TPath(naming.cachePath(stamp, false)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^take\\.mp3-[0-9a-f]{32}$")).match(name).hasMatch()) << name.toStdString();
    const QByteArray digest =
        QCryptographicHash::hash(TPath(source).text().toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(name, QStringLiteral("take.mp3-") + QString::fromLatin1(digest));
    EXPECT_EQ(TPath::parentPath(TPath(naming.cachePath(stamp, false))), TPath(at("cache")));

    naming.setPeakSuffix();
    EXPECT_EQ(naming.cachePath(stamp, false), TPath(at("cache"), name + QStringLiteral(".gpk")).text());

    naming.useName = 0;
    naming.suffix.clear();
    EXPECT_EQ(TPath::fileName(TPath(naming.cachePath(stamp, false))), QString::fromLatin1(digest));
    EXPECT_TRUE(naming.cachePath(TFileStamp(), true).isEmpty());
}

TEST_F(DiskFileTest, TimeAndSizeEnterTheDigestWhenAskedOrForced)
{
    const QString source = makeFile("take.mp3", QByteArrayLiteral("sound"));
    const TFileStamp before(source, true);
    TCacheFileNaming naming(at("cache"));
    const QString plain = naming.cachePath(before, false);
    const QString forced = naming.cachePath(before, true);
    EXPECT_NE(plain, forced);
    naming.useTime = 1;
    naming.useSize = 1;
    EXPECT_EQ(naming.cachePath(before, false), forced);

    // Only the time: the name changes when the file was modified.
    naming.useSize = 0;
    const QString timed = naming.cachePath(before, false);
    const QDateTime later = QDateTime::currentDateTime().addSecs(100);
    ASSERT_TRUE(SetFileTimes(TPath(source), nullptr, nullptr, &later));
    const TFileStamp after(source, true);
    EXPECT_NE(naming.cachePath(after, false), timed);
    EXPECT_EQ(naming.cachePath(TFileStamp(source, true), false), naming.cachePath(after, false));

    const TCacheFileNaming copy(&naming);
    EXPECT_EQ(copy.cachePath(after, false), naming.cachePath(after, false));
    const TCacheFileNaming none(nullptr);
    EXPECT_TRUE(none.folder.isEmpty());
    EXPECT_EQ(none.useName, 0);
}

TEST_F(DiskFileTest, FindRecordsCarryAttributesTimesAndSize)
{
    const QString hidden = at(".hidden");
    QDir().mkpath(hidden);
    ASSERT_EQ(::chmod(QFile::encodeName(hidden).constData(), 0555), 0);
    TFileInfoRecord record;
    MakeFileInfoRecord(record, QStringLiteral(".hidden"), QFileInfo(hidden));
    EXPECT_EQ(record.name, QStringLiteral(".hidden"));
    // Whoever may write anywhere (root) sees no read-only folder.
    const bool writable = QFileInfo(hidden).isWritable();
    EXPECT_EQ(record.attributes, writable ? 18u : 19u);
    ::chmod(QFile::encodeName(hidden).constData(), 0755);

    const QString path = makeFile("take.wav", QByteArray(1234, 'x'));
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1600000000000);
    ASSERT_TRUE(SetFileTimes(TPath(path), nullptr, &modified, &modified));
    MakeFileInfoRecord(record, QStringLiteral("take.wav"), QFileInfo(path));
    EXPECT_EQ(record.attributes, 0u);
    EXPECT_EQ(record.size, 1234);
    EXPECT_EQ(record.lastWriteTime, 1600000000000 * 10000 + 116444736000000000);
    EXPECT_EQ(record.lastAccessTime, record.lastWriteTime);
}

} // namespace
