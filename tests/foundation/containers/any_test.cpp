#include "foundation/containers/any.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A value of a chosen size that counts its live instances, so that a lost
// or doubled destruction shows.
template <std::size_t Size, bool NothrowMove = true>
struct TCounted
{
    static inline int alive = 0;

    explicit TCounted(int v)
        : value(v)
    {
        ++alive;
    }
    TCounted(const TCounted& other)
        : value(other.value)
    {
        ++alive;
    }
    TCounted(TCounted&& other) noexcept(NothrowMove)
        : value(other.value)
    {
        other.value = -1;
        ++alive;
    }
    TCounted& operator=(const TCounted&) = default;
    TCounted& operator=(TCounted&&) = default;
    ~TCounted() { --alive; }

    int value;
    char padding[Size > sizeof(int) ? Size - sizeof(int) : 1] = {};
};

struct alignas(32) TOverAligned
{
    static inline int alive = 0;
    explicit TOverAligned(int v)
        : value(v)
    {
        ++alive;
    }
    TOverAligned(const TOverAligned& other)
        : value(other.value)
    {
        ++alive;
    }
    ~TOverAligned() { --alive; }
    int value;
};

template <typename T>
class AnyValueTest : public ::testing::Test
{
protected:
    void SetUp() override { T::alive = 0; }
    void TearDown() override { EXPECT_EQ(T::alive, 0) << "a value was leaked or destroyed twice"; }
};

// Inline, at the inline limit, just past it, far past it, over-aligned and
// with a throwing move (both kept on the heap).
using ValueTypes = ::testing::Types<TCounted<4>, TCounted<24>, TCounted<25>, TCounted<200>, TOverAligned,
                                    TCounted<8, false>>;
TYPED_TEST_SUITE(AnyValueTest, ValueTypes);

TYPED_TEST(AnyValueTest, StoresAndReadsBack)
{
    TAny any(TypeParam(7));
    ASSERT_TRUE(any.holds<TypeParam>());
    EXPECT_EQ(any.get<TypeParam>()->value, 7);
    EXPECT_EQ(any.type(), typeid(TypeParam));
    EXPECT_EQ(any.get<int>(), nullptr);
    EXPECT_EQ(TypeParam::alive, 1);
}

TYPED_TEST(AnyValueTest, CopyIsIndependent)
{
    TAny a(TypeParam(1));
    TAny b(a);
    ASSERT_TRUE(b.holds<TypeParam>());
    b.get<TypeParam>()->value = 2;
    EXPECT_EQ(a.get<TypeParam>()->value, 1);
    EXPECT_EQ(TypeParam::alive, 2);

    TAny c(std::string("other"));
    c = a;
    EXPECT_EQ(c.get<TypeParam>()->value, 1);
    EXPECT_EQ(TypeParam::alive, 3);
    c = c; // self-assignment keeps the value
    EXPECT_EQ(c.get<TypeParam>()->value, 1);
}

TYPED_TEST(AnyValueTest, MoveEmptiesTheSource)
{
    TAny a(TypeParam(3));
    TAny b(std::move(a));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b.get<TypeParam>()->value, 3);
    EXPECT_EQ(TypeParam::alive, 1);

    TAny c(42);
    c = std::move(b);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(c.get<TypeParam>()->value, 3);
    EXPECT_EQ(TypeParam::alive, 1);
}

TYPED_TEST(AnyValueTest, SwapSameAndOtherTypes)
{
    TAny a(TypeParam(1));
    TAny b(TypeParam(2));
    a.swap(b);
    EXPECT_EQ(a.get<TypeParam>()->value, 2);
    EXPECT_EQ(b.get<TypeParam>()->value, 1);

    TAny text(QString("x"));
    a.swap(text);
    EXPECT_EQ(*a.get<QString>(), "x");
    EXPECT_EQ(text.get<TypeParam>()->value, 2);

    TAny empty;
    swap(text, empty);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(empty.get<TypeParam>()->value, 2);
    a.swap(a);
    EXPECT_EQ(*a.get<QString>(), "x");
    EXPECT_EQ(TypeParam::alive, 2);
}

TYPED_TEST(AnyValueTest, ResetAndEmplaceDestroyOnce)
{
    TAny a(TypeParam(5));
    a.reset();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(TypeParam::alive, 0);
    a.reset();
    a.template emplace<TypeParam>(6);
    a.template emplace<TypeParam>(7);
    EXPECT_EQ(a.get<TypeParam>()->value, 7);
    EXPECT_EQ(TypeParam::alive, 1);
}

TEST(AnyTest, InlineLimitFollowsSizeAlignmentAndMove)
{
    EXPECT_TRUE(TAny::isInline<int>());
    EXPECT_TRUE(TAny::isInline<TCounted<24>>());
    EXPECT_FALSE(TAny::isInline<TCounted<25>>());
    EXPECT_FALSE(TAny::isInline<TOverAligned>());
    EXPECT_FALSE((TAny::isInline<TCounted<8, false>>()));
    EXPECT_TRUE(TAny::isInline<QString>());
}

TEST(AnyTest, EmptyHolder)
{
    TAny empty;
    EXPECT_FALSE(empty.hasValue());
    EXPECT_EQ(empty.type(), typeid(void));
    EXPECT_EQ(empty.get<int>(), nullptr);
    TAny copy(empty);
    EXPECT_TRUE(copy.isEmpty());
    TAny moved(std::move(empty));
    EXPECT_TRUE(moved.isEmpty());
}

TEST(AnyTest, SharedOwnershipSurvivesCopiesAndMoves)
{
    auto shared = std::make_shared<int>(9);
    {
        TAny a(shared);
        TAny b(a);
        TAny c(std::move(a));
        EXPECT_EQ(shared.use_count(), 3);
        EXPECT_EQ(**c.get<std::shared_ptr<int>>(), 9);
    }
    EXPECT_EQ(shared.use_count(), 1);
}

// A throwing copy leaves the assigned holder as it was.
struct TThrowsOnCopy
{
    TThrowsOnCopy() = default;
    TThrowsOnCopy(const TThrowsOnCopy&) { throw 1; }
    TThrowsOnCopy(TThrowsOnCopy&&) noexcept = default;
};

TEST(AnyTest, ThrowingCopyLeavesTargetUnchanged)
{
    TAny source(std::in_place_type<TThrowsOnCopy>);
    TAny target(std::string("kept"));
    EXPECT_ANY_THROW(target = source);
    ASSERT_TRUE(target.holds<std::string>());
    EXPECT_EQ(*target.get<std::string>(), "kept");
}

} // namespace
