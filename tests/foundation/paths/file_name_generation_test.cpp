#include "foundation/paths/file_name_generation.h"

#include "foundation/paths/path_forms.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/suffix_filter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileNameGenerationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void makeFiles(const QStringList& names)
    {
        for (const QString& name : names) {
            QDir().mkpath(QFileInfo(m_dir.filePath(name)).path());
            QFile file(m_dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(name);
        }
    }
    QString path(const QString& name) const { return TPath(m_dir.filePath(name)).text(); }

    QTemporaryDir m_dir;
};

TEST_F(FileNameGenerationTest, NextNumberedFileName)
{
    const struct
    {
        QStringList existing;
        const char* path;
        char16_t separator;
        const char* marker;
        bool keepMarker;
        const char* expected;
    } cases[] = {
        {{}, "Free.wav", 0, "", false, "Free.wav"},
        {{"Take_03.wav", "Take_07.wav"}, "Take_03.wav", 0, "", false, "Take_08.wav"},
        {{"Mix.wav"}, "Mix.wav", 0, "", false, "Mix_02.wav"},
        {{"My_Song.wav"}, "My_Song.wav", 0, "", false, "My_02.wav"},
        // Numbers compare by value, and letter case does not hide a sibling.
        {{"Take_9.wav", "Take_10.wav"}, "Take_9.wav", 0, "", false, "Take_11.wav"},
        {{"Take_1.wav", "TAKE_12.WAV", "Other_50.wav", "Take_99.aif"}, "Take_1.wav", 0, "", false, "Take_13.wav"},
        {{"Take_1.wav", "Take_123.wav"}, "Take_1.wav", 0, "", false, "Take_124.wav"},
        {{"Take-3.wav"}, "Take-3.wav", u'-', "", false, "Take-04.wav"},
        {{"Mix_L.wav", "Mix_05_L.wav"}, "Mix_L.wav", 0, "_L", true, "Mix_06_L.wav"},
        {{"Mix_L.wav", "Mix_05_L.wav"}, "Mix_L.wav", 0, "_l", false, "Mix_06.wav"},
        // A base name with the characters that separate wildcards.
        {{"A,B.wav", "A,B_02.wav"}, "A,B.wav", 0, "", false, "A,B_03.wav"},
        {{"x;y|z.wav", "x;y|z_05.wav"}, "x;y|z.wav", 0, "", false, "x;y|z_06.wav"},
        // No suffix, no dot.
        {{"Mix", "Mix_04"}, "Mix", 0, "", false, "Mix_05"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : c.existing) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString input = TPath(dir.filePath(QString::fromUtf8(c.path))).text();
        const QString result = NextNumberedFileName(input, QChar(c.separator), QString::fromUtf8(c.marker), c.keepMarker);
        EXPECT_EQ(result, TPath(dir.filePath(QString::fromUtf8(c.expected))).text()) << c.path;
        EXPECT_TRUE(result == input || !QFile::exists(TPath(result).toSystemPath())) << c.path;
    }
}

