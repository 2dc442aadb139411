#include "foundation/paths/path_suffix.h"

#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <vector>

namespace {

const SuffixFilter kWavList{TAnyStringView("wav|aiff")};
const SuffixFilter kMp3{TAnyStringView("mp3")};

struct TExtractCase
{
    const char16_t* path;
    const SuffixFilter* filter;
    const char16_t* suffix;
};

TEST(ExtractFileSuffix, ReadsTheTextAfterTheLastDotOfTheName)
{
    const std::vector<TExtractCase> cases = {
        {u"C:\\music\\take.wav", &AllSuffixes, u"wav"},
        {u"/home/u/take.tar.gz", &AllSuffixes, u"gz"},
        {u"C:\\a.b\\file", &AllSuffixes, u""},   // the dot is before the last separator
        {u"a.b/file", &AllSuffixes, u""},
        {u".wav", &AllSuffixes, u"wav"},
        {u"name.", &AllSuffixes, u""},
        {u"", &AllSuffixes, u""},
        {u"take.WAV", &kWavList, u"WAV"},
        {u"take.mp3", &kWavList, u""},         // a list that does not accept it
        {u"take.mp3", &NoSuffixes, u"mp3"},    // unfiltered
        {u"take.mp3", &AllSuffixes, u"mp3"},
    };
    for (const TExtractCase& c : cases)
        EXPECT_EQ(ExtractFileSuffix(c.path, *c.filter), QString::fromUtf16(c.suffix)) << QString::fromUtf16(c.path).toStdString();
}

struct TEditCase
{
    const char16_t* path;
    const char16_t* newSuffix; // null: remove
    const SuffixFilter* filter;
    const char16_t* result;
};

TEST(RemoveFileSuffix, CutsOnlyWhatTheFilterAccepts)
{
    const std::vector<TEditCase> cases = {
        {u"take.wav", nullptr, &AllSuffixes, u"take"},
        {u"take.wav", nullptr, &NoSuffixes, u"take.wav"},
        {u"take.WAV", nullptr, &kWavList, u"take"},
        {u"take.mp3", nullptr, &kWavList, u"take.mp3"},
        {u".wav", nullptr, &AllSuffixes, u".wav"},       // a leading dot stays
        {u"C:\\dir\\.wav", nullptr, &AllSuffixes, u"C:\\dir\\.wav"}, // and so does a dot that starts the name
        {u"/home/u/.config", nullptr, &AllSuffixes, u"/home/u/.config"},
        {u"C:\\a.b\\file", nullptr, &AllSuffixes, u"C:\\a.b\\file"},
        {u"name.", nullptr, &AllSuffixes, u"name"},
        {u"song.v2.wav", nullptr, &AllSuffixes, u"song.v2"},
    };
    for (const TEditCase& c : cases) {
        QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(&RemoveFileSuffix(path, *c.filter), &path);
        EXPECT_EQ(path, QString::fromUtf16(c.result)) << QString::fromUtf16(c.path).toStdString();
    }
}

TEST(ChangeFileSuffix, ReplacesOrAppends)
{
    const std::vector<TEditCase> cases = {
        {u"take.mp3", u"wav", &kMp3, u"take.wav"},
        {u"take.wav", u"wav", &kMp3, u"take.wav"},
        {u"take.mp3", u"wav", &NoSuffixes, u"take.mp3.wav"},
        {u"name...", u"wav", &NoSuffixes, u"name.wav"},
        {u"name...", u"wav", &AllSuffixes, u"name.wav"},
        {u"name.wav", u"", &kWavList, u"name"},
        {u"name.wav", nullptr, &NoSuffixes, u"name.wav"},
        {u"song.wav", u"wav2", &AllSuffixes, u"song.wav2"},
        {u"song", u"bak", &AllSuffixes, u"song.bak"},
        {u"song.WAV", u"wav", &AllSuffixes, u"song.wav"},
        {u"song.WAV", u"wav", &NoSuffixes, u"song.WAV.wav"},
        {u"song.v2.wav", u"wav", &AllSuffixes, u"song.v2.wav"}, // only one suffix goes
        {u"song.v2.mp3", u"wav", &AllSuffixes, u"song.v2.wav"},
        {u"take.ogg", u"wav", &kMp3, u"take.ogg.wav"},
        {u"", u"wav", &AllSuffixes, u""},
        {u"C:\\a.b\\file", u"wav", &AllSuffixes, u"C:\\a.b\\file.wav"},
    };
    for (const TEditCase& c : cases) {
        QString path = QString::fromUtf16(c.path);
        const TAnyStringView suffix = c.newSuffix ? TAnyStringView(c.newSuffix) : TAnyStringView();
        EXPECT_EQ(&ChangeFileSuffix(path, suffix, *c.filter), &path);
        EXPECT_EQ(path, QString::fromUtf16(c.result)) << QString::fromUtf16(c.path).toStdString();
    }
}

TEST(ChangeFileSuffix, TakesTheNewSuffixInAnyForm)
{
    QString path = QStringLiteral("take.mp3");
    ChangeFileSuffix(path, TAnyStringView("flac"), AllSuffixes);
    EXPECT_EQ(path, QStringLiteral("take.flac"));
    ChangeFileSuffix(path, TAnyStringView(QByteArray("ogg")), AllSuffixes);
    EXPECT_EQ(path, QStringLiteral("take.ogg"));
}

TEST(ToNativePathString, GivesTheTPathForm)
{
    EXPECT_EQ(ToNativePathString(QStringLiteral("C:/music/take.wav")).text(), QStringLiteral("C:\\music\\take.wav"));
    EXPECT_EQ(ToNativePathString(QStringLiteral("\\\\srv\\share")).text(), QStringLiteral("\\\\srv\\share"));
    EXPECT_TRUE(ToNativePathString(QString()).isEmpty());
}

} // namespace
