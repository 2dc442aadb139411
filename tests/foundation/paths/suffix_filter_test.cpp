#include "foundation/paths/suffix_filter.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <vector>

namespace {

struct TFilterCase
{
    const char* list;        // null: mode-built filter below
    int mode;                // used when list is null
    const char16_t* suffix;
    int matches;
    bool acceptsAll;
};

void PrintTo(const TFilterCase& c, std::ostream* os)
{
    *os << (c.list ? c.list : "(mode)") << " / " << QString::fromUtf16(c.suffix).toStdString();
}

class SuffixFilterRules : public ::testing::TestWithParam<TFilterCase>
{};

TEST_P(SuffixFilterRules, MatchesAndAcceptsAll)
{
    const TFilterCase& c = GetParam();
    const SuffixFilter filter = c.list ? SuffixFilter(TAnyStringView(c.list)) : SuffixFilter(c.mode);
    EXPECT_EQ(filter.matches(c.suffix), c.matches);
    EXPECT_EQ(filter.accepts(c.suffix), c.matches != 0);
    EXPECT_EQ(filter.acceptsAll(), c.acceptsAll);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SuffixFilterRules,
    ::testing::Values(
        TFilterCase{nullptr, 0, u"wav", 0, false},
        TFilterCase{nullptr, 1, u"wav", 1, true},
        TFilterCase{nullptr, 1, u"", 1, true},
        TFilterCase{"", 0, u"wav", 0, false},      // empty list accepts nothing
        TFilterCase{"", 0, u"", 0, false},
        TFilterCase{"wav", 0, u"wav", 1, false},
        TFilterCase{"wav", 0, u"WAV", 1, false},   // compared again in lower case
        TFilterCase{"WAV", 0, u"wav", 1, false},   // the list is lower-cased
        TFilterCase{"wav", 0, u"wave", 0, false},
        TFilterCase{"wav", 0, u"", 0, false},
        TFilterCase{" wav", 0, u"wav", 0, false},  // a single item is not trimmed
        TFilterCase{"Wav|AIFF", 0, u"wav", 1, false},
        TFilterCase{"Wav|AIFF", 0, u"WAV", 1, false},
        TFilterCase{"Wav|AIFF", 0, u"aiff", 1, false},
        TFilterCase{"Wav|AIFF", 0, u"mp3", 0, false},
        TFilterCase{"wav| aiff |", 0, u"aiff", 1, false}, // items are trimmed
        TFilterCase{"wav| aiff |", 0, u"", 0, false},     // empty items dropped
        TFilterCase{"flac|mp3", 0, u"FLAC", 1, false},
        TFilterCase{"flac|mp3|flac", 0, u"flac", 1, false},
        TFilterCase{"|", 0, u"", 0, false},
        TFilterCase{"*", 0, u"wav", 0, true},      // acceptsAll, but matches only "*"
        TFilterCase{"*", 0, u"*", 1, true},
        TFilterCase{"*|wav", 0, u"mp3", 0, false},
        TFilterCase{"\xC3\x89T\xC3\x89", 0, u"\u00E9t\u00E9", 1, false}, // UTF-8 list, non-ASCII case
        TFilterCase{"tar.gz", 0, u"TAR.GZ", 1, false}));

TEST(SuffixFilter, ModeOfEachConstruction)
{
    EXPECT_EQ(SuffixFilter(TAnyStringView()).mode(), SuffixFilter::ModeNone);
    EXPECT_EQ(SuffixFilter(TAnyStringView("wav")).mode(), SuffixFilter::ModeList);
    EXPECT_EQ(SuffixFilter(TAnyStringView(QStringLiteral("wav|aiff"))).mode(), SuffixFilter::ModeList);
    EXPECT_EQ(NoSuffixes.mode(), SuffixFilter::ModeNone);
    EXPECT_EQ(AllSuffixes.mode(), SuffixFilter::ModeAll);
    EXPECT_FALSE(NoSuffixes.acceptsAll());
    EXPECT_TRUE(AllSuffixes.acceptsAll());
}

TEST(SuffixFilter, CopiesShareTheirList)
{
    const SuffixFilter original(TAnyStringView("wav|aiff"));
    const SuffixFilter copy = original;
    EXPECT_EQ(copy.matches(u"AIFF"), 1);
    EXPECT_EQ(copy.matches(u"mp3"), 0);
}

} // namespace
