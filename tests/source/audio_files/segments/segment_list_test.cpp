#include "source/audio_files/segments/audio_segment_list.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/segments/channel_segment_reader.h"
#include "source/audio_files/segments/segment_list_iterator.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "tests/source/audio_files/wave_test_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TList = TAudioSegmentList::Ptr;

constexpr int kChannels = 2;

// A stereo 16-bit source whose samples are WaveTest::Sample16 (frame, channel).
std::shared_ptr<TAudioFile> MemorySource(int64_t frames)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * kChannels * 2));
    const QByteArray data = WaveTest::Pcm16Data(frames, kChannels);
    std::memcpy(memory->bytes.data(), data.constData(), size_t(data.size()));
    const TSamplePattern pattern(kFormatInt16, kChannels, 44100);
    return std::make_shared<TAudioFile>(memory, pattern);
}

std::shared_ptr<TAudioFile> DiskSource(const QString& path, int64_t frames, int64_t dataOffset)
{
    const QByteArray data = QByteArray(qsizetype(dataOffset), 'h') + WaveTest::Pcm16Data(frames, kChannels);
    EXPECT_TRUE(WaveTest::WriteFile(path, data));
    const TSamplePattern pattern(kFormatInt16, kChannels, 44100);
    auto file = std::make_shared<TAudioFile>(&pattern);
    file->dataOffset = dataOffset;
    file->setFrameCount(frames);
    file->openDiskFile(-1, path,
                       TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareRead | EOpenFlag::ThreadSafe
                                     | EOpenFlag::ReadAhead),
                       true);
    return file;
}

TList SourceList(const std::shared_ptr<TAudioFile>& source, int32_t channel)
{
    TList list = TAudioSegmentList::create();
    list->insertSegment(new TAudioFileSegment(source, source->frameCount(), channel), 0);
    return list;
}

// Source frame per list frame, -1 for silence: what the list should read.
using TModel = std::vector<int64_t>;

TModel Slice(const TModel& model, int64_t first, int64_t last)
{
    if (first >= int64_t(model.size()) || last < first)
        return {};
    last = std::min<int64_t>(last, int64_t(model.size()) - 1);
    return TModel(model.begin() + first, model.begin() + last + 1);
}

void ModelRemove(TModel& model, int64_t first, int64_t last)
{
    if (first >= int64_t(model.size()) || last < first)
        return;
    last = std::min<int64_t>(last, int64_t(model.size()) - 1);
    model.erase(model.begin() + first, model.begin() + last + 1);
}

void ModelInsert(TModel& model, int64_t position, const TModel& piece)
{
    if (position > int64_t(model.size()))
        model.resize(size_t(position), -1);
    model.insert(model.begin() + position, piece.begin(), piece.end());
}

void ModelSilence(TModel& model, int64_t first, int64_t last)
{
    const bool had = !model.empty();
    ModelRemove(model, first, last);
    if (had)
        ModelInsert(model, first, TModel(size_t(last - first + 1), -1));
}

void ModelOverwrite(TModel& model, int64_t position, const TModel& piece)
{
    if (position > int64_t(model.size()))
        model.resize(size_t(position), -1);
    ModelRemove(model, position, position + int64_t(piece.size()) - 1);
    ModelInsert(model, position, piece);
}

// Reads the whole list through the streaming reader in blocks.
std::vector<float> ReadAll(const TList& list, int32_t block, const TFileReadSpec& spec)
{
    TChannelSegmentReader reader(0x1, spec);
    std::vector<float> samples(size_t(list->length()));
    std::vector<float> buffer(static_cast<size_t>(block));
    float* buffers[] = {buffer.data()};
    for (int64_t position = 0; position < list->length(); position += block) {
        const int32_t count = int32_t(std::min<int64_t>(block, list->length() - position));
        EXPECT_EQ(reader.read(TChannelLists{list}, buffers, 0, position, count, true, TChannelReadOptions(), 0, 0,
                              false),
                  count);
        std::copy_n(buffer.begin(), count, samples.begin() + position);
    }
    return samples;
}

