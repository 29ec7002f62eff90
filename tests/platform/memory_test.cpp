#include "platform/memory.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__GLIBC__)
// A picture-sized block freed must not make the next one come from the heap: each stays
// mapped on its own and goes back to the system when freed.
TEST(LimitHeapGrowth, APictureSizedBlockStaysMappedAfterOneWasFreed) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer brings its own allocator, which the C library's "
                        "switches do not reach";
    LimitHeapGrowth();
    constexpr size_t Size = 3 << 20;
    void* first = std::malloc(Size);
    ASSERT_NE(first, nullptr);
    std::free(first);
    const size_t mappedBefore = mallinfo2().hblks;
    void* second = std::malloc(Size);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1);
    std::free(second);
}
#endif
