// Montage file import: copies made once and reused while they are the same
// file, the registry file with its damaged and foreign forms, hostile
// registry entries and target folders, and a copy that fails mid-batch.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/montage_import/montage_file_import.h"
#include "tests/support/log_capture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

class TFakeMontage : public IMontageImportTarget
{
public:
    bool hasFilePath() const override { return saved; }
    QString dataFolder() const override { return folder; }
    QString importFolder() const override { return setting; }
    TMontageImportRegistry& importRegistry() override { return registry; }
    bool askImport(QWidget*, int newFiles, bool* copy, QString* target) override
    {
        asked.append(newFiles);
        *copy = answerCopy;
        if (!answerFolder.isNull())
            *target = answerFolder;
        return accept;
    }
    bool convertAudioFile(const QString& source, const QString& target) override
    {
        converted.append(source);
        if (!convertSucceeds)
            return false;
        QFile in(TPath(source).toSystemPath());
        QFile out(TPath(target).toSystemPath());
        return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)
               && out.write("resampled " + in.readAll()) > 0;
    }

    bool saved = true;
    QString folder;
    QString setting = QStringLiteral("Audio");
    TMontageImportRegistry registry;
    QList<int> asked;
    bool accept = true;
    bool answerCopy = true;
    QString answerFolder; // null: keep the folder offered
    QStringList converted;
    bool convertSucceeds = true;
};

class MontageFileImportTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        root = TPath(folder.path()).text();
        montage.folder = TPath(root, QStringLiteral("Song.mon.data")).text();
        ASSERT_TRUE(QDir().mkpath(TPath(montage.folder).toSystemPath()));
    }
    void TearDown() override
    {
        SetImportFileCopier(nullptr);
        DocumentsTest::TearDown();
    }
    QString source(const QString& relative, const QByteArray& bytes)
    {
        const QString path = TPath(root, relative).text();
        QDir().mkpath(TPath(TPath::parentPath(path)).toSystemPath());
        EXPECT_TRUE(PutFile(path, bytes));
        return path;
    }
    QStringList import(const QStringList& files, const QString& target = QString())
    {
        TMontageFileImport context(&montage, target);
        return ImportFilesForMontage(nullptr, context, files, false);
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(TPath(path).toSystemPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file below the data folder except the registry.
    QStringList copiesInDataFolder() const
    {
        QStringList files;
        const QDir base(TPath(montage.folder).toSystemPath());
        QStringList pending{base.path()};
        while (!pending.isEmpty()) {
            const QDir dir(pending.takeFirst());
            for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (info.isDir() && !info.isSymLink())
                    pending.append(info.filePath());
                else if (info.fileName() != QStringLiteral("file_imports.dat"))
                    files.append(base.relativeFilePath(info.filePath()));
            }
        }
        files.sort();
        return files;
    }
    QString registryFile() const { return TPath(montage.folder, QStringLiteral("system.mon\\file_imports.dat")).text(); }
    // A registry file with one entry under the source path and name.
    void writeRegistry(const QString& sourcePath, const QString& relative, bool sameWithoutCheck)
    {
        TMontageImportRegistry made;
        made.bySource.insert(sourcePath, {relative, sameWithoutCheck}, true);
        made.byName.insert(TPath::fileName(sourcePath), {relative, sameWithoutCheck}, true);
        ASSERT_TRUE(made.write(registryFile()));
    }

    QString root;
    TFakeMontage montage;
};

TEST_F(MontageFileImportTest, AnUntitledMontageTakesTheFilesAsTheyAre)
{
    montage.saved = false;
    const QString take = source(QStringLiteral("in\\take.tst"), "abc");
    TMontageFileImport context(&montage, QString());
    EXPECT_EQ(ImportFilesForMontage(nullptr, context, {take}, false), QStringList{take});
    EXPECT_EQ(context.sourceMap().value(take), take);
    EXPECT_TRUE(montage.asked.isEmpty());
    EXPECT_TRUE(copiesInDataFolder().isEmpty());
}

TEST_F(MontageFileImportTest, ASourceIsCopiedOnceAndReusedWhileUnchanged)
{
    const QString take = source(QStringLiteral("in\\take.tst"), "take bytes");
    const QStringList first = import({take});
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(contentOf(first.first()), QByteArray("take bytes"));
    EXPECT_TRUE(first.first().startsWith(montage.folder + QStringLiteral("\\Audio\\")));
    EXPECT_EQ(montage.asked, QList<int>{1});

    // A new run of the montage reads the registry from its file.
    montage.registry = TMontageImportRegistry();
    EXPECT_EQ(import({take}), first);
    EXPECT_EQ(montage.asked.size(), 1); // no second question
    EXPECT_EQ(copiesInDataFolder().size(), 1);

    // Moved under the same name with the same bytes: found by name.
    const QString moved = source(QStringLiteral("elsewhere\\take.tst"), "take bytes");
    EXPECT_EQ(import({moved}), first);
    EXPECT_EQ(montage.asked.size(), 1);

    // Changed bytes: a new copy, asked again.
    ASSERT_TRUE(PutFile(take, "take bytes, edited"));
    const QStringList again = import({take});
    ASSERT_EQ(again.size(), 1);
    EXPECT_NE(again, first);
    EXPECT_EQ(montage.asked.size(), 2);
}

