#include "source/wave_view/wave_styles.h"

#include "lib.qtx/source/style/colors/scheme_colors.h"

#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/gui_utilities.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A style whose every field differs from the defaults.
TWaveDisplayStyle WaveStylesChangedStyle(int seed)
{
    TWaveDisplayStyle style;
    const auto colour = [seed](int n) {
        return QColor((seed * 37 + n * 11) % 256, (n * 53) % 256, (seed + n) % 256, 128 + n);
    };
    style.channels.append(TWaveChannelStyle()); // three channel styles
    for (qsizetype i = 0; i < style.channels.size(); ++i) {
        TWaveChannelStyle& channel = style.channels[i];
        const int n = int(i) * 20;
        channel.mainAxisColor = colour(n + 1);
        channel.mainAxisLine = kStyleLineShown | kStyleLineDotted;
        channel.halfAxisColor = colour(n + 2);
        channel.halfAxisLine = kStyleLineSolid;
        channel.backgroundTop = {colour(n + 3), colour(n + 4)};
        channel.backgroundTop.highlighted = colour(n + 5);
        channel.backgroundBottom = {colour(n + 6), colour(n + 7)};
        channel.waveform = {colour(n + 8), colour(n + 9)};
        channel.waveformOutline = {colour(n + 10), colour(n + 11)};
        channel.edge = {colour(n + 12), colour(n + 13)};
    }
    style.conditions.setExtensionText(QStringLiteral("wav; aif"));
    style.conditions.setKeywordText(QStringLiteral("Take,Mix"));
    style.conditions.sampleRateLow = 44100;
    style.conditions.sampleRateHigh = 96000;
    style.conditions.bitDepthLow = 24;
    style.conditions.bitDepthHigh = -32;
    style.conditions.channelCount = 6;
    style.conditions.midSide = true;
    style.conditions.useExtension = true;
    style.conditions.useKeywords = true;
    style.conditions.useSampleRate = true;
    style.conditions.useBitDepth = true;
    style.conditions.useChannelCount = true;
    style.channelSeparatorColor = colour(90);
    style.name = QStringLiteral("Style %1 \u00e9").arg(seed);
    style.furtherValue = 7 + seed;
    for (int i = 0; i < 6; ++i)
        style.furtherColors[i] = colour(91 + i);
    style.timeRuler = {2, 4, 3, colour(100), colour(101), 2};
    style.levelRuler = {2, colour(102), colour(103), 2};
    style.markerLineColor = colour(104);
    style.furtherLineColor = colour(105);
    style.furtherLine = kStyleLineSolid;
    style.timeGridColor = colour(106);
    style.timeGridLine = kStyleLineSolid;
    style.furtherColor = colour(107);
    style.endOfFileColor = colour(108);
    style.prePostRollColor = colour(109);
    return style;
}

class WaveStyles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetPaletteSettingsFolder(m_folder.path());
        m_savedTheme = WaveStyleTheme();
    }

    void TearDown() override
    {
        SetPaletteSettingsFolder({});
        SetWaveStyleTheme(m_savedTheme);
        WaveDisplayStyles() = TWaveStyleList();
        NormalizeWaveStyleList(WaveDisplayStyles());
    }

    QString themeFile(ETheme theme) const { return WaveStyleFilePath(int32_t(theme), false); }

    void writeBytes(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_folder;
    int32_t m_savedTheme = -1;
};