void ExpectReads(const TList& list, const TModel& model, int32_t channel, int32_t block, const TFileReadSpec& spec,
                 const char* what)
{
    ASSERT_EQ(list->length(), int64_t(model.size())) << what;
    const std::vector<float> samples = ReadAll(list, block, spec);
    for (size_t i = 0; i < model.size(); ++i) {
        const float expected = model[i] < 0 ? 0.0f : float(WaveTest::Sample16(model[i], channel)) / 32768.0f;
        ASSERT_EQ(samples[i], expected) << what << ": frame " << i << " source " << model[i];
    }
}

// Positions consecutive from 0, no mergeable neighbours, the count true.
void ExpectInvariants(const TAudioSegmentList& list, const char* what)
{
    int64_t position = 0;
    int32_t count = 0;
    for (const AAudioFileSegment* s = list.first(); s; s = s->next) {
        EXPECT_EQ(s->position, position) << what;
        EXPECT_GT(s->length, 0) << what;
        if (s->next) {
            const bool mergeable =
                s->next->source == s->source && (!s->source || s->offset + s->length == s->next->offset)
                && s->canMerge(*s->next);
            EXPECT_FALSE(mergeable) << what << " at " << s->position;
        }
        position += s->length;
        ++count;
    }
    EXPECT_EQ(count, list.count()) << what;
    EXPECT_EQ(position, list.length()) << what;
}

struct TEditCase
{
    const char* name;
    std::function<void(TAudioSegmentList&)> edit;
    std::function<void(TModel&)> model;
};

const TEditCase kEdits[] = {
    {"remove a range inside", [](TAudioSegmentList& l) { l.removeRange(1000, 2999); },
     [](TModel& m) { ModelRemove(m, 1000, 2999); }},
    {"remove every other block",
     [](TAudioSegmentList& l) {
         for (int64_t p = 0; p < l.length(); p += 500)
             l.removeRange(p, p + 499);
     },
     [](TModel& m) {
         for (int64_t p = 0; p < int64_t(m.size()); p += 500)
             ModelRemove(m, p, p + 499);
     }},
    {"insert silence", [](TAudioSegmentList& l) { l.insertSilence(777, 333); },
     [](TModel& m) { ModelInsert(m, 777, TModel(333, -1)); }},
    {"silence a range", [](TAudioSegmentList& l) { l.silenceRange(5000, 6100); },
     [](TModel& m) { ModelSilence(m, 5000, 6100); }},
    {"paste a copy back into itself", [](TAudioSegmentList& l) { l.insertList(123, l.copyRange(7000, 9999)); },
     [](TModel& m) { ModelInsert(m, 123, Slice(m, 7000, 9999)); }},
    {"cut and paste elsewhere",
     [](TAudioSegmentList& l) {
         TList cut = l.cutRange(100, 4099);
         l.insertList(8000, cut);
     },
     [](TModel& m) {
         const TModel cut = Slice(m, 100, 4099);
         ModelRemove(m, 100, 4099);
         ModelInsert(m, 8000, cut);
     }},
    {"overwrite inside", [](TAudioSegmentList& l) { l.overwriteList(2000, l.copyRange(15000, 15999)); },
     [](TModel& m) { ModelOverwrite(m, 2000, Slice(m, 15000, 15999)); }},
    {"overwrite across the end", [](TAudioSegmentList& l) { l.overwriteList(19500, l.copyRange(0, 1999)); },
     [](TModel& m) { ModelOverwrite(m, 19500, Slice(m, 0, 1999)); }},
    {"move a range", [](TAudioSegmentList& l) { l.moveRange(3000, 3999, 10000); },
     [](TModel& m) {
         const TModel piece = Slice(m, 3000, 3999);
         ModelSilence(m, 3000, 3999);
         ModelOverwrite(m, 10000, piece);
     }},
    {"insert beyond the end pads with silence", [](TAudioSegmentList& l) { l.insertList(25000, l.copyRange(0, 99)); },
     [](TModel& m) { ModelInsert(m, 25000, Slice(m, 0, 99)); }},
    {"remove a range that ends beyond the list", [](TAudioSegmentList& l) { l.removeRange(19000, 30000); },
     [](TModel& m) { ModelRemove(m, 19000, 30000); }},
    {"silence everything keeps the length", [](TAudioSegmentList& l) { l.silenceRange(0, l.length() - 1); },
     [](TModel& m) { ModelSilence(m, 0, int64_t(m.size()) - 1); }},
};

