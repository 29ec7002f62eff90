/*
 * Tests a guard whose tickets go stale on Renew: only a ticket taken since the last Renew is
 * current. A ticket is current only for the guard that issued it, and a default-made ticket is
 * always stale.
 */
#include "platform/staleguard.h"

#include <gtest/gtest.h>

namespace {

TEST(StaleGuard, RenewMakesEveryEarlierTicketStaleAndOnlyTheLatestCurrent) {
    TStaleGuard guard;
    const TStaleGuard::TTicket first = guard.Ticket();
    EXPECT_FALSE(first.IsStale());
    EXPECT_TRUE(guard.IsCurrent(first));
    guard.Renew();
    const TStaleGuard::TTicket second = guard.Ticket();
    guard.Renew();
    const TStaleGuard::TTicket third = guard.Ticket();
    for (const TStaleGuard::TTicket& old : {first, second}) {
        EXPECT_TRUE(old.IsStale());
        EXPECT_FALSE(guard.IsCurrent(old));
    }
    EXPECT_FALSE(third.IsStale());
    EXPECT_TRUE(guard.IsCurrent(third));
}

TEST(StaleGuard, TicketsOfAnotherGuardOrNoneAreNeverCurrent) {
    TStaleGuard guard, other;
    EXPECT_FALSE(guard.IsCurrent(other.Ticket()));
    EXPECT_FALSE(guard.IsCurrent(TStaleGuard::TTicket()));
    EXPECT_TRUE(TStaleGuard::TTicket().IsStale());
}

} // namespace
