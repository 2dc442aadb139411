#include "lib.qtx/source/application/preferred_answers.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <algorithm>
#include <vector>

namespace {

struct TAnswerEntry
{
    QByteArray key;
    TStoredAnswer answer;
};

// Kept sorted by key.
std::vector<TAnswerEntry>& Entries()
{
    static std::vector<TAnswerEntry> entries;
    return entries;
}

std::vector<TAnswerEntry>::iterator FindEntry(const QByteArray& key)
{
    auto& entries = Entries();
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const TAnswerEntry& entry, const QByteArray& k) { return entry.key < k; });
}

void ReadAnswers(TArchiveDeserializer& reader);
void WriteAnswers(TArchiveSerializer& writer);

// More entries than any program asks about: the rest of a damaged file.
constexpr qint32 kMaxAnswers = 65536;

TAutoSetting& AnswersGroup()
{
    static TAutoSetting group(102, "DialogUtil", &ReadAnswers, &WriteAnswers, "UserPreferredAnswers",
                              QStringLiteral("Preferences/UserPreferredAnswers.dat"), "Preferred answers",
                              TAutoSetting::LoadAtStart | TAutoSetting::SaveAtExit | TAutoSetting::BinaryFile);
    return group;
}

// The group registers while static objects are built, like every group.
[[maybe_unused]] TAutoSetting& gAnswersGroup = AnswersGroup();

void MarkChanged()
{
    AnswersGroup().modified = true;
}

// Section "upa": "cnt", then per entry i "key" i, "opt" i (whether a value
// is held) and "val" i. A damaged count stops at the first missing key.
void ReadAnswers(TArchiveDeserializer& reader)
{
    const TArchiveReadSection section(reader, "upa");
    if (!section.exists())
        return;
    const qint32 count = std::clamp(reader.readInt(0, "cnt"), qint32(0), kMaxAnswers);
    std::vector<TAnswerEntry> read;
    for (qint32 i = 0; i < count; ++i) {
        TAnswerEntry entry;
        entry.key = reader.readCString(QByteArray(), TArchiveKey("key", i));
        if (entry.key.isEmpty())
            break;
        if (reader.readBool(false, TArchiveKey("opt", i)))
            entry.answer.value = reader.readInt(0, TArchiveKey("val", i));
        entry.answer.scope = 0;
        read.push_back(std::move(entry));
    }
    // Session answers given before the file was read stay.
    for (TAnswerEntry& entry : read) {
        auto it = FindEntry(entry.key);
        if (it == Entries().end() || it->key != entry.key)
            Entries().insert(it, std::move(entry));
    }
}

void WriteAnswers(TArchiveSerializer& writer)
{
    const TArchiveWriteSection section(writer, "upa");
    qint32 count = 0;
    for (const TAnswerEntry& entry : Entries())
        count += entry.answer.scope == 0 ? 1 : 0;
    writer.writeInt(count, "cnt");
    qint32 i = 0;
    for (const TAnswerEntry& entry : Entries()) {
        if (entry.answer.scope != 0)
            continue;
        writer.writeCString(entry.key, TArchiveKey("key", i));
        writer.writeBool(entry.answer.value.has_value(), TArchiveKey("opt", i));
        if (entry.answer.value)
            writer.writeInt(*entry.answer.value, TArchiveKey("val", i));
        ++i;
    }
}

} // namespace

TAutoSetting& PreferredAnswersGroup()
{
    return AnswersGroup();
}

std::optional<TStoredAnswer> LookupPreferredAnswer(const QByteArray& key)
{
    const auto it = FindEntry(key);
    if (it == Entries().end() || it->key != key)
        return std::nullopt;
    return it->answer;
}

void StorePreferredAnswer(const QByteArray& key, int value, int scope)
{
    const auto it = FindEntry(key);
    if (it != Entries().end() && it->key == key) {
        if (it->answer.value == value && it->answer.scope == scope)
            return;
        it->answer = TStoredAnswer{value, scope};
    } else {
        Entries().insert(it, TAnswerEntry{key, TStoredAnswer{value, scope}});
    }
    MarkChanged();
}

void ForgetPreferredAnswer(const QByteArray& key)
{
    const auto it = FindEntry(key);
    if (it == Entries().end() || it->key != key)
        return;
    Entries().erase(it);
    MarkChanged();
}
