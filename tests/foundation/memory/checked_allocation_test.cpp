#include "foundation/memory/checked_allocation.h"

#include "foundation/system/exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void LimitAddressSpace()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t used = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (rlim_t(256) << 20), used + (rlim_t(256) << 20)};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(CheckedAllocationTest, MallocAndReallocPaths)
{
    EXPECT_EQ(CheckedMalloc(0), nullptr);
    EXPECT_EQ(CheckedRealloc(nullptr, 0), nullptr);

    auto* block = static_cast<char*>(CheckedRealloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(CheckedRealloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    EXPECT_EQ(CheckedRealloc(block, 0), nullptr); // freed
}

TEST(CheckedAllocationTest, FailureRaisesOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reserves the address space and aborts on failure";
#endif
    // In a child whose address space is capped just above what it uses, so
    // that a 3.75 GiB request must fail.
    EXPECT_EXIT(
        {
            LimitAddressSpace();
            try {
                void* p = CheckedMalloc(0xF0000000u);
                (void)p;
                std::_Exit(2);
            } catch (const TException& exception) {
                std::_Exit(exception.message == "Out of memory" && exception.code == 0 ? 0 : 1);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CheckedAllocationTest, PageValues)
{
    const uint32_t page = MemoryPageSize();
    EXPECT_GE(page, 4096u);
    EXPECT_EQ(page & (page - 1), 0u);
    EXPECT_EQ(AllocationGranularity() % page, 0u);
}

} // namespace