TEST_F(WaveStyles, DefaultStyleHasTheThemeServiceColours)
{
    const TWaveDisplayStyle style;
    ASSERT_EQ(style.channels.size(), 2);
    const TWaveChannelStyle& channel = style.channels[0];
    EXPECT_EQ(channel.mainAxisColor, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(channel.mainAxisLine, 10);
    EXPECT_EQ(channel.halfAxisColor, QColor(0xb0, 0xb0, 0xb0));
    EXPECT_EQ(channel.halfAxisLine, 6);
    EXPECT_EQ(channel.backgroundTop.normal, QColor(0x67, 0x6f, 0x83));
    EXPECT_EQ(channel.backgroundTop.selected, QColor(0xac, 0xac, 0xcc));
    EXPECT_EQ(channel.backgroundBottom.normal, QColor(Qt::white));
    EXPECT_EQ(channel.backgroundBottom.selected, QColor(0x00, 0x00, 0x28));
    EXPECT_EQ(channel.waveform.normal, QColor(0xaa, 0xd2, 0xff));
    EXPECT_EQ(channel.waveform.selected, QColor(0x9b, 0xff, 0xff));
    EXPECT_EQ(channel.waveform.highlighted, channel.waveform.normal);
    EXPECT_EQ(channel.waveformOutline.normal, QColor(0x00, 0x00, 0x3e));
    EXPECT_EQ(style.markerLineColor, QColor(0xb4, 0x00, 0xb4, 100));
    EXPECT_EQ(style.timeGridColor, QColor(0xb4, 0x00, 0xb4, 100));
    EXPECT_TRUE(IsStyleLineDotted(style.timeGridLine));
    EXPECT_TRUE(IsStyleLineDotted(style.furtherLine));
    EXPECT_EQ(style.endOfFileColor, QColor(0xb0, 0xb0, 0xb0));
    EXPECT_EQ(style.prePostRollColor, QColor(Qt::black));
    EXPECT_EQ(style.levelRuler.mode, 1);
    EXPECT_EQ(style.furtherValue, 66);
}

TEST_F(WaveStyles, ChannelsBeyondTheStylesTakeThemModuloTheirCount)
{
    TWaveDisplayStyle style;
    style.channels[0].waveform.normal = QColor(Qt::red);
    style.channels[1].waveform.normal = QColor(Qt::green);
    for (int32_t channel = 0; channel < 6; ++channel)
        EXPECT_EQ(style.channelStyle(channel).waveform.normal, channel % 2 ? QColor(Qt::green) : QColor(Qt::red))
            << channel;
    style.channels.clear();
    EXPECT_EQ(style.channelStyle(3), TWaveChannelStyle()); // no division by zero
}

TEST_F(WaveStyles, ConditionTextsSplitAtBlanksCommasAndSemicolons)
{
    struct Case
    {
        const char* text;
        QStringList parts;
    };
    const Case cases[] = {
        {"wav; aif", {QStringLiteral("wav"), QStringLiteral("aif")}},
        {"  wav,,aif ;;flac\tmp3 ",
         {QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("flac"), QStringLiteral("mp3")}},
        {"", {}},
        {" ; , ", {}},
    };
    for (const Case& c : cases) {
        TWaveStyleConditions conditions;
        conditions.setExtensionText(QString::fromLatin1(c.text));
        conditions.setKeywordText(QString::fromLatin1(c.text));
        EXPECT_EQ(conditions.extensions(), c.parts) << c.text;
        EXPECT_EQ(conditions.keywords(), c.parts) << c.text;
        EXPECT_EQ(conditions.extensionText(), QString::fromLatin1(c.text));
    }

    TWaveStyleConditions conditions;
    conditions.setExtensionText(QStringLiteral("wav aif"));
    conditions.setKeywordText(QStringLiteral("take"));
    EXPECT_TRUE(conditions.matchesExtension(QStringLiteral("WAV")));
    EXPECT_FALSE(conditions.matchesExtension(QStringLiteral("wa")));
    EXPECT_TRUE(conditions.matchesKeyword(QStringLiteral("Big TAKE 3")));
    EXPECT_FALSE(conditions.matchesKeyword(QStringLiteral("Mix")));
}

TEST_F(WaveStyles, CopiedConditionsRebuildTheirLists)
{
    TWaveStyleConditions source = WaveStylesChangedStyle(1).conditions;
    TWaveStyleConditions copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.keywords(), (QStringList{QStringLiteral("Take"), QStringLiteral("Mix")}));
}

TEST_F(WaveStyles, StyleFileRoundTripKeepsEveryField)
{
    TWaveStyleList styles;
    for (int i = 0; i < kWaveStyleCount; ++i)
        styles.append(WaveStylesChangedStyle(i));
    const QString path = m_folder.filePath(QStringLiteral("round/AudioFile.dat"));
    ASSERT_TRUE(WriteWaveStyleFile(path, styles).ok);
    TWaveStyleList read;
    const TWaveStyleFileResult result = ReadWaveStyleFile(path, read);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(read.size(), styles.size());
    for (qsizetype i = 0; i < styles.size(); ++i)
        EXPECT_TRUE(read[i] == styles[i]) << i;

    // The same archive in its XML form.
    const QString xmlPath = m_folder.filePath(QStringLiteral("round/AudioFile.xml.dat"));
    {
        TArchiveSerializer writer(1, QByteArrayLiteral("DualWaveStyle"), xmlPath);
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(int32_t(styles.size()), "cnt");
            for (qsizetype i = 0; i < styles.size(); ++i) {
                const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
                styles[i].write(writer);
            }
        }
        ASSERT_TRUE(writer.saveAs(xmlPath));
    }
    const TWaveStyleFileResult xmlResult = ReadWaveStyleFile(xmlPath, read);
    ASSERT_TRUE(xmlResult.ok) << xmlResult.error.toStdString();
    ASSERT_EQ(read.size(), styles.size());
    for (qsizetype i = 0; i < styles.size(); ++i)
        EXPECT_TRUE(read[i] == styles[i]) << i;
}

