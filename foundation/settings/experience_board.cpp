#include "foundation/settings/experience_board.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <cstring>

namespace {

constexpr const char* kKeyTag = "K";
constexpr const char* kValueTag = "S";

const TExperiencePair* FindPair(const char* key)
{
    if (!key || !*key)
        return nullptr;
    const QByteArray wanted = QByteArray::fromRawData(key, qsizetype(std::strlen(key)));
    for (const TExperiencePair& pair : ExperienceBoard()) {
        if (pair.key == wanted)
            return &pair;
    }
    return nullptr;
}

// Before the group, so that the board outlives it.
TExperienceBoard board;

TAutoSetting_experience_board experienceBoardGroup;

} // namespace

TExperienceBoard& ExperienceBoard()
{
    return board;
}

TExperienceValue<int> ExperienceValueInt(const char* key)
{
    const TExperiencePair* pair = FindPair(key);
    if (!pair)
        return {};
    return {pair->value.toInt(nullptr, 10), true};
}

TExperienceValue<double> ExperienceValueDouble(const char* key)
{
    const TExperiencePair* pair = FindPair(key);
    if (!pair)
        return {};
    return {pair->value.toDouble(), true};
}

TAutoSetting_experience_board::TAutoSetting_experience_board()
    : TAutoSetting(100, "experience_board", 7)
{
}

void TAutoSetting_experience_board::read(TArchiveDeserializer& reader)
{
    // A second load must not leave the first one's pairs in front.
    board.clear();
    for (qint32 n = 0; reader.hasKey(TArchiveKey(kKeyTag, n)); ++n) {
        TExperiencePair pair;
        pair.key = reader.readCString(QByteArray(), TArchiveKey(kKeyTag, n)).trimmed();
        pair.value = reader.readString(QString(), TArchiveKey(kValueTag, n)).trimmed();
        board.append(pair);
    }
}

void TAutoSetting_experience_board::write(TArchiveSerializer& writer)
{
    qint32 n = 0;
    for (const TExperiencePair& pair : board) {
        writer.writeCString(pair.key, TArchiveKey(kKeyTag, n));
        writer.writeString(pair.value, TArchiveKey(kValueTag, n));
        ++n;
    }
}