TEST_F(MontageFileImportTest, SameNamesFromTwoFoldersGetTwoCopiesAndCompanionsFollow)
{
    const QString a = source(QStringLiteral("a\\take.tst"), "first");
    const QString b = source(QStringLiteral("b\\take.tst"), "second");
    const QString marker = source(QStringLiteral("a\\take.mrk"), "markers");
    const QStringList copies = import({a, b});
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(contentOf(copies[0]), QByteArray("first"));
    EXPECT_EQ(contentOf(copies[1]), QByteArray("second"));
    QString copiedMarker = copies[0];
    copiedMarker.replace(QStringLiteral(".tst"), QStringLiteral(".mrk"));
    EXPECT_EQ(contentOf(copiedMarker), QByteArray("markers"));
    (void)marker;
}

TEST_F(MontageFileImportTest, DecliningImportsNothing)
{
    montage.accept = false;
    EXPECT_TRUE(import({source(QStringLiteral("in\\x.tst"), "x")}).isEmpty());
    EXPECT_TRUE(copiesInDataFolder().isEmpty());

    // Without copying the files themselves are used.
    montage.accept = true;
    montage.answerCopy = false;
    const QString y = source(QStringLiteral("in\\y.tst"), "y");
    EXPECT_EQ(import({y}), QStringList{y});
    EXPECT_TRUE(copiesInDataFolder().isEmpty());
}

TEST_F(MontageFileImportTest, HostileRegistryEntriesAreRefusedWhileTheImportGoesOn)
{
    // Outside the data folder, a file with the very bytes of the source.
    const QString take = source(QStringLiteral("in\\take.tst"), "secret-free bytes");
    const QString outside = source(QStringLiteral("outside\\take.tst"), "secret-free bytes");
    ASSERT_TRUE(QFile::link(TPath(TPath::parentPath(outside)).toSystemPath(),
                            TPath(montage.folder, QStringLiteral("linked")).toSystemPath()));
    const struct
    {
        const char* name;
        QString relative;
        bool sameWithoutCheck;
    } cases[] = {
        {"climbing", QStringLiteral("..\\outside\\take.tst"), true},
        {"climbing, checked", QStringLiteral("..\\outside\\take.tst"), false},
        {"absolute", outside, true},
        {"symbolic link out", QStringLiteral("linked\\take.tst"), true},
        {"symbolic link out, checked", QStringLiteral("linked\\take.tst"), false},
    };
    int questions = 0;
    for (const auto& c : cases) {
        montage.registry = TMontageImportRegistry();
        writeRegistry(take, c.relative, c.sameWithoutCheck);
        const QStringList used = import({take});
        ASSERT_EQ(used.size(), 1) << c.name;
        EXPECT_NE(used.first(), outside) << c.name;
        EXPECT_TRUE(used.first().startsWith(montage.folder + u'\\')) << c.name;
        EXPECT_FALSE(used.first().contains(QStringLiteral("linked"))) << c.name;
        EXPECT_EQ(montage.asked.size(), ++questions) << c.name; // treated as new
        EXPECT_EQ(contentOf(used.first()), QByteArray("secret-free bytes")) << c.name;
    }
}

TEST_F(MontageFileImportTest, HostileTargetFoldersFallBackToTheTypeFolder)
{
    const QString escape = TPath(root, QStringLiteral("escaped")).text();
    ASSERT_TRUE(QFile::link(TPath(escape).toSystemPath(), TPath(montage.folder, QStringLiteral("out")).toSystemPath()));
    ASSERT_TRUE(QDir().mkpath(TPath(escape).toSystemPath()));
    const QStringList targets{QStringLiteral("..\\escaped"), escape, QStringLiteral("sub\\..\\..\\escaped"),
                              QStringLiteral("out")};
    int index = 0;
    for (const QString& target : targets) {
        montage.answerFolder = target;
        const QString file = source(QStringLiteral("in\\t%1.tst").arg(index++), "x");
        const QStringList used = import({file});
        ASSERT_EQ(used.size(), 1) << target.toStdString();
        EXPECT_TRUE(used.first().startsWith(montage.folder + QStringLiteral("\\TestDoc\\")))
            << used.first().toStdString();
    }
    EXPECT_TRUE(QDir(TPath(escape).toSystemPath()).isEmpty());
}