TEST_F(WaveStyles, FifteenStylesLoadForTheThemeAndAreNamed)
{
    // Three stored styles: 1 unnamed, 2 named; the rest are added.
    TWaveStyleList stored(3);
    stored[0].name = QStringLiteral("Ignored");
    stored[2].name = QStringLiteral("Speech");
    stored[1].conditions.setExtensionText(QStringLiteral("mp3"));
    ASSERT_TRUE(WriteWaveStyleFile(themeFile(ETheme::Dark), stored).ok);
    QSignalSpy conditionChanges(&WaveStyleNotifier(), &TWaveStyleNotifier::signalUpdatedWaveStyleCondition);

    const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Dark));
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.path, themeFile(ETheme::Dark));
    const TWaveStyleList& styles = WaveDisplayStyles();
    ASSERT_EQ(styles.size(), kWaveStyleCount);
    EXPECT_EQ(styles[0].name, QStringLiteral("Default"));
    EXPECT_EQ(styles[1].name, QStringLiteral("Conditional #1"));
    EXPECT_EQ(styles[1].conditions.extensions(), QStringList{QStringLiteral("mp3")});
    EXPECT_EQ(styles[2].name, QStringLiteral("Speech"));
    EXPECT_EQ(styles[3].name, QStringLiteral("Conditional #2"));
    EXPECT_EQ(styles[14].name, QStringLiteral("Conditional #13"));
    EXPECT_EQ(conditionChanges.count(), 1);

    // Surplus styles are dropped.
    ASSERT_TRUE(WriteWaveStyleFile(themeFile(ETheme::Light), TWaveStyleList(20)).ok);
    (void)LoadWaveStyles(int32_t(ETheme::Light));
    EXPECT_EQ(WaveDisplayStyles().size(), kWaveStyleCount);
}

TEST_F(WaveStyles, NamesCountOnlyTheUnnamedEntries)
{
    TWaveStyleList styles(6);
    styles[3].name = QStringLiteral("Named");
    NormalizeWaveStyleList(styles);
    EXPECT_EQ(styles[2].name, QStringLiteral("Conditional #2"));
    EXPECT_EQ(styles[3].name, QStringLiteral("Named"));
    EXPECT_EQ(styles[5].name, QStringLiteral("Conditional #4"));
}

TEST_F(WaveStyles, OlderKeysAreRead)
{
    // "cfg" with "Siz" and "E" entries, lower-case condition texts.
    const QString path = themeFile(ETheme::Light);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("DualWaveStyle"), path);
        {
            const TArchiveWriteSection section(writer, "cfg");
            writer.writeInt(2, "Siz");
            for (int i = 0; i < 2; ++i) {
                const TArchiveWriteSection item(writer, TArchiveKey("E", i));
                const TArchiveWriteSection conditions(writer, "con");
                writer.writeString(QStringLiteral("flac,ogg"), "exw");
                writer.writeString(QStringLiteral("voice"), "kew");
                writer.writeBool(true, "cex");
            }
        }
        ASSERT_TRUE(writer.saveAs(path));
    }
    const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Light));
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const TWaveStyleConditions& conditions = WaveDisplayStyles()[1].conditions;
    EXPECT_EQ(conditions.extensions(), (QStringList{QStringLiteral("flac"), QStringLiteral("ogg")}));
    EXPECT_EQ(conditions.keywords(), QStringList{QStringLiteral("voice")});
    EXPECT_TRUE(conditions.useExtension);
}

