#include "platform/decodebudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A reservation made on another thread, which keeps its ticket until told to let go.
class Reserver {
public:
    Reserver(TDecodeBudget& budget, int64_t bytes) {
        done_ = std::async(std::launch::async, [this, &budget, bytes] {
            std::optional<TDecodeBudget::TTicket> ticket = budget.Reserve(bytes);
            granted_ = true;
            release_.get_future().wait();
        });
    }
    ~Reserver() { Release(); }
    bool Granted() const { return granted_; }
    // Waits up to the time given for the reservation to come through.
    bool GrantedWithin(std::chrono::milliseconds wait) const {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!granted_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        return granted_;
    }
    void Release() {
        if (!released_.exchange(true))
            release_.set_value();
        done_.wait();
    }

private:
    std::atomic<bool> granted_{false};
    std::atomic<bool> released_{false};
    std::promise<void> release_;
    std::future<void> done_;
};

} // namespace

TEST(DecodeBudget, DefaultIsAQuarterOfTheMemoryAtMostTwoGigabytes) {
    constexpr int64_t GB = int64_t(1) << 30;
    const struct {
        int64_t memory;
        int64_t budget;
    } cases[] = {
        {24 * GB, 2 * GB}, {8 * GB, 2 * GB}, {4 * GB, GB}, {GB, GB / 4}, {0, GB}, {-1, GB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDecodeBudget::DefaultCapacity(c.memory), c.budget) << c.memory;
}

TEST(DecodeBudget, MoreThanTheWholeBudgetIsRefusedAtOnce) {
    TDecodeBudget budget(100);
    EXPECT_FALSE(budget.Reserve(101));
    EXPECT_EQ(budget.InUse(), 0);
    EXPECT_EQ(budget.Peak(), 0);
    std::optional<TDecodeBudget::TTicket> whole = budget.Reserve(100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(budget.InUse(), 100);
    whole.reset();
    EXPECT_EQ(budget.InUse(), 0);
}

// A reservation that does not fit waits for a decode in progress to give its bytes back.
TEST(DecodeBudget, ReservationsThatDoNotFitTogetherRunOneAfterTheOther) {
    TDecodeBudget budget(100);
    Reserver first(budget, 60);
    ASSERT_TRUE(first.GrantedWithin(5s));
    Reserver second(budget, 60);
    EXPECT_FALSE(second.GrantedWithin(200ms));
    first.Release();
    EXPECT_TRUE(second.GrantedWithin(5s));
    EXPECT_EQ(budget.Peak(), 60);
    second.Release();
    EXPECT_EQ(budget.InUse(), 0);
}

// First come, first served: a small reservation that would fit does not pass a large one
// that waits, which could otherwise wait for ever behind a stream of small ones.
TEST(DecodeBudget, ALargeReservationIsNotOvertaken) {
    TDecodeBudget budget(100);
    Reserver running(budget, 60);
    ASSERT_TRUE(running.GrantedWithin(5s));
    Reserver large(budget, 50);
    ASSERT_FALSE(large.GrantedWithin(100ms));
    Reserver small(budget, 10);
    EXPECT_FALSE(small.GrantedWithin(200ms));
    running.Release();
    EXPECT_TRUE(large.GrantedWithin(5s));
    EXPECT_TRUE(small.GrantedWithin(5s));
    EXPECT_LE(budget.Peak(), 100);
}

// The windows' thread (the tests' own) waits only for room, not behind workers in line.
TEST(DecodeBudget, TheWindowsThreadGoesBeforeTheQueue) {
    TDecodeBudget budget(100);
    Reserver running(budget, 60);
    ASSERT_TRUE(running.GrantedWithin(5s));
    Reserver queued(budget, 50);
    ASSERT_FALSE(queued.GrantedWithin(100ms));
    // Should the window wait in line after all, the running decode ends after a while.
    std::thread watchdog([&running] {
        std::this_thread::sleep_for(3s);
        running.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    std::optional<TDecodeBudget::TTicket> window = budget.Reserve(30);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(window);
    EXPECT_LT(waited, 2s);
    EXPECT_FALSE(queued.Granted());
    window.reset();
    watchdog.join();
    EXPECT_TRUE(queued.GrantedWithin(5s));
}

// The budget goes back with the last copy of the picture, wherever it is freed.
TEST(DecodeBudget, AChargedPictureHoldsItsSizeUntilItsLastCopyIsFreed) {
    TDecodeBudget budget(int64_t(1) << 20);
    std::optional<TDecodeBudget::TTicket> ticket = budget.Reserve(200'000);
    ASSERT_TRUE(ticket);
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage charged = ChargedImage(std::move(picture), std::move(*ticket));
    EXPECT_EQ(budget.InUse(), charged.sizeInBytes()); // settled to what was handed out
    EXPECT_EQ(charged.pixel(10, 10), qRgb(255, 0, 0));
    QImage copy = charged;
    charged = QImage();
    EXPECT_EQ(budget.InUse(), copy.sizeInBytes());
    // Drawing on the last copy writes into the charged buffer itself, not into a new one.
    const uchar* before = copy.constBits();
    copy.setPixel(0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(copy.constBits(), before);
    std::thread([moved = std::move(copy)]() mutable { moved = QImage(); }).join();
    EXPECT_EQ(budget.InUse(), 0);
}

// The page pipeline's case: pictures handed out (prepared ahead of the drawing thread) hold
// the budget, and the drawing thread frees them only after the decode it waits for. That
// decode must not wait for ever: with no decode in progress, the first in line goes ahead
// once nothing has been given back for the patience.
TEST(DecodeBudget, AWaitForPicturesHandedOutEnds) {
    TDecodeBudget budget(100, 50ms);
    std::optional<TDecodeBudget::TTicket> held = budget.Reserve(80);
    ASSERT_TRUE(held);
    held->Settle(80); // the decode finished; its picture is held by whoever asked for it
    auto next = std::async(std::launch::async, [&budget] { return budget.Reserve(50); });
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
    std::optional<TDecodeBudget::TTicket> ticket = next.get();
    EXPECT_TRUE(ticket);
    EXPECT_EQ(budget.InUse(), 130);
    held.reset();
    ticket.reset();
    EXPECT_EQ(budget.InUse(), 0);
}

// ...but a picture handed out and freed within the patience is waited for, so the budget
// holds when its holders free their pictures in time.
TEST(DecodeBudget, PicturesHandedOutAreWaitedForAWhile) {
    TDecodeBudget budget(100, 10s);
    std::optional<TDecodeBudget::TTicket> held = budget.Reserve(80);
    ASSERT_TRUE(held);
    held->Settle(80);
    Reserver next(budget, 50);
    EXPECT_FALSE(next.GrantedWithin(200ms));
    held.reset();
    EXPECT_TRUE(next.GrantedWithin(5s));
    EXPECT_LE(budget.Peak(), 100);
}
