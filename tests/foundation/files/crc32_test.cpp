#include "foundation/files/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Bit by bit, straight from the definition, to check the fast form.
uint32_t ReferenceCrc(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

TEST(Crc32, KnownValues)
{
    const struct
    {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crc32(c.text.data(), int64_t(c.text.size())), c.crc) << c.text;
}

TEST(Crc32, EveryLengthAndAlignmentMatchesTheDefinition)
{
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(200);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 0; n + offset <= 80; ++n)
            ASSERT_EQ(Crc32(bytes.data() + offset, int64_t(n)), ReferenceCrc(bytes.data() + offset, n))
                << "offset " << offset << " length " << n;
}

TEST(Crc32, PiecesGiveTheCrcOfTheWhole)
{
    std::vector<unsigned char> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const uint32_t whole = Crc32(bytes.data(), int64_t(bytes.size()));
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        uint32_t state = Crc32Begin();
        Crc32Update(&state, bytes.data(), int64_t(cut));
        Crc32Update(&state, bytes.data() + cut, int64_t(bytes.size() - cut));
        ASSERT_EQ(Crc32End(state), whole) << "cut at " << cut;
    }
}

TEST(Crc32, NullOrNegativeSizeChangesNothing)
{
    uint32_t state = Crc32Begin();
    Crc32Update(&state, nullptr, 10);
    Crc32Update(&state, "abc", -1);
    EXPECT_EQ(state, Crc32Begin());
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
}

} // namespace
