#include "source/markers/editable_markers.h"

#include "tests/source/audio_objects/test_audio_object.h"

#include <gtest/gtest.h>

namespace {

class ScopedMarkerOnDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMarkerSequence& markers = m_object.writableMarkers();
        for (int i = 0; i < 4; ++i)
            markers.insertMarker(new TMarker(QStringLiteral("m%1").arg(i), {}, 100 * (i + 1), kMarkerGeneric, 0, 0));
        m_before = m_object.rawMarkers(); // a history entry holding the list
    }

    TTestAudioObject m_object;
    TRetainPtr<TMarkerSequence> m_before;
};

TEST_F(ScopedMarkerOnDocument, OnlyReadingLeavesTheListShared)
{
    {
        TScopedEditableMarker marker(m_object, 2);
        EXPECT_EQ(marker.name(), QStringLiteral("m2"));
    }
    EXPECT_EQ(m_object.rawMarkers().get(), m_before.get());
}

TEST_F(ScopedMarkerOnDocument, ARenameReplacesThatMarkerOnly)
{
    const TMarkerId id = m_before->at(1).id();
    {
        TScopedEditableMarker marker(m_object, 1);
        marker.setName(QStringLiteral("renamed"));
    }
    const TRetainPtr<TMarkerSequence> after = m_object.rawMarkers();
    ASSERT_NE(after.get(), m_before.get());
    EXPECT_EQ(after->at(1).id(), id);
    EXPECT_EQ(after->at(1).name(), QStringLiteral("renamed"));
    EXPECT_EQ(m_before->at(1).name(), QStringLiteral("m1"));
    for (const qsizetype i : {0, 2, 3})
        EXPECT_EQ(&after->at(i), &m_before->at(i)) << i;
}

TEST_F(ScopedMarkerOnDocument, AMoveKeepsTheListSorted)
{
    {
        TScopedEditableMarker marker(m_object, 0);
        marker.setPosition(350);
    }
    const TRetainPtr<TMarkerSequence> after = m_object.rawMarkers();
    QList<int64_t> positions;
    for (const TRetainPtr<TMarker>& m : after->markers())
        positions.append(m->position());
    EXPECT_EQ(positions, (QList<int64_t>{200, 300, 350, 400}));
}

TEST_F(ScopedMarkerOnDocument, RemovingTypesTouchesTheDocumentOnlyWhenOneMatches)
{
    {
        TEditableMarkers view(m_object);
        view.removeMarkersOfTypes(0x1800);
    }
    EXPECT_EQ(m_object.rawMarkers().get(), m_before.get());

    TMarkerSequence& markers = m_object.writableMarkers();
    TRetainPtr<TMarker> locked = markers.insertMarker(new TMarker({}, {}, 50, kMarkerRegionStart, kMarkerLocked, 0));
    markers.insertMarker(new TMarker({}, {}, 60, kMarkerRegionEnd, 0, 0));
    TEditableMarkers view(m_object);
    view.removeMarkersOfTypes(0x1800);
    EXPECT_EQ(m_object.rawMarkers()->count(), 4);
    EXPECT_FALSE(m_object.rawMarkers()->findById(locked->id()));
}

} // namespace
