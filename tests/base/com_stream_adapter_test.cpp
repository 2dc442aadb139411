#include "base/com_stream_adapter.h"

#include "tests/support/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Halvorn;

namespace {

class ComStreamAdapterTest : public ::testing::Test
{
protected:
    void make(bool sizeable)
    {
        stream = new MemoryStream("0123456789", sizeable);
        adapter = new ComStreamAdapter(stream);
    }
    void TearDown() override
    {
        if (adapter) {
            EXPECT_EQ(adapter->Release(), 0u);
        }
        EXPECT_EQ(stream->references(), 1) << "the adapter gave its reference back";
        stream->release();
    }

    MemoryStream* stream = nullptr;
    ComStreamAdapter* adapter = nullptr;
};

} // namespace

TEST_F(ComStreamAdapterTest, HoldsTheStreamAndCountsItself)
{
    make(false);
    EXPECT_EQ(stream->references(), 2);
    EXPECT_EQ(adapter->AddRef(), 2u);
    EXPECT_EQ(adapter->Release(), 1u);

    struct Case
    {
        FUID iid;
        bool answered;
    };
    const Case cases[] = {
        {Com::IUnknown::iid, true},
        {Com::ISequentialStream::iid, true},
        {Com::IStream::iid, true},
        {IBStream::iid, false},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        const Com::HRESULT result = adapter->QueryInterface(c.iid.toTUID(), &object);
        if (c.answered) {
            EXPECT_EQ(result, Com::kOk);
            EXPECT_EQ(object, static_cast<Com::IStream*>(adapter));
            EXPECT_EQ(adapter->Release(), 1u);
        } else {
            EXPECT_EQ(result, Com::kNoInterface);
            EXPECT_EQ(object, nullptr);
        }
    }
    EXPECT_EQ(adapter->QueryInterface(Com::IStream::iid.toTUID(), nullptr), Com::kPointer);
}

TEST_F(ComStreamAdapterTest, ReadWriteAndSeekForward)
{
    make(false);
    char buffer[4] = {};
    Com::ULONG read = 99;
    EXPECT_EQ(adapter->Read(buffer, 4, &read), Com::kOk);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    EXPECT_EQ(adapter->Read(buffer, 2, nullptr), Com::kOk) << "no out pointer: nothing reported";
    EXPECT_EQ(stream->position, 6);

    uint64 position = 0;
    EXPECT_EQ(adapter->Seek(-3, 2, &position), Com::kOk);
    EXPECT_EQ(position, 7u);
    Com::ULONG written = 0;
    EXPECT_EQ(adapter->Write("abcde", 5, &written), Com::kOk);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(stream->bytes, "0123456abcde");
    EXPECT_EQ(adapter->Seek(1, 0, nullptr), Com::kOk);
    EXPECT_EQ(stream->position, 1);
}

TEST_F(ComStreamAdapterTest, FailuresAreErrorsWithNothingDone)
{
    make(false);
    stream->failReads = true;
    stream->writeResult = E_FAIL;
    stream->failSeeks = true;
    char buffer[4];
    Com::ULONG read = 77;
    EXPECT_EQ(adapter->Read(buffer, 4, &read), Com::kStgReadFault);
    EXPECT_EQ(read, 0u);
    Com::ULONG written = 77;
    EXPECT_EQ(adapter->Write("x", 1, &written), Com::kStgWriteFault);
    EXPECT_EQ(written, 0u);
    uint64 position = 55;
    EXPECT_EQ(adapter->Seek(0, 0, &position), Com::kStgSeekError);
    EXPECT_EQ(position, 55u);
    for (Com::HRESULT result : {Com::kStgReadFault, Com::kStgWriteFault, Com::kStgSeekError})
        EXPECT_LT(result, 0) << "a failure, not a success code";
}

TEST_F(ComStreamAdapterTest, StatWithoutSizeableStreamUsesTheEnd)
{
    make(false);
    stream->position = 3;
    Com::StatStg statistics;
    std::memset(&statistics, 0xEE, sizeof statistics);
    EXPECT_EQ(adapter->Stat(&statistics, 0), Com::kOk);
    EXPECT_EQ(statistics.type, Com::kStgTypeStream);
    EXPECT_EQ(statistics.size, 10u);
    EXPECT_EQ(statistics.name, nullptr);
    EXPECT_EQ(statistics.mode, 0u);
    EXPECT_EQ(stream->position, 3) << "the position is restored";
    EXPECT_EQ(adapter->Stat(nullptr, 0), Com::kOk);

    stream->failTell = true;
    EXPECT_EQ(adapter->Stat(&statistics, 0), Com::kOk);
    EXPECT_EQ(statistics.size, 0u);
}

TEST_F(ComStreamAdapterTest, SizeableStreamGivesAndTakesItsSize)
{
    make(true);
    stream->bytes = "abc";
    Com::StatStg statistics;
    EXPECT_EQ(adapter->Stat(&statistics, 0), Com::kOk);
    EXPECT_EQ(statistics.size, 3u);
    EXPECT_EQ(adapter->SetSize(6), Com::kOk);
    EXPECT_EQ(stream->bytes.size(), 6u);
    EXPECT_EQ(adapter->SetSize(uint64(1) << 40), Com::kFail) << "a refused size is a failure";
    EXPECT_EQ(stream->bytes.size(), 6u);
}

TEST_F(ComStreamAdapterTest, FixedAnswers)
{
    make(false);
    EXPECT_EQ(adapter->SetSize(4), Com::kNotImplemented);
    EXPECT_EQ(adapter->CopyTo(nullptr, 1, nullptr, nullptr), Com::kNotImplemented);
    Com::IStream* clone = adapter;
    EXPECT_EQ(adapter->Clone(&clone), Com::kStgInsufficientMemory);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(adapter->Commit(0), Com::kOk);
    EXPECT_EQ(adapter->Revert(), Com::kOk);
    EXPECT_EQ(adapter->LockRegion(0, 1, 0), Com::kOk);
    EXPECT_EQ(adapter->UnlockRegion(0, 1, 0), Com::kOk);
}
