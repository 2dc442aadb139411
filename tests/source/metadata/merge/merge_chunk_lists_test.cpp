#include "source/metadata/merge/merge_chunk_lists.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/metadata_chunks.h"

#include <QtCore/QDate>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using MetadataChunks::Bext;
using MetadataChunks::Info;
using MetadataChunks::InfoOf;

TBextHeader BextOf(const QByteArray& list)
{
    TBextHeader header;
    ParseBext(FindChunk(list, "bext"), header);
    return header;
}

QByteArray Id3v1(const char* title, const char* artist = "", uint8_t genre = kId3v1NoGenre)
{
    TId3v1Tag tag;
    InitId3v1Tag(tag);
    WriteId3v1Text(QString::fromUtf8(title), tag.title, 30);
    WriteId3v1Text(QString::fromUtf8(artist), tag.artist, 30);
    tag.genre = genre;
    return MakeChunk(Id3v1TagBytes(tag), "id31");
}

// The frame values of a tag by id, in tag order.
QMultiMap<QByteArray, QString> Values(const QByteArray& tag)
{
    QMultiMap<QByteArray, QString> values;
    const Id3FrameMap frames = ExtractId3Frames(tag);
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        values.insert(it.key(), it.key() == "APIC" ? QString::fromLatin1(it.value().right(3)) : Id3FrameValue(it.key(), it.value()));
    return values;
}

TEST(MergeChunkListsTest, TheRule)
{
    const struct
    {
        const char* base;
        const char* overlay;
        const char* result;
        bool changed;
    } cases[] = {
        {"T", "Other", "T", false},
        {"", "Other", "Other", true},
        {"T", "", "T", false},
        {"", "", "", false},
        {"T", "#Source# (live)", "T (live)", true},
        {"T", "#Source#", "T", false},
        {"", "#Source#", "", false},
        {"T", "#Remove#", "", true},
        {"", "#Remove#", "", false},
        {"T", "new #Remove#", "new ", true},
        {"A#Remove#B", "#Source#!#Remove#", "AB!", true}, // the base's marker goes too
        {"T", "#source#", "T", false}, // other letters: a plain text
        {"", "#source#", "#source#", true},
        {"T", "#Source#+#Source#", "T+T", true},
    };
    for (const auto& c : cases) {
        QString base = QString::fromUtf8(c.base);
        EXPECT_EQ(MergeTextValue(base, QString::fromUtf8(c.overlay)), c.changed) << c.base << " / " << c.overlay;
        EXPECT_EQ(base, QString::fromUtf8(c.result)) << c.base << " / " << c.overlay;
    }

    // Fixed fields: an overlay marker that fills its field without terminator still counts.
    char field[8] = "abc";
    char remove[8];
    std::memcpy(remove, "#Remove#", 8);
    EXPECT_TRUE(MergeFixedText(field, remove, 8));
    EXPECT_EQ(QByteArray(field, 8), QByteArray(8, '\0'));
}

TEST(MergeChunkListsTest, Info)
{
    const QByteArray base = Bext("b") + Info({{"INAM", "T"}, {"IART", "A"}});
    const struct
    {
        const char* name;
        TInfoMap overlay;
        TInfoMap result;
        bool unchanged;
    } cases[] = {
        {"plain text keeps the base", {{"INAM", "Other"}}, {{"INAM", "T"}, {"IART", "A"}}, true},
        {"suffix", {{"INAM", "#Source# II"}}, {{"INAM", "T II"}, {"IART", "A"}}, false},
        {"remove", {{"INAM", "#Remove#"}}, {{"IART", "A"}}, false},
        {"fill", {{"ICMT", "C"}}, {{"INAM", "T"}, {"IART", "A"}, {"ICMT", "C"}}, false},
        {"remove all", {{"INAM", "#Remove#"}, {"IART", "#Remove#"}}, {}, false},
    };
    for (const auto& c : cases) {
        const QByteArray merged = MergeChunkLists(base, Info(c.overlay));
        EXPECT_EQ(InfoOf(merged), c.result) << c.name;
        EXPECT_EQ(merged == base, c.unchanged) << c.name;
        EXPECT_TRUE(merged.startsWith(Bext("b"))) << c.name; // replaced in place, the rest stays
    }
    EXPECT_TRUE(FindChunk(MergeChunkLists(base, Info({{"INAM", "#Remove#"}, {"IART", "#Remove#"}})), "LIST").isEmpty());

    // A base without INFO gains one chunk at its end with the non-empty entries.
    const QByteArray gained = MergeChunkLists(Bext("b"), Info({{"IART", "Artist"}, {"ICMT", ""}}));
    EXPECT_EQ(gained, Bext("b") + Info({{"IART", "Artist"}}));

    // An unchanged INFO list stays byte for byte, whatever its order.
    const QByteArray unordered = MakeChunk(QByteArray("IART") + QByteArray("\x02\0\0\0A\0", 6) + "INAM"
                                               + QByteArray("\x02\0\0\0T\0", 6),
                                           "LIST", "INFO");
    EXPECT_EQ(MergeChunkLists(unordered, Info({{"INAM", "x"}})), unordered);
}

