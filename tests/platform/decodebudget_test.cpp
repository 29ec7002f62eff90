#include "platform/decodebudget.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// How long a test waits for anything that should happen: a fault that keeps a reservation
// waiting for ever fails the test after this, instead of hanging it.
constexpr auto Bound = 5s;

// A reservation made on another thread, which keeps its ticket until told to let go. The
// thread shares the budget, so that a reservation that never comes through can be left
// behind, still waiting, when the test ends (the failure has been reported by then).
class Reserver {
public:
    // wanted: the work that reserves says whether it is still wanted (none: always).
    Reserver(std::shared_ptr<TDecodeBudget> budget, int64_t bytes,
             std::shared_ptr<std::atomic<bool>> wanted = nullptr)
        : state_(std::make_shared<State>()) {
        std::thread([budget = std::move(budget), bytes, state = state_, wanted] {
            std::optional<TDecodeWanted> scope;
            if (wanted)
                scope.emplace([wanted] { return wanted->load(); });
            std::optional<TDecodeBudget::TTicket> ticket = budget->Reserve(bytes);
            state->refused = !ticket;
            state->granted = true;
            state->release.get_future().wait();
            ticket.reset();
            state->done.set_value();
        }).detach();
        done_ = state_->done.get_future();
    }
    ~Reserver() { Release(); }
    // Reserve has returned (with a ticket unless Refused).
    bool Granted() const { return state_->granted; }
    bool Refused() const { return state_->refused; }
    // Waits up to the time given for the reservation to come through.
    bool GrantedWithin(std::chrono::milliseconds wait) const {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!state_->granted && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        return state_->granted;
    }
    // Lets go of the ticket; a reservation still waiting is a failure, and is left waiting.
    void Release() {
        if (released_.exchange(true))
            return;
        state_->release.set_value();
        EXPECT_EQ(done_.wait_for(Bound), std::future_status::ready)
            << "a reservation is still waiting";
    }

private:
    struct State {
        std::atomic<bool> granted{false};
        std::atomic<bool> refused{false};
        std::promise<void> release;
        std::promise<void> done;
    };
    std::shared_ptr<State> state_;
    std::future<void> done_;
    std::atomic<bool> released_{false};
};

std::shared_ptr<TDecodeBudget>
makeBudget(int64_t capacity, std::chrono::milliseconds patience = TDecodeBudget::DefaultPatience) {
    return std::make_shared<TDecodeBudget>(capacity, patience);
}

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
    const auto budget = makeBudget(100);
    Reserver first(budget, 60);
    ASSERT_TRUE(first.GrantedWithin(Bound));
    Reserver second(budget, 60);
    EXPECT_FALSE(second.GrantedWithin(200ms));
    first.Release();
    EXPECT_TRUE(second.GrantedWithin(Bound));
    EXPECT_EQ(budget->Peak(), 60);
    second.Release();
    EXPECT_EQ(budget->InUse(), 0);
}

// First come, first served: a small reservation that would fit does not pass a large one
// that waits, which could otherwise wait for ever behind a stream of small ones.
TEST(DecodeBudget, ALargeReservationIsNotOvertaken) {
    const auto budget = makeBudget(100);
    Reserver running(budget, 60);
    ASSERT_TRUE(running.GrantedWithin(Bound));
    Reserver large(budget, 50);
    ASSERT_FALSE(large.GrantedWithin(100ms));
    Reserver small(budget, 10);
    EXPECT_FALSE(small.GrantedWithin(200ms));
    running.Release();
    EXPECT_TRUE(large.GrantedWithin(Bound));
    EXPECT_TRUE(small.GrantedWithin(Bound));
    EXPECT_LE(budget->Peak(), 100);
}

