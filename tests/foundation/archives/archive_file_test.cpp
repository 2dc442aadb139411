// Loading archive files.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

class ArchiveFile : public ::testing::Test
{
protected:
    QString put(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    TLogCapture log;
};

QByteArray GlobalObjectsArchive(int mode)
{
    TArchiveSerializer writer(mode, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "bas");
        writer.writeInt(12, "vol");
    }
    return writer.data();
}

TEST_F(ArchiveFile, BinaryFile)
{
    TArchiveDeserializer reader(0, put("a.dat", GlobalObjectsArchive(0)), true, true);
    EXPECT_TRUE(reader.valid());
    EXPECT_FALSE(reader.hasTextValues());
    EXPECT_EQ(reader.archiveName(), QByteArray("GlobalObjects"));
    TArchiveReadSection section(reader, "bas");
    EXPECT_EQ(reader.readInt(0, "vol"), 12);
}

TEST_F(ArchiveFile, XmlIsRecognisedByItsContent)
{
    const QByteArray xml = GlobalObjectsArchive(1);
    const struct
    {
        const char* name;
        QByteArray bytes;
        int mode;
    } cases[] = {
        {"plain.dat", xml, 0},
        {"bom.dat", "\xEF\xBB\xBF" + xml, 0},
        {"asked.dat", xml, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TArchiveDeserializer reader(c.mode, put(c.name, c.bytes), true, true);
        EXPECT_TRUE(reader.valid());
        EXPECT_TRUE(reader.hasTextValues());
        EXPECT_EQ(reader.archiveName(), QByteArray("GlobalObjects"));
        TArchiveReadSection section(reader, "bas");
        EXPECT_EQ(reader.readInt(0, "vol"), 12);
    }
}

TEST_F(ArchiveFile, MissingFileThrows)
{
    EXPECT_THROW(TArchiveDeserializer(0, dir.filePath("absent.dat"), true, false), TException);
    try {
        TArchiveDeserializer reader(0, dir.filePath("absent.dat"), true, false);
    } catch (const TException& e) {
        EXPECT_TRUE(e.message.contains(dir.filePath("absent.dat"))) << e.message.toStdString();
        EXPECT_NE(e.code, 0);
    }
}

TEST_F(ArchiveFile, DamagedFileNamesItsPath)
{
    QByteArray data = GlobalObjectsArchive(0);
    data[30] = char(data[30] ^ 1);
    const QString path = put("damaged.dat", data);
    try {
        TArchiveDeserializer reader(0, path, true, true);
        ADD_FAILURE() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(e.message, "The file is damaged (or it is of the wrong format).\n\n" + path);
        EXPECT_EQ(e.code, 0);
    }
    // Without reporting, a checksum failure is logged and the records stay readable.
    log.take();
    TArchiveDeserializer reader(0, path, true, false);
    EXPECT_FALSE(reader.valid());
    EXPECT_TRUE(reader.hasData());
    bool logged = false;
    for (const TCapturedMessage& m : log.take())
        logged = logged || (m.type == QtWarningMsg && m.text.contains(path));
    EXPECT_TRUE(logged);
}

TEST_F(ArchiveFile, TooShortFilesAreDamaged)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("LE\0\0", 4), QByteArray("<?x")}) {
        const QString path = put("short.dat", bytes);
        EXPECT_THROW(TArchiveDeserializer(0, path, true, true), TException);
        TArchiveDeserializer reader(0, path, true, false);
        EXPECT_FALSE(reader.valid());
        EXPECT_EQ(reader.readInt(4, "vol"), 4);
    }
}

} // namespace