TEST_F(MontageFileImportTest, ACopyFailureMidBatchLeavesNoCopyAndTheRegistryUnchanged)
{
    const QString done = source(QStringLiteral("in\\done.tst"), "done");
    ASSERT_EQ(import({done}).size(), 1);
    const QByteArray registryBefore = contentOf(registryFile());
    const qsizetype entriesBefore = montage.registry.bySource.size();
    const QStringList copiesBefore = copiesInDataFolder();

    const QString a = source(QStringLiteral("in\\a.tst"), "a");
    const QString b = source(QStringLiteral("in\\b.tst"), "b");
    const QString c = source(QStringLiteral("in\\c.tst"), "c");
    int calls = 0;
    SetImportFileCopier([&calls](const QString& from, const QString& to) {
        if (++calls == 2)
            return false;
        return QFile::copy(TPath(from).toSystemPath(), TPath(to).toSystemPath());
    });
    TLogCapture capture;
    EXPECT_TRUE(import({a, b, c}).isEmpty());
    EXPECT_EQ(calls, 2); // the rest was skipped
    EXPECT_EQ(copiesInDataFolder(), copiesBefore);
    EXPECT_EQ(contentOf(registryFile()), registryBefore);
    EXPECT_EQ(montage.registry.bySource.size(), entriesBefore);
    bool warned = false;
    for (const QString& text : capture.texts())
        warned = warned || text.contains(QStringLiteral("File Copy Error."));
    EXPECT_TRUE(warned);
}

TEST_F(MontageFileImportTest, AFailedCompanionCopyTakesTheAudioCopiesBack)
{
    const QString a = source(QStringLiteral("in\\a.tst"), "a");
    const QString b = source(QStringLiteral("in\\b.tst"), "b");
    source(QStringLiteral("in\\b.mrk"), "markers of b");
    int audioCopies = 0;
    SetImportFileCopier([&audioCopies](const QString& from, const QString& to) {
        if (from.endsWith(QStringLiteral(".mrk")))
            return false;
        ++audioCopies;
        return QFile::copy(TPath(from).toSystemPath(), TPath(to).toSystemPath());
    });
    TLogCapture capture;
    EXPECT_TRUE(import({a, b}).isEmpty());
    EXPECT_EQ(audioCopies, 2); // both were made before the companion failed
    EXPECT_TRUE(copiesInDataFolder().isEmpty()) << copiesInDataFolder().join(u',').toStdString();
    EXPECT_TRUE(montage.registry.bySource.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TPath(registryFile()).toSystemPath()));
}

TEST_F(MontageFileImportTest, TheConversionSetIsSortedAndSearchedWithoutCase)
{
    TMontageFileImport context(&montage, QString());
    // Few entries are walked, more are bisected: both must find the same.
    QStringList added;
    for (int count = 0; count < 12; ++count) {
        const QString entry = TPath(root, QStringLiteral("Take%1.wav").arg(11 - count, 2, 10, QChar(u'0'))).text();
        context.addToConversionSet(entry);
        context.addToConversionSet(entry.toUpper()); // the same file, kept once
        added.append(entry);
        for (const QString& present : std::as_const(added))
            EXPECT_TRUE(context.isInConversionSet(present.toLower())) << count;
        EXPECT_FALSE(context.isInConversionSet(TPath(root, QStringLiteral("Take99.wav")).text())) << count;
    }
    EXPECT_EQ(context.conversionSet().size(), 12);
    const auto lessNoCase = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; };
    EXPECT_TRUE(std::is_sorted(context.conversionSet().cbegin(), context.conversionSet().cend(), lessNoCase));
}

TEST_F(MontageFileImportTest, FilesOfTheConversionSetAreResampledIntoTheMontage)
{
    const QString fast = source(QStringLiteral("in\\fast.tst"), "96k");
    const QString plain = source(QStringLiteral("in\\plain.tst"), "48k");
    // Even when the user declines copies, what must be converted is converted.
    montage.answerCopy = false;
    TMontageFileImport context(&montage, QString());
    context.addToConversionSet(fast);
    const QStringList used = ImportFilesForMontage(nullptr, context, {fast, plain}, false);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(montage.converted, QStringList{fast});
    EXPECT_EQ(contentOf(used.first()), QByteArray("resampled 96k"));
    EXPECT_EQ(context.sourceMap().value(fast), used.first());
    EXPECT_EQ(context.sourceMap().value(plain), plain);
    ASSERT_NE(montage.registry.bySource.find(fast), nullptr);
    EXPECT_EQ(montage.registry.bySource.find(plain), nullptr);

    // A failed conversion leaves nothing behind and says so.
    const QString broken = source(QStringLiteral("in\\broken.tst"), "44k");
    const QString copied = source(QStringLiteral("in\\copied.tst"), "copy me");
    montage.answerCopy = true;
    montage.convertSucceeds = false;
    const QStringList before = copiesInDataFolder();
    const QByteArray registryBefore = contentOf(registryFile());
    TMontageFileImport failing(&montage, QString());
    failing.addToConversionSet(broken);
    TLogCapture capture;
    EXPECT_TRUE(ImportFilesForMontage(nullptr, failing, {copied, broken}, false).isEmpty());
    EXPECT_EQ(copiesInDataFolder(), before);
    EXPECT_EQ(contentOf(registryFile()), registryBefore);
    bool warned = false;
    for (const QString& text : capture.texts())
        warned = warned || text.contains(QStringLiteral("Error occurred during audio file resampling."));
    EXPECT_TRUE(warned);
}