class SegmentEditTest : public ::testing::TestWithParam<bool>
{
protected:
    std::shared_ptr<TAudioFile> source(int64_t frames)
    {
        if (!GetParam())
            return MemorySource(frames);
        return DiskSource(m_folder.filePath(QStringLiteral("source.raw")), frames, 44);
    }

    QTemporaryDir m_folder;
};

// Every edit leaves exactly the frames it should, read back through the
// buffers, on a memory source and on a disk source with small buffers.
TEST_P(SegmentEditTest, EditsKeepEveryOtherFrame)
{
    constexpr int64_t kFrames = 20000;
    const std::shared_ptr<TAudioFile> file = source(kFrames);
    const TFileReadSpec smallBuffers(21, kSequentialReadOptions);
    for (const TEditCase& c : kEdits) {
        TList list = SourceList(file, 1);
        TModel model(kFrames);
        for (int64_t i = 0; i < kFrames; ++i)
            model[size_t(i)] = i;
        c.edit(*list);
        c.model(model);
        ExpectInvariants(*list, c.name);
        ExpectReads(list, model, 1, 1000, smallBuffers, c.name);
        ExpectReads(list, model, 1, 4096, TFileReadSpec(), c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, SegmentEditTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Disk" : "Memory"; });

TEST(SegmentListTest, InsertingInsideASegmentSplitsIt)
{
    const auto file = MemorySource(100);
    TList list = SourceList(file, 0);
    const intptr_t id = list->first()->id;
    list->insertSilence(40, 10);
    ASSERT_EQ(list->count(), 3);
    const AAudioFileSegment* head = list->first();
    const AAudioFileSegment* silence = head->next;
    const AAudioFileSegment* tail = silence->next;
    EXPECT_EQ(head->id, id);
    EXPECT_EQ(head->length, 40);
    EXPECT_FALSE(silence->source);
    EXPECT_EQ(silence->position, 40);
    EXPECT_NE(tail->id, id);
    EXPECT_EQ(tail->offset, 40);
    EXPECT_EQ(tail->position, 50);
    EXPECT_EQ(tail->length, 60);
}

TEST(SegmentListTest, ASegmentThatContinuesItsNeighbourMergesIntoIt)
{
    const auto file = MemorySource(100);
    TList list = TAudioSegmentList::create();
    list->insertSegment(new TAudioFileSegment(file, 40, 0), 0);
    auto* next = new TAudioFileSegment(file, 20, 0);
    next->offset = 40;
    list->insertSegment(next, 40);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->length(), 60);
    // Another channel of the same source does not merge.
    auto* other = new TAudioFileSegment(file, 20, 1);
    other->offset = 60;
    list->insertSegment(other, 60);
    EXPECT_EQ(list->count(), 2);
}

TEST(SegmentListTest, RemovingAndReinsertingTheMiddleRestoresOneSegment)
{
    const auto file = MemorySource(300);
    TList list = SourceList(file, 0);
    TList middle = list->cutRange(100, 149);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->first()->offset + list->first()->length, 100);
    EXPECT_EQ(list->last()->offset, 150);
    list->insertList(100, middle);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->length(), 300);
    EXPECT_TRUE(*list == *SourceList(file, 0));
}

TEST(SegmentListTest, CopyRangeEdges)
{
    const auto file = MemorySource(100);
    TList list = SourceList(file, 0);
    EXPECT_FALSE(list->copyRange(10, 8));
    EXPECT_FALSE(list->copyRange(50, 49)); // an empty range
    TList beyond = list->copyRange(100, 200);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->count(), 0);
    EXPECT_EQ(beyond->referenceCount(), 1);
    TList part = list->copyRange(90, 200);
    EXPECT_EQ(part->length(), 10);
    EXPECT_EQ(part->first()->offset, 90);
    EXPECT_EQ(part->first()->position, 0);
}

