#include "viewer/loader.h"

#include "platform/decodebudget.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A read that runs until it is told it is no longer wanted (or the test lets it go), and
// notes what it was told. The picture readers stop on that word (their own tests show it).
struct HeldRead {
    std::atomic<bool> started{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> wantedAtEnd{true};

    TLoadedPicture Run(const QString& path) {
        started = true;
        const QDeadlineTimer deadline(10000);
        while (TDecodeWanted::Still() && !letGo && !deadline.hasExpired())
            QThread::msleep(1);
        wantedAtEnd = TDecodeWanted::Still();
        ended = true;
        return TLoadedPicture{path, {}, {}, QStringLiteral("held")};
    }
};

bool WaitFor(const std::atomic<bool>& flag) {
    const QDeadlineTimer deadline(10000);
    while (!flag && !deadline.hasExpired())
        QThread::msleep(1);
    return flag;
}

} // namespace

// A read the viewer has left behind (a step to another picture, the viewer closed) is told
// at once that it is no longer wanted, so that the decode stops instead of taking a core and
// memory to its end; a read of another slot goes on.
TEST(ThreadedPictureLoader, AReadLeftBehindIsToldItIsNoLongerWanted) {
    const struct {
        const char* name;
        std::function<void(TThreadedPictureLoader&)> leave;
        bool wantedAfter;
    } cases[] = {
        {"a step to another picture",
         [](TThreadedPictureLoader& l) { l.Start(TLoadSlot::Shown, 2, QStringLiteral("/b.png")); },
         false},
        {"the read cancelled", [](TThreadedPictureLoader& l) { l.Cancel(TLoadSlot::Shown); },
         false},
        {"the read ahead cancelled",
         [](TThreadedPictureLoader& l) { l.Cancel(TLoadSlot::Prefetch); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<HeldRead>();
        TThreadedPictureLoader loader([held](const QString& path, QSize) {
            return path == QStringLiteral("/a.png") ? held->Run(path) : TLoadedPicture{};
        });
        loader.Start(TLoadSlot::Shown, 1, QStringLiteral("/a.png"));
        ASSERT_TRUE(WaitFor(held->started)) << "the read never started";
        c.leave(loader);
        if (c.wantedAfter)
            held->letGo = true;
        EXPECT_TRUE(WaitFor(held->ended)) << "the read left behind was never told";
        EXPECT_EQ(held->wantedAtEnd, c.wantedAfter);
    }
}
