#include "shell/homepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Homepage, OnlyWebAddressesAreOpened) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {HomepageAddress, true},
        {"http://example.org/de/", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(c.address)), c.web) << c.address;
}

} // namespace
