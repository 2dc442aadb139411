// File dialog filters: parsing, order, replacement and look-ups.

#include "foundation/paths/file_dialog_filter.h"

#include <gtest/gtest.h>

namespace {

QStringList Patterns(const TFileTypeFilter& entry)
{
    QStringList list;
    for (const QString& pattern : entry.patterns)
        list.append(pattern);
    return list;
}

TEST(FileTypeFilter, ParsesTheKeyTheDescriptionAndThePatterns)
{
    const TFileTypeFilter all = TFileTypeFilter::parse(QStringLiteral("{all}All supported file types|*.wav; *.aif ;;"));
    EXPECT_EQ(all.key, "all");
    EXPECT_EQ(all.description, QStringLiteral("All supported file types"));
    EXPECT_EQ(Patterns(all), (QStringList{QStringLiteral("*.wav"), QStringLiteral("*.aif")}));
    const TFileTypeFilter plain = TFileTypeFilter::parse(QStringLiteral(" Wave (*.wav) | *.wav"));
    EXPECT_TRUE(plain.key.isEmpty());
    EXPECT_EQ(plain.description, QStringLiteral("Wave (*.wav)"));
    const TFileTypeFilter inner = TFileTypeFilter::parse(QStringLiteral("Some {x} text|*.x"));
    EXPECT_TRUE(inner.key.isEmpty()); // a key only at the very start
    EXPECT_EQ(inner.description, QStringLiteral("Some {x} text"));
    EXPECT_TRUE(TFileTypeFilter::parse(QStringLiteral("No patterns")).patterns.isEmpty());
}

TEST(FileTypeFilter, PatternLookUpsAndTexts)
{
    const TFileTypeFilter entry = TFileTypeFilter::parse(QStringLiteral("Wave files (*.wav;*.bwf)|*.wav;wave;*.w?v"));
    EXPECT_EQ(entry.patternAt(0), QStringLiteral("*.wav"));
    EXPECT_EQ(entry.patternAt(7), QStringLiteral("*.w?v"));
    EXPECT_EQ(entry.indexOfPattern(QStringLiteral("*.WAV")), 0);
    EXPECT_EQ(entry.indexOfPattern(QStringLiteral("*.mp3")), -1);
    EXPECT_EQ(entry.plainExtensions(false), QStringLiteral("wave"));
    EXPECT_EQ(entry.plainExtensions(true), QStringLiteral("*.wave"));
    EXPECT_EQ(entry.displayText(), QStringLiteral("Wave files (*.wav wave *.w?v)"));
    EXPECT_EQ(TFileTypeFilter::parse(QStringLiteral("Odd (raw) data|*.raw")).displayText(),
              QStringLiteral("Odd raw data (*.raw)"));
    EXPECT_EQ(TFileTypeFilter().patternAt(0), QString());
}

TEST(FileDialogFilter, BuildsPairsAddsTheGeneralEntriesAndSorts)
{
    const TFileDialogFilter filter(QStringLiteral("Wave|*.wav|AIFF|*.aif;*.aiff|dangling"),
                                   QStringLiteral("{all}All supported"), QStringLiteral("{any}Any type (*.*)"), true);
    ASSERT_EQ(filter.count(), 4);
    EXPECT_EQ(filter.entryAt(0).description, QStringLiteral("AIFF"));
    EXPECT_EQ(filter.keyAt(1), "all");
    EXPECT_EQ(filter.keyAt(2), "any");
    EXPECT_EQ(filter.entryAt(3).description, QStringLiteral("Wave"));
    EXPECT_EQ(Patterns(filter.entryAt(filter.indexOfAllEntry())),
              (QStringList{QStringLiteral("*.wav"), QStringLiteral("*.aif"), QStringLiteral("*.aiff")}));
    EXPECT_EQ(filter.indexOfDescription(QStringLiteral("Wave")), 3);
    EXPECT_EQ(filter.indexOfKey("none"), -1);

    const TFileDialogFilter three(QStringLiteral("Wave|*.wav|AIFF"), {}, {}, false);
    EXPECT_EQ(three.count(), 1);
    const TFileDialogFilter unsorted(QStringLiteral("Wave|*.wav|AIFF|*.aif"), {}, {}, false);
    EXPECT_EQ(unsorted.entryAt(0).description, QStringLiteral("Wave"));
}

TEST(FileDialogFilter, AddingReplacesByKeyAndKeepsTheLastEntryLast)
{
    TFileDialogFilter filter(QStringLiteral("{wav}Wave|*.wav|Plain|*.txt"), {}, {}, false);
    filter.add(TFileTypeFilter::parse(QStringLiteral("{_any_}Anything|*.*")));
    filter.add(TFileTypeFilter::parse(QStringLiteral("{mp3}MPEG|*.mp3")));
    EXPECT_EQ(filter.keyAt(2), "mp3");
    EXPECT_EQ(filter.keyAt(3), "_any_");
    filter.add(TFileTypeFilter::parse(QStringLiteral("{wav}Wave 64|*.w64")));
    EXPECT_EQ(filter.count(), 4);
    EXPECT_EQ(filter.entryAt(0).description, QStringLiteral("Wave 64")); // replaced in place
    filter.add(TFileTypeFilter::parse(QStringLiteral("Text|*.text")));
    EXPECT_EQ(filter.entryAt(1).description, QStringLiteral("Text")); // the first entry without a key
    EXPECT_EQ(filter.count(), 4);

    TFileDialogFilter other;
    other.addAll(filter);
    EXPECT_EQ(other.count(), 4);
    other.resetToAnyType();
    ASSERT_EQ(other.count(), 1);
    EXPECT_EQ(other.entryAt(0).description, QStringLiteral("*.*"));
    EXPECT_EQ(other.entryAt(0).patternAt(0), QStringLiteral("*.*"));
}

TEST(FileDialogFilter, ExtensionsDialogStringsAndTextsByKey)
{
    TFileDialogFilter filter(QStringLiteral("{wav}Wave|*.wav;wave|{mp3}MPEG (*.mp3)|*.mp3"), {}, {}, false);
    EXPECT_EQ(filter.plainExtensions(true), QStringLiteral("*.wave"));
    filter.add(TFileTypeFilter::parse(QStringLiteral("Raw|raw;pcm")));
    EXPECT_EQ(filter.plainExtensions(false), QStringLiteral("wave|raw|pcm"));
    EXPECT_TRUE(filter.suffixFilter().accepts(u"PCM"));
    EXPECT_FALSE(filter.suffixFilter().accepts(u"wav"));

    QStringList list{QStringLiteral("before")};
    QMap<QByteArray, QString> texts;
    texts.insert("mp3", QStringLiteral("old"));
    const QMap<QByteArray, QString> shared = texts;
    EXPECT_EQ(filter.dialogString(&list, &texts),
              QStringLiteral("Wave (*.wav wave);;MPEG (*.mp3);;Raw (raw pcm)"));
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(texts.value("mp3"), QStringLiteral("MPEG (*.mp3)"));
    EXPECT_EQ(texts.value(""), QStringLiteral("Raw (raw pcm)"));
    EXPECT_EQ(shared.value("mp3"), QStringLiteral("old")); // the other holder keeps its copy
    EXPECT_EQ(filter.displayTextAt(-1), QString());
    EXPECT_EQ(filter.displayTextAt(3), QString());
    EXPECT_EQ(filter.keyAt(3), QByteArray());
}

TEST(FileDialogFilter, FindsTheEntryOfAnExtension)
{
    const TFileDialogFilter filter(QStringLiteral("Wave|*.wav|MPEG|*.mp3;*.mp2"), QStringLiteral("{all}All"),
                                   QStringLiteral("{any}Any (*.*)"), false);
    int pattern = -2;
    EXPECT_EQ(filter.findPattern(QStringLiteral("*.MP2"), &pattern, false), 1);
    EXPECT_EQ(pattern, 1);
    EXPECT_EQ(filter.findPattern(QStringLiteral("*.ogg"), &pattern, false), -1);
    EXPECT_EQ(pattern, -1);
    EXPECT_TRUE(filter.supportsExtension(QStringLiteral("wav")));
    EXPECT_FALSE(filter.supportsExtension(QStringLiteral("*"))); // only the "any" entry has "*.*"
    EXPECT_EQ(filter.findPattern(QStringLiteral("*.*"), &pattern, true), 3);
    // The entry of all types lists the pattern too, but the specific one wins.
    const TFileDialogFilter allFirst(QStringLiteral("MPEG|*.mp3;*.mp2"), QStringLiteral("{all}All"), {}, false);
    EXPECT_EQ(allFirst.findPattern(QStringLiteral("*.mp3"), nullptr, false), 0);
    TFileDialogFilter sorted(QStringLiteral("Wave|*.wav|MPEG|*.mp3;*.mp2"), QStringLiteral("{all}A all"), {}, true);
    EXPECT_EQ(sorted.keyAt(0), "all");
    EXPECT_EQ(sorted.findPattern(QStringLiteral("*.wav"), nullptr, false), 0);
    EXPECT_EQ(sorted.bestEntryForExtension(QStringLiteral("wav")), 2);
    EXPECT_EQ(sorted.bestEntryForExtension(QStringLiteral("ogg")), -1);
}

} // namespace