TEST_F(WaveStyles, DamagedStyleFilesGiveAClearErrorAndTheDefaults)
{
    TWaveStyleList good(kWaveStyleCount);
    good[4] = WaveStylesChangedStyle(4);
    const QString path = themeFile(ETheme::Custom);
    ASSERT_TRUE(WriteWaveStyleFile(path, good).ok);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    QByteArray flipped = bytes;
    for (qsizetype i = bytes.size() / 3; i < bytes.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x5a);
    QByteArray foreign;
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("ModernStyle"));
        writer.writeInt(1, "cnt");
        const QString foreignPath = m_folder.filePath(QStringLiteral("foreign.dat"));
        ASSERT_TRUE(writer.saveAs(foreignPath));
        QFile written(foreignPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        foreign = written.readAll();
    }
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"head only", bytes.left(12)},
        {"garbage", QByteArray(4000, '\x93')},
        {"flipped bytes", flipped},
        {"foreign archive", foreign},
        {"unclosed XML", QByteArrayLiteral("<?xml version=\"1.0\"?><DualWaveStyle><sta><cnt>5</cnt><itm>")},
    };
    const TWaveDisplayStyle defaults;
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        WaveDisplayStyles()[4].name = QStringLiteral("Before");
        const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Custom));
        const TWaveStyleList& styles = WaveDisplayStyles();
        ASSERT_EQ(styles.size(), kWaveStyleCount) << c.what;
        EXPECT_TRUE(result.error.contains(QStringLiteral("The file is damaged")))
            << c.what << ": " << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(path))) << c.what;
        EXPECT_EQ(styles[4].name, QStringLiteral("Conditional #4")) << c.what;
        EXPECT_EQ(styles[4].channels, defaults.channels) << c.what;
    }
}

TEST_F(WaveStyles, CountsBeyondTheEntriesAreDamage)
{
    const QString path = themeFile(ETheme::Custom);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const int32_t count : {2, 1025, 2000000000, -3}) {
        {
            TArchiveSerializer writer(0, QByteArrayLiteral("DualWaveStyle"), path);
            {
                const TArchiveWriteSection section(writer, "sta");
                writer.writeInt(count, "cnt");
                const TArchiveWriteSection item(writer, TArchiveKey("itm", 0));
                writer.writeString(QStringLiteral("Only"), "na8");
            }
            ASSERT_TRUE(writer.saveAs(path));
        }
        const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Custom));
        EXPECT_TRUE(result.error.contains(QStringLiteral("The file is damaged"))) << count;
        ASSERT_EQ(WaveDisplayStyles().size(), kWaveStyleCount);
        EXPECT_EQ(WaveDisplayStyles()[0].name, QStringLiteral("Default"));
    }
}

TEST_F(WaveStyles, StyleWithoutChannelStylesKeepsTheDefaultOnes)
{
    const QString path = themeFile(ETheme::Custom);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("DualWaveStyle"), path);
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(1, "cnt");
            const TArchiveWriteSection item(writer, TArchiveKey("itm", 0));
            const TArchiveWriteSection channels(writer, "Cha");
            writer.writeInt(0, "cnt");
        }
        ASSERT_TRUE(writer.saveAs(path));
    }
    const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Custom));
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(WaveDisplayStyles().size(), kWaveStyleCount);
    EXPECT_EQ(WaveDisplayStyles()[0].channels.size(), 2);
}

TEST_F(WaveStyles, MissingFileGivesTheDefaultsWithoutError)
{
    WaveDisplayStyles()[2].name = QStringLiteral("Before");
    const TWaveStyleLoadResult result = LoadWaveStyles(int32_t(ETheme::Dark));
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_EQ(WaveDisplayStyles()[2].name, QStringLiteral("Conditional #2"));
}

TEST_F(WaveStyles, OnlyTheCustomThemeIsWrittenBack)
{
    WaveDisplayStyles()[1].conditions.setExtensionText(QStringLiteral("aiff"));
    SetWaveStyleTheme(int32_t(ETheme::Dark));
    EXPECT_TRUE(SaveWaveStyles());
    EXPECT_FALSE(QFileInfo::exists(themeFile(ETheme::Dark)));

    SetWaveStyleTheme(int32_t(ETheme::Custom));
    EXPECT_TRUE(SaveWaveStyles());
    TWaveStyleList read;
    ASSERT_TRUE(ReadWaveStyleFile(themeFile(ETheme::Custom), read).ok);
    ASSERT_EQ(read.size(), kWaveStyleCount);
    EXPECT_EQ(read[1].conditions.extensionText(), QStringLiteral("aiff"));
}

TEST_F(WaveStyles, ThemeFilesLieInTheThemeFolders)
{
    const QDir folder(m_folder.path());
    EXPECT_EQ(themeFile(ETheme::Light), folder.filePath(QStringLiteral("Preferences/Style/Light/AudioFile.dat")));
    EXPECT_EQ(themeFile(ETheme::Dark), folder.filePath(QStringLiteral("Preferences/Style/Dark/AudioFile.dat")));
    EXPECT_EQ(themeFile(ETheme::Custom), folder.filePath(QStringLiteral("Preferences/Style/Custom/AudioFile.dat")));
    // The light theme under its second id.
    EXPECT_EQ(WaveStyleFilePath(1, false), themeFile(ETheme::Light));
}

} // namespace