TEST(SegmentListTest, SharedListsAreCopiedBeforeTheyChange)
{
    TList empty = TAudioSegmentList::emptySegmentList();
    TList writer = empty;
    EXPECT_TRUE(TAudioSegmentList::detach(writer));
    EXPECT_NE(writer.get(), empty.get());
    writer->appendSilence(10);
    EXPECT_EQ(TAudioSegmentList::emptySegmentList()->length(), 0);
    // The only holder changes its list in place.
    EXPECT_FALSE(TAudioSegmentList::detach(writer));
    const auto file = MemorySource(10);
    TList shared = SourceList(file, 0);
    TList other = shared;
    const intptr_t id = shared->first()->id;
    EXPECT_TRUE(TAudioSegmentList::detach(shared));
    EXPECT_EQ(shared->first()->id, id); // copies keep their ids
    EXPECT_TRUE(*shared == *other);
}

TEST(SegmentListTest, CloneIdModes)
{
    const auto file = MemorySource(10);
    TAudioFileSegment segment(file, 10, 1);
    segment.auxiliary[2].value = 7;
    const std::unique_ptr<AAudioFileSegment> keep(segment.clone(ESegmentIdMode::Keep));
    const std::unique_ptr<AAudioFileSegment> fresh(segment.clone(ESegmentIdMode::New));
    const std::unique_ptr<AAudioFileSegment> zero(segment.clone(ESegmentIdMode::Zero));
    EXPECT_EQ(keep->id, segment.id);
    EXPECT_NE(fresh->id, segment.id);
    EXPECT_NE(fresh->id, 0);
    EXPECT_EQ(zero->id, 0);
    EXPECT_EQ(keep->sourceChannel(), 1);
    EXPECT_EQ(keep->auxiliary[2].value, 7);
    EXPECT_TRUE(*keep == segment);
    keep->setLengthKeepEnd(4);
    EXPECT_EQ(keep->offset, 6);
    EXPECT_EQ(keep->auxiliary[2].value, 0); // a changed range forgets the records
}

TEST(SegmentListTest, EqualisingLengths)
{
    TChannelLists same{TAudioSegmentList::create(), TAudioSegmentList::create()};
    for (auto& list : same)
        list->appendSilence(50);
    EXPECT_FALSE(EqualiseLengths(same, true));
    EXPECT_EQ(same[0]->count(), 1); // the trailing silence stayed

    const auto file = MemorySource(100);
    TChannelLists lists{SourceList(file, 0), TAudioSegmentList::create()};
    lists[1]->insertSegment(new TAudioFileSegment(file, 60, 1), 0);
    EXPECT_FALSE(AllSameLength(lists));
    EXPECT_EQ(LongestList(lists).get(), lists[0].get());
    EXPECT_TRUE(EqualiseLengths(lists, false));
    EXPECT_EQ(lists[1]->length(), 100);
    EXPECT_FALSE(lists[1]->last()->source);
    EXPECT_EQ(lists[1]->last()->length, 40);
    EXPECT_FALSE(ChannelList(lists, 2));
    EXPECT_EQ(ChannelList(lists, 1).get(), lists[1].get());
}