TEST_F(FileNameGenerationTest, FindAncestorContainingClimbsButNeverTriesTheRoot)
{
    QDir().mkpath(m_dir.filePath("x/y/z"));
    QDir().mkpath(m_dir.filePath("src"));
    QDir().mkpath(m_dir.filePath("x/src"));
    const QString top = QDir(m_dir.path()).canonicalPath();
    const struct
    {
        QString start;
        const char* relative;
        QString expected;
    } cases[] = {
        {m_dir.filePath("x/y/z"), "src", top + "/x"},
        {m_dir.filePath("x/y/z") + "/", "/src", top + "/x"},
        {TPath(m_dir.filePath("x/y")).text() + "\\", "src", top + "/x"},
        {m_dir.filePath("x/y"), "z", top + "/x/y"},
        {m_dir.filePath("x"), "src", top + "/x"},
        {m_dir.path(), "x/y", top},
        {m_dir.filePath("x/y"), "missing", QString()},
        {"/usr", "bin", "/usr"},
        // Only /proc/tmp is tried, never /tmp.
        {"/proc", "tmp", QString()},
        {"/", "tmp", QString()},
        {"", "tmp", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAncestorContaining(c.start, QString::fromLatin1(c.relative)), c.expected)
            << qPrintable(c.start) << " " << c.relative;
}

TEST_F(FileNameGenerationTest, UniqueFileNameCandidates)
{
    TNoCaseStringSet inUse;
    const struct
    {
        const char* name;
        const char16_t* marker;
        SuffixFilter filter;
        QSet<QString> taken;
        QSet<QString> used;
        bool numberedOnly;
        const char* expected;
    } cases[] = {
        {"Mix.wav", nullptr, AllSuffixes, {}, {}, false, "Mix.wav"},
        {"Mix.wav", nullptr, AllSuffixes, {}, {}, true, "Mix_2.wav"},
        {"Mix.wav", nullptr, AllSuffixes, {"Mix.wav", "Mix_2.wav"}, {}, false, "Mix_3.wav"},
        {"Mix.wav", u"_#", AllSuffixes, {"Mix.wav"}, {}, false, "Mix_#_2.wav"},
        {"Mix_#_2.wav", u"_#", AllSuffixes, {"Mix_#_2.wav"}, {}, false, "Mix_#_3.wav"},
        {"_#x.wav", u"_#", AllSuffixes, {}, {}, true, "_#x_#_2.wav"},
        // Names in use are skipped without regard to case, the plain one too.
        {"Mix.wav", u"_#", AllSuffixes, {}, {"MIX_#_2.WAV"}, true, "Mix_#_3.wav"},
        {"Mix.wav", nullptr, AllSuffixes, {}, {"mix.wav"}, false, "Mix_2.wav"},
        // A dot inside the stem stays where it is.
        {"My.Song.wav", nullptr, AllSuffixes, {"My.Song.wav"}, {}, false, "My.Song_2.wav"},
        {"Mix.", nullptr, AllSuffixes, {"Mix."}, {}, false, "Mix_2"},
        {"Mix", nullptr, AllSuffixes, {"Mix"}, {}, false, "Mix_2"},
        // The caller's filter decides which suffix the stem loses.
        {"Mix.wav", nullptr, NoSuffixes, {}, {}, true, "Mix.wav_2.wav"},
        {"Mix.wav", nullptr, SuffixFilter(TAnyStringView(u"aif")), {}, {}, true, "Mix.wav_2.wav"},
        {"Mix.wav", nullptr, SuffixFilter(TAnyStringView(u"WAV|aif")), {}, {}, true, "Mix_2.wav"},
    };
    const QString folder = TPath(m_dir.path()).text();
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QSet<QString> taken;
        for (const QString& t : c.taken)
            taken.insert(TPath(folder, t).text());
        inUse.clear();
        for (const QString& u : c.used)
            inUse.insert(TPath(folder, u).text());
        QStringList asked;
        const auto accept = [&](const QString& candidate) {
            asked.append(candidate);
            return !taken.contains(candidate);
        };
        EXPECT_EQ(UniqueFileName(folder, name, c.marker, c.filter, accept, &inUse, c.numberedOnly),
                  TPath(folder, QString::fromUtf8(c.expected)).text())
            << c.name << " asked " << qPrintable(asked.join(u' '));
    }
    // Without a set nothing is skipped.
    const auto acceptAll = [](const QString&) { return true; };
    EXPECT_EQ(UniqueFileName(folder, "a.wav", nullptr, AllSuffixes, acceptAll, nullptr, false), TPath(folder, "a.wav").text());
}

TEST_F(FileNameGenerationTest, UniqueNewFileNameAvoidsExistingFiles)
{
    const QString folder = TPath(m_dir.filePath("new/nested")).text();
    EXPECT_EQ(UniqueNewFileName(folder, "Mix.wav", u"_#", AllSuffixes, nullptr, false), TPath(folder, "Mix.wav").text());
    EXPECT_TRUE(QDir(m_dir.filePath("new/nested")).exists());

    makeFiles({"new/nested/Mix.wav", "new/nested/Mix_#_2.wav"});
    EXPECT_EQ(UniqueNewFileName(folder, "Mix.wav", u"_#", AllSuffixes, nullptr, false), TPath(folder, "Mix_#_3.wav").text());
    EXPECT_EQ(UniqueNewFileName(folder, "Mix_#_2.wav", u"_#", AllSuffixes, nullptr, false),
              TPath(folder, "Mix_#_3.wav").text());

    makeFiles({"plainfile"});
    EXPECT_EQ(UniqueNewFileName(path("plainfile/sub"), "Mix.wav", nullptr, AllSuffixes, nullptr, false), QString());
}

TEST_F(FileNameGenerationTest, UsableTempFolderFallsBackToTheSystemOne)
{
    const QString existing = m_dir.path();
    SetTempFolderProvider([existing] { return existing; });
    EXPECT_EQ(UsableTempFolder(), TPath(existing));
    const QString missing = m_dir.filePath("missing");
    SetTempFolderProvider([missing] { return missing; });
    EXPECT_EQ(UsableTempFolder(), TempFolderPath());
    SetTempFolderProvider({});
    EXPECT_EQ(UsableTempFolder(), TempFolderPath());
}

} // namespace
