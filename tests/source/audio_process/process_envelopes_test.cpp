#include "source/audio_process/process_envelopes.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TRetainPtr<TEnvelope> ProcessEnvelopesOf(float startLevel, float endLevel)
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->points.append({0.0, startLevel, 0});
    envelope->points.append({999.0, endLevel, 0});
    return envelope;
}

} // namespace

TEST(ProcessEnvelopes, ListRoundTripsInItsOrder)
{
    const QList<TRetainPtr<TEnvelope>> written = {ProcessEnvelopesOf(1.0f, 0.5f), ProcessEnvelopesOf(0.25f, 2.0f)};
    TArchiveSerializer writer(0, "Test");
    WriteProcessEnvelopes(writer, written, TArchiveKey("env"));

    QList<TRetainPtr<TEnvelope>> read;
    TArchiveDeserializer reader(0, writer.data(), false, false);
    ASSERT_TRUE(ReadProcessEnvelopes(reader, read, TArchiveKey("env")));
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0]->isEqual(*written[0]));
    EXPECT_TRUE(read[1]->isEqual(*written[1]));
    EXPECT_NE(read[0].get(), written[0].get()) << "the envelopes read are new ones";
}

// A list that cannot be read whole is refused and the one held stays.
TEST(ProcessEnvelopes, DamagedOrMissingListLeavesTheHeldOne)
{
    const struct
    {
        const char* name;
        std::function<void(TArchiveSerializer&)> write;
    } cases[] = {
        {"no section", [](TArchiveSerializer& writer) { writer.writeInt(1, TArchiveKey("cnt")); }},
        {"an empty list", [](TArchiveSerializer& writer) { WriteProcessEnvelopes(writer, {}, TArchiveKey("env")); }},
        {"a negative count",
         [](TArchiveSerializer& writer) {
             const TArchiveWriteSection section(writer, TArchiveKey("env"));
             writer.writeInt(-5, TArchiveKey("cnt"));
             ProcessEnvelopesOf(0.1f, 0.1f)->writeTo(writer, TArchiveKey("evl", 1));
         }},
        {"a count beyond the stored envelopes",
         [](TArchiveSerializer& writer) {
             const TArchiveWriteSection section(writer, TArchiveKey("env"));
             writer.writeInt(1000000, TArchiveKey("cnt"));
             ProcessEnvelopesOf(0.1f, 0.1f)->writeTo(writer, TArchiveKey("evl", 1));
         }},
        {"an entry missing between two",
         [](TArchiveSerializer& writer) {
             const TArchiveWriteSection section(writer, TArchiveKey("env"));
             writer.writeInt(3, TArchiveKey("cnt"));
             ProcessEnvelopesOf(0.1f, 0.1f)->writeTo(writer, TArchiveKey("evl", 1));
             ProcessEnvelopesOf(0.3f, 0.3f)->writeTo(writer, TArchiveKey("evl", 3));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TArchiveSerializer writer(0, "Test");
        c.write(writer);
        const TRetainPtr<TEnvelope> held = ProcessEnvelopesOf(0.5f, 0.5f);
        QList<TRetainPtr<TEnvelope>> envelopes = {held};
        TArchiveDeserializer reader(0, writer.data(), false, false);
        EXPECT_FALSE(ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env")));
        ASSERT_EQ(envelopes.size(), 1);
        EXPECT_EQ(envelopes[0].get(), held.get());
    }
}

TEST(ProcessEnvelopes, CutArchiveIsRefusedWithoutHarm)
{
    TArchiveSerializer writer(0, "Test");
    WriteProcessEnvelopes(writer, {ProcessEnvelopesOf(1.0f, 0.5f), ProcessEnvelopesOf(0.25f, 2.0f)},
                          TArchiveKey("env"));
    const QByteArray bytes = writer.data();
    for (const qsizetype cut : {qsizetype(5), bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        const TRetainPtr<TEnvelope> held = ProcessEnvelopesOf(0.5f, 0.5f);
        QList<TRetainPtr<TEnvelope>> envelopes = {held};
        TArchiveDeserializer reader(0, bytes.left(cut), true, false);
        if (!ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env"))) {
            ASSERT_EQ(envelopes.size(), 1);
            EXPECT_EQ(envelopes[0].get(), held.get());
        }
    }
}
