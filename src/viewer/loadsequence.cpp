#include "viewer/loadsequence.h"

TLoadSequence::TLoadSequence(TPictureLoader& loader, TLoadClient& client)
    : loader_(loader), client_(client) {
    loader_.Finished = [this](TLoadSlot slot, uint64_t ticket, const TLoadedPicture& result) {
        Finished(slot, ticket, result);
    };
}

TLoadSequence::~TLoadSequence() {
    AbandonAll();
    loader_.Finished = nullptr;
}

TLoadSequence::TPending TLoadSequence::Pending() const {
    if (awaitingPrefetch_)
        return TPending::AwaitingPrefetch;
    return shownTicket_ != 0 ? TPending::Loading : TPending::None;
}

void TLoadSequence::Show(const QString& path) {
    wanted_ = path;
    DropFullSize();
    if (shownTicket_ != 0) {
        loader_.Cancel(TLoadSlot::Shown);
        shownTicket_ = 0;
        client_.Blank();
    }
    if (!prefetched_.path.isEmpty() && prefetched_.path == path) {
        prefetchAfterLoad_ = false;
        if (prefetchTicket_ != 0) {
            // The picture is held, but the slot reads a further one; it is taken when that
            // read has finished.
            awaitingPrefetch_ = true;
        } else {
            awaitingPrefetch_ = false;
            client_.Display(prefetched_);
            PrefetchNext();
        }
    } else {
        awaitingPrefetch_ = false;
        // A read ahead that has not completed, even of the wanted picture, is never taken.
        if (prefetchTicket_ != 0)
            DropPrefetch();
        StartShown();
    }
    NotifyPending();
}

void TLoadSequence::AbandonAll() {
    if (shownTicket_ != 0)
        loader_.Cancel(TLoadSlot::Shown);
    shownTicket_ = 0;
    DropFullSize();
    DropPrefetch();
    prefetchAfterLoad_ = false;
    awaitingPrefetch_ = false;
    wanted_.clear();
}

void TLoadSequence::StartShown() {
    prefetchAfterLoad_ = true;
    shownTicket_ = ++lastTicket_;
    loader_.Start(TLoadSlot::Shown, shownTicket_, wanted_);
}

void TLoadSequence::PrefetchNext() {
    const QString next = client_.NextPath();
    if (next.isEmpty())
        return;
    if (prefetchTicket_ != 0)
        loader_.Cancel(TLoadSlot::Prefetch);
    prefetchTicket_ = ++lastTicket_;
    // The completed picture stays held (and its path recorded) until this read has finished.
    loader_.Start(TLoadSlot::Prefetch, prefetchTicket_, next);
}

void TLoadSequence::DropPrefetch() {
    if (prefetchTicket_ != 0)
        loader_.Cancel(TLoadSlot::Prefetch);
    prefetchTicket_ = 0;
    prefetched_ = TLoadedPicture();
}

void TLoadSequence::RequestFullSize() {
    if (wanted_.isEmpty() || fullSizeShown_ || fullSizeTicket_ != 0 || Pending() != TPending::None)
        return;
    fullSizeTicket_ = ++lastTicket_;
    loader_.Start(TLoadSlot::FullSize, fullSizeTicket_, wanted_);
}

void TLoadSequence::DropFullSize() {
    if (fullSizeTicket_ != 0)
        loader_.Cancel(TLoadSlot::FullSize);
    fullSizeTicket_ = 0;
    fullSizeShown_ = false;
}

void TLoadSequence::Finished(TLoadSlot slot, uint64_t ticket, const TLoadedPicture& result) {
    if (slot == TLoadSlot::FullSize) {
        if (ticket == 0 || ticket != fullSizeTicket_)
            return;
        fullSizeTicket_ = 0;
        // A picture that could not be read at full size stays as it is at screen size.
        if (!result.picture.isNull() && result.path == wanted_) {
            fullSizeShown_ = true;
            client_.FullSize(result);
        }
        return;
    }
    if (slot == TLoadSlot::Shown) {
        if (ticket == 0 || ticket != shownTicket_)
            return;
        shownTicket_ = 0;
        client_.Display(result);
        if (prefetchAfterLoad_) {
            prefetchAfterLoad_ = false;
            PrefetchNext();
        }
        NotifyPending();
        return;
    }
    if (ticket == 0 || ticket != prefetchTicket_)
        return;
    prefetchTicket_ = 0;
    prefetched_ = result;
    if (!awaitingPrefetch_)
        return;
    awaitingPrefetch_ = false;
    if (prefetched_.path == wanted_) {
        client_.Display(prefetched_);
        PrefetchNext();
    } else {
        // The read that finished was of another file, so the screen would keep a picture that
        // is not the wanted one: read the wanted one from its file.
        StartShown();
    }
    NotifyPending();
}

void TLoadSequence::NotifyPending() {
    client_.PendingChanged();
}