TEST(SegmentListTest, EditPointsAgainstTheBaseFile)
{
    const auto base = MemorySource(200);
    const auto foreign = MemorySource(500);
    const auto foreignPiece = [&](int64_t frames) {
        TList piece = TAudioSegmentList::create();
        piece->insertSegment(new TAudioFileSegment(foreign, frames, 0), 0);
        return piece;
    };
    const struct
    {
        const char* name;
        std::function<void(TAudioSegmentList&)> edit;
        QList<TEditPoint> points;
    } cases[] = {
        {"untouched", [](TAudioSegmentList&) {}, {}},
        {"cut out", [](TAudioSegmentList& l) { l.removeRange(100, 149); }, {{100, TEditPoint::BaseCut}}},
        {"foreign inserted", [&](TAudioSegmentList& l) { l.insertList(100, foreignPiece(50)); },
         {{100, TEditPoint::ForeignBegins}, {150, TEditPoint::BaseResumes}}},
        {"foreign appended", [&](TAudioSegmentList& l) { l.insertList(200, foreignPiece(50)); },
         {{200, TEditPoint::ForeignBegins}, {250, TEditPoint::BaseResumes}}},
        {"front cut", [](TAudioSegmentList& l) { l.removeRange(0, 9); }, {{0, TEditPoint::BaseResumes}}},
        {"end cut", [](TAudioSegmentList& l) { l.removeRange(190, 199); }, {{190, TEditPoint::ForeignBegins}}},
    };
    for (const auto& c : cases) {
        TList list = SourceList(base, 0);
        c.edit(*list);
        EXPECT_EQ(list->editPoints(base.get()), c.points) << c.name;
    }
    EXPECT_TRUE(TAudioSegmentList::create()->editPoints(base.get()).isEmpty());
}

TEST(SegmentListTest, SourcesOfAList)
{
    const auto shorter = MemorySource(100);
    const auto longer = MemorySource(300);
    TList list = SourceList(shorter, 0);
    list->insertList(50, SourceList(longer, 0));
    EXPECT_TRUE(list->usesSource(longer.get()));
    EXPECT_FALSE(list->usesSource(nullptr));
    QString path = QStringLiteral("unchanged");
    EXPECT_EQ(list->longestSourcePath(path), 300);
    EXPECT_TRUE(path.isEmpty()); // memory files have no path
    QString untouched = QStringLiteral("unchanged");
    TList silence = TAudioSegmentList::create();
    silence->appendSilence(10);
    EXPECT_EQ(silence->longestSourcePath(untouched), 0);
    EXPECT_EQ(untouched, QStringLiteral("unchanged"));
}

class SegmentIteratorTest : public ::testing::Test
{
protected:
    std::shared_ptr<TAudioFile> m_file = MemorySource(1000);
};

TEST_F(SegmentIteratorTest, RangesAreClampedAndWrittenBack)
{
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    TRange range{-5, -1};
    TAudioSegmentListReadIterator it(TFileReadSpec(), &buffers, 0, SourceList(m_file, 0), range);
    EXPECT_EQ(range, (TRange{0, 999}));
    EXPECT_TRUE(it.positioned);
    EXPECT_TRUE(it.seek(500));
    EXPECT_EQ(it.currentFrame(), 500);
    EXPECT_FALSE(it.seek(1000));
    EXPECT_TRUE(it.seek(10));
    TRange empty{3, 7};
    TAudioSegmentListReadIterator none(TFileReadSpec(), &buffers, 0, TAudioSegmentList::create(), empty);
    EXPECT_EQ(empty, (TRange{0, -1}));
    EXPECT_FALSE(none.positioned);
    float sample = 1.0f;
    float* out[] = {&sample};
    EXPECT_EQ(none.readFloat(out, 0, 1, false), 0);
}

TEST_F(SegmentIteratorTest, PrivateCopiesAreNotChangedByTheDocument)
{
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    TList list = SourceList(m_file, 0);
    TRange range{0, -1};
    TAudioSegmentListIterator it(&buffers, 0, list.get(), range, TFileReadSpec());
    EXPECT_TRUE(it.valid);
    list->removeRange(0, 499);
    std::vector<float> samples(1000);
    float* out[] = {samples.data()};
    EXPECT_EQ(it.readFloat(out, 0, 1000, false), 1000);
    EXPECT_EQ(samples[999], float(WaveTest::Sample16(999, 0)) / 32768.0f);
    TRange again{0, -1};
    TAudioSegmentListIterator invalid(&buffers, 0, nullptr, again, TFileReadSpec());
    EXPECT_FALSE(invalid.valid);
}

