#include "source/markers/marker.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QMetaType>

#include <gtest/gtest.h>

namespace {

TEST(MarkerTypeTable, NamesPartnersKindsAndMasks)
{
    const struct
    {
        int32_t type;
        const char* name;
        int32_t partner;
        int32_t rangeKind;
        uint32_t family;
        bool start;
        bool end;
        bool title;
        bool inDefaultMask;
    } cases[] = {
        {0, "Generic", -1, -1, 0x1, false, false, false, true},
        {1, "Temporary", -1, -1, 0x2, false, false, false, false},
        {2, "Title Start", 3, 2, 0x1c, true, false, true, false},
        {3, "Title End", 2, 2, 0x1c, false, true, true, false},
        {4, "Title Splice", -1, 2, 0x1c, true, false, true, false},
        {5, "Title Index", -1, -1, 0x20, false, false, true, false},
        {6, "Loop Start", 7, 1, 0xc0, true, false, false, true},
        {7, "Loop End", 6, 1, 0xc0, false, true, false, true},
        {8, "Exclusion Start", 9, 3, 0x300, true, false, false, false},
        {9, "Exclusion End", 8, 3, 0x300, false, true, false, false},
        {10, "Playback Start", -1, -1, 0x400, false, false, false, false},
        {11, "Region Start", 12, 0, 0x1800, true, false, false, true},
        {12, "Region End", 11, 0, 0x1800, false, true, false, true},
        {13, "Error Start", 14, 4, 0x6000, true, false, false, false},
        {14, "Error End", 13, 4, 0x6000, false, true, false, false},
        {15, "Correction Start", 16, 5, 0x18000, true, false, false, false},
        {16, "Correction End", 15, 5, 0x18000, false, true, false, false},
        {17, "", -1, -1, 0, false, false, false, false},
        {-1, "", -1, -1, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkerTypeName(c.type), QLatin1String(c.name)) << c.type;
        EXPECT_EQ(PartnerMarkerType(c.type), c.partner) << c.type;
        EXPECT_EQ(MarkerRangeKind(c.type), c.rangeKind) << c.type;
        uint32_t family = 0x80000000;
        AddMarkerTypeFamily(family, c.type);
        EXPECT_EQ(family, 0x80000000 | c.family) << c.type; // ORed into what was there
        EXPECT_EQ((kStartMarkerTypes & MarkerTypeBit(c.type)) != 0, c.start) << c.type;
        EXPECT_EQ((kEndMarkerTypes & MarkerTypeBit(c.type)) != 0, c.end) << c.type;
        EXPECT_EQ((kTitleMarkerTypes & MarkerTypeBit(c.type)) != 0, c.title) << c.type;
        EXPECT_EQ((DefaultMarkerTypeMask() & MarkerTypeBit(c.type)) != 0, c.inDefaultMask) << c.type;
        if (c.end) {
            EXPECT_EQ(c.partner, c.type - 1) << "an end type is its start type plus one";
        }
    }
}

TEST(MarkerTypeTable, WhichTypesCanShareAPosition)
{
    const struct
    {
        int32_t existing;
        int32_t added;
        bool coexist;
    } cases[] = {
        {kMarkerTitleStart, kMarkerTitleSplice, false}, // both title types
        {kMarkerTitleIndex, kMarkerTitleEnd, false},
        {kMarkerGeneric, kMarkerRegionStart, true},
        {kMarkerRegionStart, kMarkerRegionEnd, false}, // the partner
        {kMarkerRegionEnd, kMarkerRegionStart, false},
        {kMarkerGeneric, kMarkerGeneric, false}, // the same type
        {kMarkerLoopEnd, kMarkerRegionStart, true},
        {kMarkerTitleEnd, kMarkerLoopStart, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkerTypesCanCoexist(c.existing, c.added), c.coexist) << c.existing << " " << c.added;
}

TEST(MarkerIdentity, NodeAndCopies)
{
    TRetainPtr<TMarker> marker(new TMarker(QStringLiteral("a"), {}, 30, kMarkerGeneric, 0, 0));
    EXPECT_EQ(marker->typeName(), "class TMarker");
    EXPECT_EQ(marker->objectId(), marker->id());
    EXPECT_EQ(marker->nodeKind(), ATreeNode::kItemNode);
    EXPECT_EQ(marker->children().size(), 0);
    ASSERT_EQ(marker->referencedNodeIds().size(), 1);
    EXPECT_EQ(marker->referencedNodeIds()[0], 0);

    // The empty marker of moved-out entries: one block for the process, never freed.
    EXPECT_EQ(TMarker::empty(), TMarker::empty());
    EXPECT_NE(TMarker::empty()->id(), 0);
    EXPECT_EQ(&TMarker::empty()->data(), TMarkerData::defaultBlock());

    const TRetainPtr<TMarker> plain = CloneMarker(*marker);
    EXPECT_EQ(plain->id(), marker->id());
    EXPECT_EQ(&plain->data(), &marker->data());
    const TRetainPtr<TMarker> fresh = CloneMarkerWithNewId(*marker);
    EXPECT_NE(fresh->id(), marker->id());

    // A shared node is copied before a change; a private one stays.
    TRetainPtr<TMarker> holder = marker;
    DetachMarker(holder);
    EXPECT_NE(holder.get(), marker.get());
    EXPECT_EQ(holder->id(), marker->id());
    TMarker* const own = holder.get();
    DetachMarker(holder);
    EXPECT_EQ(holder.get(), own);

    const TMarker later({}, {}, 31, kMarkerGeneric, 0, 0);
    const TMarker end({}, {}, 30, kMarkerRegionEnd, 0, 0);
    EXPECT_EQ(marker->compare(later), -1);
    EXPECT_EQ(later.compare(*marker), 1);
    EXPECT_GT(marker->compare(end), 0); // the greater type comes first at one position
    EXPECT_EQ(marker->compare(*marker), 0);

    EXPECT_EQ(QMetaType::fromName("TMarkerId").id(), RegisterMarkerIdMetaType());
}

// A clip ending at frame 999: first 500, last 999, source offset 200.
constexpr TClipPosition kClip{42, 500, 999, 200};

TEST(MarkerClipBinding, PositionsFollowTheirClip)
{
    const struct
    {
        const char* name;
        EMarkerBinding mode;
        int64_t rel;
        TClipPosition clip;
        int64_t position;
        const char* prefix;
    } cases[] = {
        {"end-bound", EMarkerBinding::ClipEnd, -10, kClip, 990, "]\u2006"},
        {"end-bound, clip moved", EMarkerBinding::ClipEnd, -10, {42, 1500, 1999, 200}, 1990, "]\u2006"},
        {"start-bound before zero", EMarkerBinding::ClipStart, -500, {42, 100, 999, 0}, 0, "["},
        {"start-bound", EMarkerBinding::ClipStart, 20, kClip, 520, "["},
        {"source-bound", EMarkerBinding::Source, 250, kClip, 550, "~"},
    };
    for (const auto& c : cases) {
        TMarker marker(QStringLiteral("m"), {}, 0, kMarkerGeneric, 0, 0);
        marker.bindToClip(c.clip, c.mode, false);
        marker.setRelativeOffset(c.rel);
        EXPECT_EQ(marker.bindingMode(), c.mode) << c.name;
        EXPECT_EQ(marker.positionIn(&c.clip), c.position) << c.name;
        marker.refreshPosition(&c.clip);
        EXPECT_EQ(marker.position(), c.position) << c.name;
        EXPECT_EQ(marker.displayPrefix(), QString::fromUtf8(c.prefix)) << c.name;
        EXPECT_EQ(marker.displayName(), QString::fromUtf8(c.prefix) + QStringLiteral("m")) << c.name;
        EXPECT_EQ(marker.referencedNodeIds()[0], 42) << c.name;
    }

    // Both mode bits: the end wins.
    TMarker both({}, {}, 0, kMarkerGeneric, kMarkerBoundToClipEnd | kMarkerBoundToSource, 0);
    EXPECT_EQ(both.bindingMode(), EMarkerBinding::ClipEnd);
    EXPECT_EQ(both.displayPrefix(), QString()); // not bound to a clip
}

TEST(MarkerClipBinding, AutomaticModeAndTheInverseRule)
{
    const struct
    {
        int64_t position;
        EMarkerBinding mode;
        int64_t rel;
    } cases[] = {
        {400, EMarkerBinding::ClipStart, -100}, // the clip starts after it
        {500, EMarkerBinding::ClipStart, 0},
        {700, EMarkerBinding::Source, 400}, // inside: the source frame
        {1000, EMarkerBinding::ClipEnd, 0}, // one after the clip's last frame
        {1200, EMarkerBinding::ClipEnd, 200},
    };
    for (const auto& c : cases) {
        TMarker marker({}, {}, c.position, kMarkerGeneric, 0, 0);
        marker.bindToClip(kClip, EMarkerBinding::Automatic, true);
        EXPECT_EQ(marker.bindingMode(), c.mode) << c.position;
        EXPECT_EQ(marker.relativeOffset(), c.rel) << c.position;
        EXPECT_EQ(marker.positionIn(&kClip), c.position) << c.position;
    }

    struct TLookup final : IClipLookup
    {
        const TClipPosition* findClip(int64_t id) const override { return id == kClip.id ? &kClip : nullptr; }
    } lookup;
    TMarker marker({}, {}, 600, kMarkerGeneric, 0, 0);
    marker.bindToClip(kClip, EMarkerBinding::ClipStart, false);
    marker.setRelativeFromPosition(lookup, 650);
    EXPECT_EQ(marker.relativeOffset(), 150);

    // Clip-bound: the stored position stays until the marker is unbound.
    marker.setPosition(777);
    EXPECT_EQ(marker.position(), 777);
    EXPECT_EQ(marker.data().position, 600);
    marker.attachToClip(&kClip); // from the stored position
    EXPECT_EQ(marker.relativeOffset(), 100);
    EXPECT_EQ(marker.position(), 600);
    marker.setPosition(777);
    marker.unbindKeepingPosition();
    EXPECT_EQ(marker.clipId(), 0);
    EXPECT_EQ(marker.relativeOffset(), 0);
    EXPECT_EQ(marker.data().position, 777);
    EXPECT_EQ(marker.resolvedPosition(nullptr), 777);

    TMarker unknown({}, {}, 5, kMarkerGeneric, 0, 0);
    unknown.bindToClip({7, 0, 10, 0}, EMarkerBinding::ClipStart, false);
    unknown.setRelativeOffset(3);
    unknown.setRelativeFromPosition(lookup, 100); // clip 7 is not in the montage
    EXPECT_EQ(unknown.relativeOffset(), 3);
}

QByteArray WrittenMarker(const TMarker& marker)
{
    TArchiveSerializer writer(0, "Test");
    marker.writeTo(writer, "mk");
    return writer.data();
}

TEST(MarkerRecord, RoundTripKeepsEveryStoredField)
{
    TMarker marker(QStringLiteral("Name \u00e9"), QStringLiteral("Comment"), 1234, kMarkerRegionStart, kMarkerLocked, 9);
    marker.setLeftLinkId(11);
    marker.setRightLinkId(22);
    marker.setTid(33);
    marker.setChannelMask(0x5);
    marker.bindToClip(kClip, EMarkerBinding::Source, false);
    marker.setRelativeOffset(77); // never stored
    marker.setTimelinePosition(1300);

    const QByteArray bytes = WrittenMarker(marker);
    EXPECT_EQ(marker.data().position, 1234); // writing does not change the marker

    TArchiveDeserializer reader(0, bytes, true, true);
    TMarker read;
    ASSERT_TRUE(read.readFrom(reader, "mk"));
    EXPECT_EQ(read.position(), 1300); // the timeline position was written
    EXPECT_EQ(read.data().position, 1300);
    EXPECT_EQ(read.name(), marker.name());
    EXPECT_EQ(read.comment(), u"Comment");
    EXPECT_EQ(read.type(), kMarkerRegionStart);
    EXPECT_EQ(read.flags(), marker.flags());
    EXPECT_EQ(read.extra(), 9);
    EXPECT_EQ(read.id(), marker.id());
    EXPECT_EQ(read.leftLinkId(), 11);
    EXPECT_EQ(read.rightLinkId(), 22);
    EXPECT_EQ(read.tid(), 33);
    EXPECT_EQ(read.clipId(), 42);
    EXPECT_EQ(read.channelMask(), 0x5u);
    EXPECT_EQ(read.relativeOffset(), 0);

    TMarker absent;
    EXPECT_FALSE(absent.readFrom(reader, "none"));
    EXPECT_EQ(absent.id(), 0); // unchanged
}

TEST(MarkerRecord, OlderTagsAndMissingValues)
{
    TArchiveSerializer writer(0, "Test");
    {
        TArchiveWriteSection section(writer, "old");
        writer.writeInt64(88, "pos");
        writer.writeCString("Legacy", "nam");
        writer.writeInt(0, "ty");
    }
    {
        TArchiveWriteSection section(writer, "both");
        writer.writeString(QStringLiteral("New"), "na9");
        writer.writeCString("Old", "nam");
        writer.writeBytes(QByteArrayLiteral("c\xc3\xa9"), "com");
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, true, true);

    TMarker old;
    ASSERT_TRUE(old.readFrom(reader, "old"));
    EXPECT_EQ(old.position(), 88);
    EXPECT_EQ(old.name(), u"Legacy");
    EXPECT_EQ(old.type(), kMarkerGeneric);
    EXPECT_NE(old.id(), 0); // a record without uid gets a fresh one
    EXPECT_EQ(old.clipId(), 0);
    EXPECT_EQ(old.leftLinkId(), 0);
    EXPECT_EQ(old.rightLinkId(), 0);

    TMarker both;
    ASSERT_TRUE(both.readFrom(reader, "both"));
    EXPECT_EQ(both.name(), u"New");
    EXPECT_EQ(both.comment(), QString::fromUtf8("c\xc3\xa9"));
}

TEST(MarkerRecord, OldClipIndexesAndForeignTypes)
{
    TArchiveSerializer writer(0, "Test");
    {
        TArchiveWriteSection section(writer, "indexed");
        writer.writeInt64(10, "pos");
        writer.writeInt(kMarkerLoopStart, "ty");
        writer.writeInt(3, "cid");
    }
    {
        TArchiveWriteSection section(writer, "both");
        writer.writeInt64(42, "Cid");
        writer.writeInt(5, "cid");
        writer.writeInt(-4, "ty");
    }
    {
        TArchiveWriteSection section(writer, "foreign");
        writer.writeInt(99, "ty");
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, true, true);

    TMarkerClipIndexes indexes;
    TMarker indexed;
    ASSERT_TRUE(indexed.readFrom(reader, "indexed", &indexes));
    EXPECT_EQ(indexed.clipId(), 0);
    EXPECT_EQ(indexed.type(), kMarkerLoopStart);
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes.value(indexed.id(), 0), 3); // under the fresh uid

    TMarker both;
    ASSERT_TRUE(both.readFrom(reader, "both", &indexes));
    EXPECT_EQ(both.clipId(), 42);
    EXPECT_EQ(both.type(), kMarkerGeneric);
    EXPECT_EQ(indexes.size(), 1u); // a clip id wins over an index

    TMarker foreign;
    ASSERT_TRUE(foreign.readFrom(reader, "foreign"));
    EXPECT_EQ(foreign.type(), kMarkerGeneric);
}

} // namespace
