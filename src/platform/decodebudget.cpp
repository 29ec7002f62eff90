#include "platform/decodebudget.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <unistd.h>

TDecodeBudget::TTicket::TTicket(TTicket&& other) noexcept
    : budget_(other.budget_), bytes_(other.bytes_), decoding_(other.decoding_) {
    other.budget_ = nullptr;
    other.bytes_ = 0;
}

TDecodeBudget::TTicket& TDecodeBudget::TTicket::operator=(TTicket&& other) noexcept {
    if (this != &other) {
        if (budget_)
            budget_->giveBack(*this, 0);
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        decoding_ = other.decoding_;
        other.budget_ = nullptr;
        other.bytes_ = 0;
    }
    return *this;
}

TDecodeBudget::TTicket::~TTicket() {
    if (budget_)
        budget_->giveBack(*this, 0);
}

void TDecodeBudget::TTicket::Settle(int64_t bytes) {
    if (budget_)
        budget_->giveBack(*this, std::max<int64_t>(bytes, 0));
}

TDecodeBudget::TDecodeBudget(int64_t capacity, std::chrono::milliseconds patience)
    : capacity_(std::max<int64_t>(capacity, 0)), patience_(patience) {}

TDecodeBudget& TDecodeBudget::Program() {
    static TDecodeBudget* const budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        const int64_t memory = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
        return new TDecodeBudget(DefaultCapacity(memory));
    }();
    return *budget;
}

int64_t TDecodeBudget::DefaultCapacity(int64_t physicalMemory) {
    if (physicalMemory <= 0)
        return int64_t(1) << 30;
    return std::min(physicalMemory / 4, MaxCapacity);
}

namespace {

// The thread that runs the windows never waits, neither behind a queue of workers nor for
// room: every window stays frozen while it waits, and the decodes it would wait for may take
// many seconds (pictures of hundreds of megapixels).
bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace {

thread_local const TDecodeWanted* innermostWanted = nullptr;

// How often a reservation in line asks whether its work is still wanted.
constexpr std::chrono::milliseconds WantedPoll{20};

} // namespace

TDecodeWanted::TDecodeWanted(std::function<bool()> wanted)
    : wanted_(std::move(wanted)), outer_(innermostWanted) {
    innermostWanted = this;
}

TDecodeWanted::~TDecodeWanted() {
    innermostWanted = outer_;
}

bool TDecodeWanted::Still() {
    return !innermostWanted || !innermostWanted->wanted_ || innermostWanted->wanted_();
}

void TDecodeBudget::advanceLine() {
    ++firstInLine_;
    while (leftLine_.erase(firstInLine_) > 0)
        ++firstInLine_;
}

std::optional<TDecodeBudget::TTicket> TDecodeBudget::Reserve(int64_t bytes) {
    bytes = std::max<int64_t>(bytes, 0);
    const bool ahead = onWindowThread();
    const bool mayLeave = innermostWanted != nullptr;
    std::unique_lock lock(mutex_);
    if (bytes > capacity_ || !TDecodeWanted::Still())
        return std::nullopt;
    const uint64_t number = ahead ? 0 : nextInLine_++;
    // The window thread has its bytes at once, beyond the budget if need be: it decodes one
    // picture at a time, and its work is handed to workers wherever it can wait.
    while (!ahead) {
        if (mayLeave && !TDecodeWanted::Still()) {
            if (number == firstInLine_)
                advanceLine();
            else
                leftLine_.insert(number);
            // The next in line may be served now.
            changed_.notify_all();
            return std::nullopt;
        }
        if (number == firstInLine_) {
            if (used_ + bytes <= capacity_)
                break;
            if (decoding_ == 0) {
                // Only pictures already handed out stand in the way: wait for them a while,
                // but not for ever (see the header).
                const auto deadline = lastGivenBack_ + patience_;
                if (std::chrono::steady_clock::now() >= deadline)
                    break;
                changed_.wait_until(
                    lock, mayLeave
                              ? std::min(deadline, std::chrono::steady_clock::now() + WantedPoll)
                              : deadline);
                continue;
            }
        }
        if (mayLeave)
            changed_.wait_for(lock, WantedPoll);
        else
            changed_.wait(lock);
    }
    if (!ahead)
        advanceLine();
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    ++decoding_;
    // The next in line may fit too.
    changed_.notify_all();
    return TTicket(this, bytes);
}

void TDecodeBudget::giveBack(TTicket& ticket, int64_t keep) {
    {
        const std::lock_guard lock(mutex_);
        used_ += keep - ticket.bytes_;
        peak_ = std::max(peak_, used_);
        if (ticket.decoding_) {
            ticket.decoding_ = false;
            --decoding_;
        }
        lastGivenBack_ = std::chrono::steady_clock::now();
        ticket.bytes_ = keep;
    }
    if (keep == 0)
        ticket.budget_ = nullptr;
    changed_.notify_all();
}

int64_t TDecodeBudget::Capacity() const {
    const std::lock_guard lock(mutex_);
    return capacity_;
}

void TDecodeBudget::SetCapacity(int64_t capacity) {
    {
        const std::lock_guard lock(mutex_);
        capacity_ = std::max<int64_t>(capacity, 0);
    }
    changed_.notify_all();
}

int64_t TDecodeBudget::InUse() const {
    const std::lock_guard lock(mutex_);
    return used_;
}

int64_t TDecodeBudget::Peak() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

void TDecodeBudget::ResetPeak() {
    const std::lock_guard lock(mutex_);
    peak_ = used_;
}

namespace {

// Keeps the decoded picture's own buffer, and with it the reservation, alive for as long as
// any copy of the picture made over that buffer lives.
struct ChargedBuffer {
    QImage image;
    TDecodeBudget::TTicket ticket;
};

void freeChargedBuffer(void* info) {
    delete static_cast<ChargedBuffer*>(info);
}

} // namespace

QImage ChargedImage(QImage image, TDecodeBudget::TTicket ticket) {
    if (image.isNull() || !ticket)
        return image;
    ticket.Settle(image.sizeInBytes());
    auto* buffer = new ChargedBuffer{std::move(image), std::move(ticket)};
    QImage& own = buffer->image;
    // bits() does not copy: the picture has no other owner once moved in here.
    QImage charged(own.bits(), own.width(), own.height(), own.bytesPerLine(), own.format(),
                   freeChargedBuffer, buffer);
    charged.setColorTable(own.colorTable());
    charged.setDotsPerMeterX(own.dotsPerMeterX());
    charged.setDotsPerMeterY(own.dotsPerMeterY());
    charged.setOffset(own.offset());
    charged.setColorSpace(own.colorSpace());
    return charged;
}