TEST_F(MontageFileImportTest, TheRegistryFileRoundTripsAndRefusesForeignOrDamagedFiles)
{
    TMontageImportRegistry made;
    made.bySource.insert(QStringLiteral("\\in\\A.tst"), {QStringLiteral("Audio\\A.tst"), false}, true);
    made.bySource.insert(QStringLiteral("\\in\\a.TST"), {QStringLiteral("ignored"), false}, false); // same key
    made.byName.insert(QStringLiteral("A.tst"), {QStringLiteral("Audio\\A.tst"), true}, true);
    ASSERT_TRUE(made.write(registryFile()));
    TMontageImportRegistry read;
    ASSERT_TRUE(read.read(registryFile()));
    ASSERT_EQ(read.bySource.size(), 1);
    EXPECT_EQ(read.bySource.keyAt(0), QStringLiteral("\\in\\A.tst"));
    ASSERT_NE(read.bySource.find(QStringLiteral("\\IN\\a.tst")), nullptr);
    EXPECT_EQ(read.bySource.find(QStringLiteral("\\IN\\a.tst"))->relativePath, QStringLiteral("Audio\\A.tst"));
    ASSERT_NE(read.byName.find(QStringLiteral("a.tst")), nullptr);
    EXPECT_TRUE(read.byName.find(QStringLiteral("a.tst"))->sameWithoutCheck);

    const QByteArray good = contentOf(registryFile());
    QByteArray foreign;
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("mon_file_import"), registryFile());
        const TArchiveWriteSection state(writer, "sta");
        writer.writeInt(0, "x");
        ASSERT_TRUE(writer.saveAs(registryFile()));
        foreign = contentOf(registryFile());
    }
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"foreign root", foreign},
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray(80, 'q')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PutFile(registryFile(), c.bytes));
        TMontageImportRegistry damaged;
        damaged.bySource.insert(QStringLiteral("stale"), {}, true);
        EXPECT_FALSE(damaged.read(registryFile())) << c.name;
        EXPECT_TRUE(damaged.bySource.isEmpty()) << c.name;
    }
    // The import goes on over a damaged registry and replaces it.
    montage.registry = TMontageImportRegistry();
    EXPECT_EQ(import({source(QStringLiteral("in\\z.tst"), "z")}).size(), 1);
    TMontageImportRegistry replaced;
    EXPECT_TRUE(replaced.read(registryFile()));
}

TEST_F(MontageFileImportTest, SameFileContentsComparesSizeThenBytes)
{
    const QString a = source(QStringLiteral("cmp\\a"), QByteArray(3 * 1024 * 1024 + 5, 'a'));
    const struct
    {
        const char* name;
        QByteArray other;
        bool same;
    } cases[] = {
        {"equal", QByteArray(3 * 1024 * 1024 + 5, 'a'), true},
        {"shorter", QByteArray(3 * 1024 * 1024 + 4, 'a'), false},
        {"last byte differs", QByteArray(3 * 1024 * 1024 + 4, 'a') + 'b', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFileContents(a, source(QStringLiteral("cmp\\b"), c.other)), c.same) << c.name;
    EXPECT_FALSE(SameFileContents(a, TPath(root, QStringLiteral("cmp\\gone")).text()));
}

TEST(MontageImportPathsTest, ContainedRelativePaths)
{
    const struct
    {
        const char* path;
        bool contained;
    } cases[] = {
        {"Audio\\take.wav", true}, {"a\\b\\c", true},        {"..\\x", false},   {"a\\..\\..\\x", false},
        {"\\abs\\x", false},       {"C:\\x", false},         {"C:x", false},     {"\\\\server\\share", false},
        {"", false},               {"a/../../x", false},     {"..", false},      {"a..b\\c", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsContainedRelativePath(QString::fromLatin1(c.path)), c.contained) << c.path;
}

} // namespace
