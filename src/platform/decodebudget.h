#pragma once

#include <QImage>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

// The memory that decoded pictures may take, shared by every decode in the program:
// thumbnail workers, the preview, the viewer's read-ahead and the page pipeline each decode
// on threads of their own, and nothing else bounds the sum of what they hold at once.
//
// A decoder reserves its estimate (the picture, its working buffers) once its header has
// told the size, before it allocates anything large; the reservation lives on with the
// decoded picture (ChargedImage) and is given back when the last copy of it is freed.
// A reservation larger than the whole budget is refused at once; any other waits its turn,
// first come first served, except on the thread that runs the windows: it never waits (a
// window that waits freezes), and has its bytes at once, beyond the budget if need be. That
// thread decodes little (the windows hand their decodes to workers), one picture at a time.
//
// Waits always end. A reservation waits for decodes in progress, which give budget back
// without waiting for anything. It does not wait for ever on pictures already handed out:
// their holder may be the very thread that waits for this decode to finish (the page
// pipeline holds pictures prepared ahead of the drawing thread, which is waiting for the
// next one). When no decode is in progress and nothing has been given back for a while
// (patience), the first in line goes ahead beyond the budget, by at most what the holders
// keep within their own bounds.
//
// Any thread may call any function here.
class TDecodeBudget {
public:
    static constexpr int64_t MaxCapacity = int64_t(2) << 30;
    static constexpr std::chrono::milliseconds DefaultPatience{1000};

    // A reservation; gives its bytes back when destroyed. Move-only.
    class TTicket {
    public:
        TTicket() = default;
        TTicket(TTicket&& other) noexcept;
        TTicket& operator=(TTicket&& other) noexcept;
        TTicket(const TTicket&) = delete;
        TTicket& operator=(const TTicket&) = delete;
        ~TTicket();

        explicit operator bool() const { return budget_ != nullptr; }
        int64_t Bytes() const { return bytes_; }
        // The decode has finished: what it reserved becomes the size of what it hands out.
        void Settle(int64_t bytes);

    private:
        friend class TDecodeBudget;
        TTicket(TDecodeBudget* budget, int64_t bytes) : budget_(budget), bytes_(bytes) {}
        TDecodeBudget* budget_ = nullptr;
        int64_t bytes_ = 0;
        bool decoding_ = true;
    };

    explicit TDecodeBudget(int64_t capacity, std::chrono::milliseconds patience = DefaultPatience);
    TDecodeBudget(const TDecodeBudget&) = delete;
    TDecodeBudget& operator=(const TDecodeBudget&) = delete;

    // The program's budget: DefaultCapacity of the machine's memory. Never destroyed, since
    // pictures may outlive every other static.
    static TDecodeBudget& Program();
    // A quarter of the machine's memory, at most MaxCapacity (1 GB when it is unknown).
    static int64_t DefaultCapacity(int64_t physicalMemory);

    // Waits for the bytes as described above; none when they are more than the whole budget,
    // or when the work on this thread stops being wanted while it waits (TDecodeWanted).
    std::optional<TTicket> Reserve(int64_t bytes);

    int64_t Capacity() const;
    // For tests and benchmarks; reservations already made stay as they are.
    void SetCapacity(int64_t capacity);
    int64_t InUse() const;
    // The most ever in use since the last ResetPeak.
    int64_t Peak() const;
    void ResetPeak();

private:
    // Keeps `keep` bytes of the ticket (none: the ticket ends) and ends its decode.
    void giveBack(TTicket& ticket, int64_t keep);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int64_t capacity_;
    const std::chrono::milliseconds patience_;
    int64_t used_ = 0;
    int64_t peak_ = 0;
    int decoding_ = 0;
    // Lets the line move on past a number that has been served or has left it.
    void advanceLine();

    // First come first served: the numbers of the next to arrive and of the first in line,
    // and those further back that left the line (their work was no longer wanted).
    uint64_t nextInLine_ = 0;
    uint64_t firstInLine_ = 0;
    std::set<uint64_t> leftLine_;
    std::chrono::steady_clock::time_point lastGivenBack_ = std::chrono::steady_clock::now();
};

// Work that may stop being wanted while it runs (the thumbnails of a folder the user has left,
// the preview of a picture no longer focused) says so on its thread for as long as it runs:
// its reservations then leave the line once it is no longer wanted, and the decoders stop
// early, so that the work that is wanted now does not wait behind it. Work outside such a
// scope is always wanted. Scopes nest; the innermost decides.
class TDecodeWanted {
public:
    // wanted is asked on this thread, often, with the budget's lock held: it must be quick
    // and must not reserve.
    explicit TDecodeWanted(std::function<bool()> wanted);
    ~TDecodeWanted();
    TDecodeWanted(const TDecodeWanted&) = delete;
    TDecodeWanted& operator=(const TDecodeWanted&) = delete;

    // Whether the work on this thread is still wanted.
    static bool Still();

private:
    std::function<bool()> wanted_;
    const TDecodeWanted* outer_;
};

// The picture with the ticket settled to its size and kept until the last copy of the
// picture is freed. The ticket must come from a decode whose result this is; a null
// picture or an empty ticket gives the picture back as it is.
QImage ChargedImage(QImage image, TDecodeBudget::TTicket ticket);