class ChannelReaderTest : public ::testing::Test
{
protected:
    static float sample(int64_t frame, int channel) { return float(WaveTest::Sample16(frame, channel)) / 32768.0f; }

    std::vector<std::vector<float>> read(int64_t position, int32_t count, uint64_t muted, int32_t mode, bool invert)
    {
        std::vector<std::vector<float>> out(2, std::vector<float>(size_t(count) + 5, 9.0f));
        float* buffers[] = {out[0].data(), out[1].data()};
        TChannelSegmentReader reader(0x3, TFileReadSpec());
        EXPECT_EQ(reader.read(m_lists, buffers, 5, position, count, false, TChannelReadOptions(), muted, mode,
                              invert),
                  count);
        return out;
    }

    std::shared_ptr<TAudioFile> m_file = MemorySource(1000);
    TChannelLists m_lists{SourceList(m_file, 0), SourceList(m_file, 1)};
};

TEST_F(ChannelReaderTest, FramesBeforeTheStartAreSilence)
{
    const auto out = read(-10, 100, 0, 0, false);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[0][size_t(5 + i)], 0.0f) << i;
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(out[1][size_t(15 + i)], sample(i, 1)) << i;
    EXPECT_EQ(out[0][4], 9.0f); // nothing before the column
}

TEST_F(ChannelReaderTest, FramesBeyondTheEndAreSilence)
{
    const auto out = read(990, 20, 0, 0, false);
    EXPECT_EQ(out[0][5 + 9], sample(999, 0));
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(out[0][size_t(5 + i)], 0.0f) << i;
}

TEST_F(ChannelReaderTest, MutedChannelsAndTwoChannelModes)
{
    const int64_t at = 300;
    const struct
    {
        uint64_t muted;
        int32_t mode;
        bool invert;
        std::function<float(float, float)> first;
        std::function<float(float, float)> second;
    } cases[] = {
        {0x2, kTwoChannelNone, false, [](float a, float) { return a; }, [](float, float) { return 0.0f; }},
        {0x2, kTwoChannelSumDifference, false, [](float a, float b) { return a + b; },
         [](float a, float b) { return a - b; }},
        {0, kTwoChannelMid, false, [](float a, float b) { return (a + b) * 0.5f; },
         [](float a, float b) { return (a + b) * 0.5f; }},
        {0, kTwoChannelSide, false, [](float a, float b) { return (a - b) * 0.5f; },
         [](float a, float b) { return (a - b) * 0.5f; }},
        {0, kTwoChannelMidSideHalf, false, [](float a, float b) { return (a + b) * 0.5f; },
         [](float a, float b) { return (a - b) * 0.5f; }},
        {0, kTwoChannelNone, true, [](float a, float) { return -a; }, [](float, float b) { return -b; }},
    };
    for (const auto& c : cases) {
        const auto out = read(at, 50, c.muted, c.mode, c.invert);
        for (int i = 0; i < 50; ++i) {
            const float a = sample(at + i, 0);
            const float b = sample(at + i, 1);
            ASSERT_EQ(out[0][size_t(5 + i)], c.first(a, b)) << c.mode << " " << i;
            ASSERT_EQ(out[1][size_t(5 + i)], c.second(a, b)) << c.mode << " " << i;
        }
    }
}

TEST_F(ChannelReaderTest, GenerationAdvancesUnlessTheOptionsKeepIt)
{
    TChannelSegmentReader reader(0x1, TFileReadSpec());
    std::vector<float> out(10);
    float* buffers[] = {out.data()};
    reader.read(m_lists, buffers, 0, 0, 10, false, TChannelReadOptions(), 0, 0, false);
    EXPECT_EQ(reader.bufferSet().generation, 0);
    TChannelReadOptions keep;
    keep.bytes[4] = TChannelReadOptions::kKeepGeneration;
    reader.read(m_lists, buffers, 0, 0, 10, false, keep, 0, 0, false);
    EXPECT_EQ(reader.bufferSet().generation, 0);
}

} // namespace