// Work no longer wanted (a folder the user has left) leaves the line, wherever it stands in
// it, and those behind it move up: the work wanted now does not wait behind it.
TEST(DecodeBudget, AReservationNoLongerWantedLeavesTheLine) {
    const auto budget = makeBudget(100);
    Reserver running(budget, 80);
    ASSERT_TRUE(running.GrantedWithin(Bound));
    const auto firstWanted = std::make_shared<std::atomic<bool>>(true);
    const auto middleWanted = std::make_shared<std::atomic<bool>>(true);
    Reserver first(budget, 50, firstWanted);
    ASSERT_FALSE(first.GrantedWithin(50ms));
    Reserver middle(budget, 50, middleWanted);
    ASSERT_FALSE(middle.GrantedWithin(50ms));
    Reserver last(budget, 10);
    ASSERT_FALSE(last.GrantedWithin(50ms));

    *middleWanted = false; // further back in the line
    EXPECT_TRUE(middle.GrantedWithin(Bound));
    EXPECT_TRUE(middle.Refused());
    *firstWanted = false; // first in line
    EXPECT_TRUE(first.GrantedWithin(Bound));
    EXPECT_TRUE(first.Refused());
    // The last in line is now the first, and fits beside the running decode.
    EXPECT_TRUE(last.GrantedWithin(Bound));
    EXPECT_FALSE(last.Refused());
    EXPECT_EQ(budget->InUse(), 90);
}

// The windows' thread (the tests' own) never waits: not behind workers in line, and not for
// room either, so that no window freezes while pictures are decoded. It gets the bytes at
// once, beyond the budget if need be; more than the whole budget is refused as for anyone.
TEST(DecodeBudget, TheWindowsThreadNeverWaits) {
    const auto budget = makeBudget(100);
    Reserver running(budget, 60);
    ASSERT_TRUE(running.GrantedWithin(Bound));
    Reserver queued(budget, 50);
    ASSERT_FALSE(queued.GrantedWithin(100ms));
    // Should the window wait after all, room is made after a while.
    BoundedThread watchdog([budget] {
        std::this_thread::sleep_for(2s);
        budget->SetCapacity(1000);
    });
    const auto start = std::chrono::steady_clock::now();
    std::optional<TDecodeBudget::TTicket> fits = budget->Reserve(30);
    std::optional<TDecodeBudget::TTicket> beyond = budget->Reserve(80);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, 1s);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(beyond);
    EXPECT_EQ(budget->InUse(), 170) << "granted at once while the budget was exhausted";
    EXPECT_FALSE(budget->Reserve(101));
    EXPECT_FALSE(queued.Granted());
    fits.reset();
    beyond.reset();
    ASSERT_TRUE(watchdog.EndsWithin(Bound)) << "the watchdog still runs";
    EXPECT_TRUE(queued.GrantedWithin(Bound));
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
    BoundedThread freeing([moved = std::move(copy)]() mutable { moved = QImage(); });
    ASSERT_TRUE(freeing.EndsWithin(Bound)) << "freeing the picture still runs";
    EXPECT_EQ(budget.InUse(), 0);
}

// The page pipeline's case: pictures handed out (prepared ahead of the drawing thread) hold
// the budget, and the drawing thread frees them only after the decode it waits for. That
// decode must not wait for ever: with no decode in progress, the first in line goes ahead
// once nothing has been given back for the patience.
TEST(DecodeBudget, AWaitForPicturesHandedOutEnds) {
    const auto budget = makeBudget(100, 50ms);
    std::optional<TDecodeBudget::TTicket> held = budget->Reserve(80);
    ASSERT_TRUE(held);
    held->Settle(80); // the decode finished; its picture is held by whoever asked for it
    Reserver next(budget, 50);
    ASSERT_TRUE(next.GrantedWithin(Bound));
    EXPECT_EQ(budget->InUse(), 130);
    held.reset();
    next.Release();
    EXPECT_EQ(budget->InUse(), 0);
}

// ...but a picture handed out and freed within the patience is waited for, so the budget
// holds when its holders free their pictures in time.
TEST(DecodeBudget, PicturesHandedOutAreWaitedForAWhile) {
    const auto budget = makeBudget(100, 10s);
    std::optional<TDecodeBudget::TTicket> held = budget->Reserve(80);
    ASSERT_TRUE(held);
    held->Settle(80);
    Reserver next(budget, 50);
    EXPECT_FALSE(next.GrantedWithin(200ms));
    held.reset();
    EXPECT_TRUE(next.GrantedWithin(Bound));
    EXPECT_LE(budget->Peak(), 100);
}
