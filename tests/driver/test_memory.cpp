// The process keeps the work memory an evaluation frees, instead of giving
// it back to the kernel and faulting it in again at the next evaluation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "driver/memory.hpp"

namespace oilgem {
namespace {

TEST(WorkMemory, FreedBlocksStayWithTheProcess) {
#if defined(OILGEM_SANITIZED) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizers' allocator (or a C library other than glibc) keeps memory its own way";
#else
    ASSERT_TRUE(keep_freed_work_memory());
    // A block the size of the larger evaluation tables, several times over:
    // by default glibc serves it by mapping pages and unmaps them on free.
    constexpr std::size_t kBlock = 4u << 20;
    const std::size_t mapped_before = mallinfo2().hblkhd;
    void* p = std::malloc(kBlock);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, kBlock);
    EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "the block was mapped, not taken from the heap";
    std::free(p);
    // Freed, it is kept as free heap rather than returned to the kernel.
    EXPECT_GE(mallinfo2().fordblks, kBlock);
#endif
}

}  // namespace
}  // namespace oilgem
