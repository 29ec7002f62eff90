#include "platform/printqueue.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// This test program never prints, so the print server's client library is not loaded: the
// queue must then find nothing and withdraw nothing, never call into a library that is absent.
TEST(PrintQueue, WithoutTheClientLibraryFindsAndWithdrawsNothing) {
    if (void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(cups);
        GTEST_SKIP() << "the client library is loaded in this process";
    }
    const TPrintQueue queue;
    EXPECT_FALSE(queue.IsAvailable());
    EXPECT_TRUE(queue.HeldJobs(QStringLiteral("any"), QStringLiteral("Quillane")).isEmpty());
    queue.Cancel(QStringLiteral("any"), {1, 2});
}

} // namespace
