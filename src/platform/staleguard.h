#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

// Tells the results of work that a newer start (another folder, another picture, a rebuild)
// made stale from current ones, without locks. The owner, on one thread, hands each piece of
// work a ticket and makes every ticket handed out so far stale with Renew(). A worker may ask
// its ticket on any thread whether the work is still wanted, to skip work gone stale before it
// started; the owner drops a result whose ticket is no longer current when it arrives.
class TStaleGuard {
public:
    class TTicket {
    public:
        // A ticket from no guard: always stale.
        TTicket() = default;
        // Any thread. The answer may turn to true right after; only the owner's check
        // (IsCurrent) decides whether a result is used.
        bool IsStale() const { return !live_ || live_->load() != generation_; }

    private:
        friend class TStaleGuard;
        TTicket(uint64_t generation, std::shared_ptr<const std::atomic<uint64_t>> live)
            : generation_(generation), live_(std::move(live)) {}
        uint64_t generation_ = 0;
        std::shared_ptr<const std::atomic<uint64_t>> live_;
    };

    // The rest is for the owner's thread only.
    TTicket Ticket() const { return TTicket(generation_, live_); }
    void Renew() { live_->store(++generation_); }
    bool IsCurrent(const TTicket& ticket) const {
        return ticket.live_ == live_ && ticket.generation_ == generation_;
    }

private:
    uint64_t generation_ = 0;
    // Shared with the tickets, so that a worker may still ask after the owner is gone.
    std::shared_ptr<std::atomic<uint64_t>> live_ = std::make_shared<std::atomic<uint64_t>>(0);
};
