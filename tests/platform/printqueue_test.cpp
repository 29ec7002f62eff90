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
    EXPECT_EQ(queue.DefaultResolution(QStringLiteral("any")), 0);
    const TDriverResolution driver = queue.DriverResolution(QStringLiteral("any"), {});
    EXPECT_EQ(driver.Default, 0);
    EXPECT_EQ(driver.Chosen, 0);
}

// What a queue's or a dialog's resolution choice says, in pixels per inch; anything that is
// not a resolution gives 0, so that the printer keeps the one it has.
TEST(PrintQueue, ResolutionChoices) {
    const struct {
        const char* choice;
        int dpi;
    } cases[] = {
        {"600dpi", 600},
        {"300DPI", 300},
        {"300x600dpi", 600},
        {"1200x600dpi", 1200},
        {"118dpcm", 300},
        {" 600dpi ", 600},
        {"600", 0},
        {"dpi", 0},
        {"-600dpi", 0},
        {"600 dpi", 0},
        {"", 0},
        {"600x", 0},
        {"99999999999dpi", 0},
        {"600dpix", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolutionFromChoice(QString::fromLatin1(c.choice)), c.dpi) << c.choice;
}

// The device resolution that a driver's choice asks for in its code, as HP's print qualities
// do; a code that asks for none gives 0.
TEST(PrintQueue, ResolutionsOfDriverCode) {
    const struct {
        const char* code;
        int dpi;
    } cases[] = {
        {"<</OutputType(2)/HWResolution[1200 1200]>>setpagedevice", 1200},
        {"<</HWResolution[300 600]>>setpagedevice", 600},
        {"<< /HWResolution [ 600 600 ] >> setpagedevice", 600},
        {"<</HWResolution[360.0 720.0]>>setpagedevice", 720},
        {"<</cupsMediaType 3>>setpagedevice", 0},
        {"<</HWResolution[600]>>setpagedevice", 0},
        {"<</HWResolution[-600 600]>>setpagedevice", 0},
        {"<</HWResolution[9999999 600]>>setpagedevice", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolutionFromDriverCode(QByteArray(c.code)), c.dpi) << c.code;
}

} // namespace
