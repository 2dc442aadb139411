#include "audio_types/envelope/envelope_registry_diff.h"

#include "audio_types/envelope/envelope_change_sink.h"
#include "audio_types/envelope/envelope_registry.h"
#include "tests/audio_types/envelope/envelope_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace EnvelopeTest;

namespace {

// Keeps what is reported as a document's change list does.
class TChangeList final : public IEnvelopeChangeSink
{
public:
    void addRecord(int32_t code, int64_t objectId) override { m_records.emplace(code, objectId); }
    void setLastId(int32_t code, int64_t objectId) override { m_lastIds[code] = objectId; }
    void storeEnvelopeChanges(int32_t code, int64_t ownerId, TEnvelopeChangeIds ids) override
    {
        m_envelopeChanges.insert_or_assign({code, ownerId}, std::move(ids));
    }

    const std::set<std::pair<int32_t, int64_t>>& records() const { return m_records; }
    const std::map<int32_t, int64_t>& lastIds() const { return m_lastIds; }
    const std::map<std::pair<int32_t, int64_t>, TEnvelopeChangeIds>& envelopeChanges() const { return m_envelopeChanges; }

private:
    std::set<std::pair<int32_t, int64_t>> m_records;
    std::map<int32_t, int64_t> m_lastIds;
    std::map<std::pair<int32_t, int64_t>, TEnvelopeChangeIds> m_envelopeChanges;
};

constexpr int32_t kClipCode = 36;
constexpr uint64_t kOwner = 777;

TEnvelopeRegistry TwoEnvelopes()
{
    TEnvelopeRegistry r;
    r.appendCopy(Flat(kPan, {{0, 1}, {10, 1}}));
    r.appendCopy(Flat(kWetDry, {{0, 1}, {10, 1}}));
    return r;
}

std::vector<uint64_t> EnvelopeIds(const TFlexVector<uint64_t>& ids)
{
    return std::vector<uint64_t>(ids.begin(), ids.end());
}

TEST(EnvelopeRegistryDiff, CopiesReportNothing)
{
    const TEnvelopeRegistry a = TwoEnvelopes();
    const TEnvelopeRegistry b = a;
    EXPECT_TRUE(diff(a, b).isEmpty());
    TChangeList changes;
    reportChanges(a, kClipCode, b, changes, kOwner);
    reportChanges(a, kClipCode, a, changes, kOwner);
    EXPECT_TRUE(changes.envelopeChanges().empty());
    EXPECT_TRUE(changes.records().empty());

    const TEnvelopeRegistry empty1;
    const TEnvelopeRegistry empty2;
    EXPECT_TRUE(diff(empty1, empty2).isEmpty());

    // Same envelopes in a private list: the pointers match, nothing changed.
    TEnvelopeRegistry c = a;
    c.envelopes.detach();
    EXPECT_TRUE(diff(a, c).isEmpty());
}

TEST(EnvelopeRegistryDiff, EditedEnvelopeIsModified)
{
    const TEnvelopeRegistry before = TwoEnvelopes();
    TEnvelopeRegistry after = before;
    const uint64_t uid = before.at(1)->uid;
    after.findForEdit(uid)->points[0].level = 0.5f;
    const TEnvelopeRegistryDiff d = diff(before, after);
    ASSERT_EQ(d.modified.size(), 1);
    EXPECT_EQ(d.modified[0].first, before.at(1));
    EXPECT_EQ(d.modified[0].second, after.at(1));
    EXPECT_TRUE(d.removed.isEmpty());
    EXPECT_TRUE(d.added.isEmpty());

    TChangeList changes;
    reportChanges(before, kClipCode, after, changes, kOwner);
    ASSERT_EQ(changes.envelopeChanges().count({kClipCode, int64_t(kOwner)}), 1u);
    const TEnvelopeChangeIds& ids = changes.envelopeChanges().at({kClipCode, int64_t(kOwner)});
    EXPECT_EQ(EnvelopeIds(ids.modifiedIds), std::vector<uint64_t>{uid});
    EXPECT_TRUE(ids.removedIds.isEmpty());
    EXPECT_TRUE(ids.addedIds.isEmpty());
    EXPECT_FALSE(ids.flag);
    EXPECT_EQ(changes.records(), (std::set<std::pair<int32_t, int64_t>>{{1, int64_t(uid)}, {12, int64_t(uid)}}));
    EXPECT_EQ(changes.lastIds().at(1), int64_t(uid));

    // Flags and the active switch have records of their own.
    TEnvelopeRegistry later = after;
    TEnvelope* e = later.findForEdit(uid);
    e->flags = TEnvelope::kEnvelopeLocked;
    e->active = false;
    TChangeList more;
    reportChanges(after, kClipCode, later, more, kOwner);
    EXPECT_EQ(more.records(), (std::set<std::pair<int32_t, int64_t>>{{1, int64_t(uid)}, {13, int64_t(uid)}, {14, int64_t(uid)}}));

    // The old versions are copies: writing them leaves the old registry alone.
    QList<TRetainPtr<TEnvelope>> copies = oldVersions(d);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0]->uid, uid);
    EXPECT_NE(copies[0].get(), before.at(1));
    copies[0]->points[0].level = 0.1f;
    EXPECT_EQ(before.at(1)->points[0].level, 1.0f);
}

TEST(EnvelopeRegistryDiff, RemovedAndAdded)
{
    const TEnvelopeRegistry before = TwoEnvelopes();
    TEnvelopeRegistry after = before;
    const uint64_t removedId = before.at(0)->uid;
    after.removeAt(0);
    const TEnvelope* added = after.appendDefault();
    const TEnvelopeRegistryDiff d = diff(before, after);
    EXPECT_TRUE(d.modified.isEmpty());
    ASSERT_EQ(d.removed.size(), 1);
    EXPECT_EQ(d.removed[0]->uid, removedId);
    ASSERT_EQ(d.added.size(), 1);
    EXPECT_EQ(d.added[0], added);
    TChangeList changes;
    reportChanges(before, kClipCode, after, changes, kOwner);
    EXPECT_TRUE(changes.records().empty()) << "no record 1";
    EXPECT_EQ(oldVersions(d).size(), 1);

    // From nothing to two envelopes: both added, ascending ids.
    const TEnvelopeRegistry empty;
    TEnvelopeRegistry two;
    TEnvelope high = Flat(kPan, {{0, 1}, {10, 1}});
    TEnvelope low = Flat(kPan, {{0, 1}, {10, 1}});
    high.uid = 900;
    low.uid = 100;
    two.appendCopy(high);
    two.appendCopy(low);
    const TEnvelopeRegistryDiff fresh = diff(empty, two);
    ASSERT_EQ(fresh.added.size(), 2);
    EXPECT_EQ(fresh.added[0]->uid, 100u);
    EXPECT_EQ(fresh.added[1]->uid, 900u);
    const TEnvelopeRegistryDiff gone = diff(two, empty);
    EXPECT_EQ(gone.removed.size(), 2);
}

} // namespace