TEST(MergeChunkListsTest, BextAxmlAndOtherChunks)
{
    const QByteArray merged = MergeChunkLists(Info({{"INAM", "T"}}), Bext("D", "O", "A=PCM"));
    const TBextHeader header = BextOf(merged);
    EXPECT_EQ(ReadFixedText(header.description, 256), u"D");
    EXPECT_EQ(ReadFixedText(header.originator, 32), u"O");
    EXPECT_EQ(header.version, 2); // the default header's
    EXPECT_EQ(header.loudnessValue, kLoudnessNotSet);
    EXPECT_EQ(GetCodingHistory(FindChunk(merged, "bext")), "A=PCM");
    EXPECT_TRUE(merged.startsWith(Info({{"INAM", "T"}})));

    // A description longer than the field after the expansion keeps its first 256 bytes.
    const QByteArray longBase = Bext(QByteArray(200, 'x').constData());
    const QByteArray expanded = MergeChunkLists(longBase, Bext(("#Source#" + QByteArray(100, 'y')).constData()));
    const TBextHeader cut = BextOf(expanded);
    EXPECT_EQ(QByteArray(cut.description, 256), QByteArray(200, 'x') + QByteArray(56, 'y'));

    // aXML under the other spelling in the overlay merges into the base's "axml".
    const QByteArray base = MakeChunk("j", "JUNK") + MakeChunk("<old/>", "axml");
    EXPECT_EQ(MergeChunkLists(base, MakeChunk("#Source#<new/>", "aXML")),
              MakeChunk("j", "JUNK") + MakeChunk("<old/><new/>", "axml"));
    // A base whose document stands under "aXML" is left with one document.
    const QByteArray other = MergeChunkLists(Bext("b") + MakeChunk("<old/>", "aXML"), MakeChunk("#Source#!", "axml"));
    EXPECT_TRUE(FindChunk(other, "aXML").isEmpty());
    EXPECT_EQ(FindChunk(other, "axml"), "<old/>!");

    const QByteArray list = Info({{"INAM", "T"}});
    EXPECT_EQ(MergeChunkLists(list, MakeChunk("<BWFXML/>", "iXML") + MakeChunk(QByteArray(16, 'm'), "MD5 ")), list);
    EXPECT_EQ(MergeChunkLists(list, {}), list);
    EXPECT_EQ(MergeChunkLists(list, "garbage that is no chunk list"), list);
}

TEST(MergeChunkListsTest, Cart)
{
    TCartHeader overlay;
    std::memset(&overlay, 0, sizeof(overlay));
    WriteFixedBytes("Cart Title", overlay.title, 64);
    WriteFixedBytes("Cart Artist", overlay.artist, 64);
    WriteFixedBytes("2001-01-01", overlay.startDate, 10);
    WriteFixedBytes("http://x", overlay.url, 1024);
    overlay.levelReference = 99;
    const QByteArray merged = MergeChunkLists(Bext("b"), MakeChunk(MakeCart(overlay, "tag"), "cart"));
    TCartHeader cart;
    ASSERT_TRUE(ParseCart(FindChunk(merged, "cart"), cart));
    EXPECT_EQ(ReadFixedText(cart.title, 64), u"Cart Title");
    EXPECT_EQ(ReadFixedText(cart.artist, 64), u"Cart Artist");
    EXPECT_EQ(ReadFixedText(cart.url, 1024), u"http://x");
    // The default base has today's start and the far end: not empty, so kept.
    EXPECT_EQ(ReadFixedText(cart.startDate, 10), QDate::currentDate().toString(u"yyyy-MM-dd"));
    EXPECT_EQ(ReadFixedText(cart.endDate, 10), u"2099-12-31");
    EXPECT_EQ(ReadFixedText(cart.endTime, 8), u"23:59:59");
    EXPECT_EQ(cart.levelReference, 0); // not merged
    EXPECT_EQ(GetCartTagText(FindChunk(merged, "cart")), "tag");
}

