#include "shell/homepage.h"

#include "browsertestsupport.h"
#include "messageboxes.h"
#include "shell/opener.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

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

// The opener's own report decides: a launch is not yet an opened page, and with no browser
// installed the user is told so instead of nothing happening.
TEST(Homepage, AFailingOpenerIsReportedAndASucceedingOneIsNot) {
    const TUrlOpener desktop = UrlOpener();
    for (const bool opens : {false, true}) {
        QList<QUrl> asked;
        UrlOpener() = [&](const QUrl& url, std::function<void(bool)> done) {
            asked.append(url);
            QTimer::singleShot(0, [done, opens] { done(opens); }); // reported later
        };
        MessageBoxAnswers answers({QMessageBox::Ok});
        OpenHomepage();
        EXPECT_EQ(asked, QList<QUrl>{QUrl(QString::fromLatin1(HomepageAddress))});
        if (!opens) {
            ASSERT_TRUE(waitUntil([&] { return answers.texts().size() == 1; }));
            EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Could not open Browser")});
        } else {
            waitUntil([] { return false; }, 100);
            EXPECT_TRUE(answers.texts().isEmpty());
        }
    }
    UrlOpener() = desktop;
}

// The desktop's opener waits for xdg-open's exit status; a launcher that cannot run at all
// is a failure.
TEST(OpenWithDesktop, ReportsWhenTheLauncherCannotRun) {
    ScopedEnvironment environment;
    environment.set("PATH", "/nonexistent");
    std::optional<bool> result;
    OpenWithDesktop(QUrl(QStringLiteral("https://example.org/")),
                    [&](bool opened) { result = opened; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

} // namespace