TEST(MergeChunkListsTest, Id3v1)
{
    const struct
    {
        const char* name;
        QByteArray base;
        QByteArray overlay;
        const char* title;
        const char* artist;
    } cases[] = {
        {"fills the empty artist", Id3v1("Base", ""), Id3v1("Over", "Artist"), "Base", "Artist"},
        {"new record", QByteArray(), Id3v1("#Source#New"), "New", ""},
        {"short base record counts as absent", MakeChunk(QByteArray("TAG") + QByteArray(20, 'x'), "id31"),
         Id3v1("Over"), "Over", ""},
    };
    for (const auto& c : cases) {
        TId3v1Tag tag;
        ASSERT_TRUE(Id3v1TagFromBytes(FindId3v1Chunk(MergeChunkLists(c.base, c.overlay)), tag)) << c.name;
        EXPECT_EQ(ReadId3v1Text(tag.title, 30), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(ReadId3v1Text(tag.artist, 30), QString::fromUtf8(c.artist)) << c.name;
    }
    // An empty overlay record changes nothing, even against a base without one.
    EXPECT_EQ(MergeChunkLists(Bext("b"), Id3v1("", "", 255)), Bext("b"));
    // Year and genre are not merged.
    TId3v1Tag over;
    Id3v1TagFromBytes(FindChunk(Id3v1("", "A", 8), "id31"), over);
    std::memcpy(over.year, "1999", 4);
    TId3v1Tag merged;
    Id3v1TagFromBytes(FindId3v1Chunk(MergeChunkLists(Id3v1("T"), MakeChunk(Id3v1TagBytes(over), "id31"))), merged);
    EXPECT_EQ(merged.genre, kId3v1NoGenre);
    EXPECT_EQ(merged.year[0], 0);
}

TEST(MergeChunkListsTest, Id3v2Tags)
{
    using namespace Id3Bytes;
    const QByteArray base = TextTag({{"TALB", "Album"}, {"TIT2", "Title"}});
    const struct
    {
        const char* name;
        QByteArray overlay;
        QMultiMap<QByteArray, QString> values;
    } cases[] = {
        {"suffix", TextTag({{"TALB", "#Source# (Deluxe)"}}), {{"TALB", "Album (Deluxe)"}, {"TIT2", "Title"}}},
        {"remove", TextTag({{"TALB", "#Remove#"}}), {{"TIT2", "Title"}}},
        {"fill", TextTag({{"TPE1", "Artist"}}), {{"TALB", "Album"}, {"TIT2", "Title"}, {"TPE1", "Artist"}}},
        {"described frames match by description",
         Tag(3, Frame("TXXX", Described("MOOD", "calm"))),
         {{"TALB", "Album"}, {"TIT2", "Title"}, {"TXXX", "calm"}}},
    };
    for (const auto& c : cases) {
        QByteArray merged = base;
        EXPECT_TRUE(MergeId3Tags(merged, c.overlay)) << c.name;
        EXPECT_EQ(Values(merged), c.values) << c.name;
    }

    for (const QByteArray& nothing : {QByteArray(), TextTag({{"TALB", "Other"}}), TextTag({{"TALB", ""}})}) {
        QByteArray unchanged = base;
        EXPECT_FALSE(MergeId3Tags(unchanged, nothing));
        EXPECT_EQ(unchanged, base); // byte for byte
    }

    // Pictures: the base's stay alone; a base without any takes the overlay's.
    const QByteArray one = MakeId3PictureBody("image/png", 3, {}, "one");
    const QByteArray two = MakeId3PictureBody("image/png", 3, {}, "two");
    QByteArray withPicture = Tag(3, Frame("APIC", one) + Frame("TIT2", Text("T")));
    EXPECT_TRUE(MergeId3Tags(withPicture, Tag(3, Frame("APIC", two) + Frame("TPE1", Text("A")))));
    EXPECT_EQ(Values(withPicture).values("APIC"), QStringList{QStringLiteral("one")});
    QByteArray withoutPicture = TextTag({{"TIT2", "T"}});
    EXPECT_TRUE(MergeId3Tags(withoutPicture, Tag(3, Frame("APIC", one) + Frame("APIC", two))));
    EXPECT_EQ(ExtractId3Frames(withoutPicture).values("APIC").size(), 2);

    // Lyrics match by description; new ones are added.
    QByteArray lyrics = Tag(3, Frame("USLT", Comment("verse", "")));
    EXPECT_TRUE(MergeId3Tags(lyrics, Tag(3, Frame("USLT", Comment("verse", "la la")) + Frame("USLT", Comment("chorus", "oh")))));
    EXPECT_EQ(Values(lyrics).values("USLT").size(), 2);

    // The merged tag in a list replaces an ID3v2 chunk of any spelling.
    const QByteArray list = MakeChunk("b", "bext") + MakeChunk(base, "ID32");
    const QByteArray mergedList = MergeChunkLists(list, MakeChunk(TextTag({{"TPE1", "A"}}), "id3 "));
    EXPECT_TRUE(FindChunk(mergedList, "ID32").isEmpty());
    EXPECT_EQ(Values(FindChunk(mergedList, "id3 ")).value("TPE1"), u"A");
}

} // namespace
