/*
 * Drives TLoadSequence through ManualLoader, a loader whose reads run only when the test completes
 * or delivers them, and records what the sequence sends back. The fixture is itself the
 * TLoadClient: it supplies the next path from its list, index and direction, and notes each
 * picture or error shown, each blank and each full-size result. Go sets the position before
 * calling Show, so whenever the sequence asks for the next path it gets the one after the new
 * position. The tests check which reads start, which results reach the screen, and the Pending
 * state after each step.
 */
#include "fakesource.h"
#include "viewer/loadsequence.h"

#include <gtest/gtest.h>

namespace {

using Pending = TLoadSequence::TPending;
constexpr TLoadSlot Shown = TLoadSlot::Shown;
constexpr TLoadSlot Prefetch = TLoadSlot::Prefetch;

// The sequence over a list of files, stepping as the viewer does: the file read ahead is the
// one after the shown one in the current direction, wrapping.
class LoadSequenceTest : public ::testing::Test, private TLoadClient {
protected:
    // Three files, so a forward step from "a" reads "b" ahead, and "c" wraps to "a".
    void SetUp() override { Use({"a", "b", "c"}); }
    void Use(const QStringList& files) { files_ = files; }
    // A failed read is recorded as "error:" plus its path, so an expectation can tell an error
    // shown from a picture shown; a non-empty error marks the failure.
    void Display(const TLoadedPicture& p) override {
        displayed_.append(p.error.isEmpty() ? p.path : QStringLiteral("error:") + p.path);
    }
    void Blank() override { displayed_.append(QStringLiteral("blank")); }
    // Wraps both ways. The inner % keeps the sign of its left side in C++, so the +n and second %
    // are needed: index 0, direction -1, n 3 gives ((-1 % 3) + 3) % 3 = 2, "c". With one file the
    // result is always that file.
    QString NextPath() override {
        const int n = int(files_.size());
        return files_[((index_ + direction_) % n + n) % n];
    }
    // The tests read Pending() directly, so the notice needs no record.
    void PendingChanged() override {}
    void FullSize(const TLoadedPicture& p) override { sharper_.append(p.path); }
    // index_ and direction_ are set before Show because the sequence may ask NextPath from inside
    // Show, when it takes a finished read ahead and starts the next one at once.
    void Go(int index, int direction = 1) {
        index_ = index;
        direction_ = direction;
        sequence_.Show(files_[index]);
    }

    QStringList files_;
    int index_ = 0;
    int direction_ = 1;
    // Members are built in declaration order, so loader_ exists before sequence_ binds a reference
    // to it; moving it below sequence_ would hand over an unbuilt object.
    ManualLoader loader_;
    TLoadSequence sequence_{loader_, *this};
    QStringList displayed_;
    QStringList sharper_; // the pictures shown at their full size
};

TEST_F(LoadSequenceTest, TheShownPictureIsReadThenTheNextIsReadAhead) {
    Go(0);
    EXPECT_EQ(loader_.StartedPaths(Shown), QStringList{"a"});
    EXPECT_FALSE(loader_.Running(Prefetch))
        << "nothing is read ahead before the shown one is there";
    EXPECT_EQ(sequence_.Pending(), Pending::Loading);

    loader_.Complete(Shown);
    EXPECT_EQ(displayed_, QStringList{"a"});
    EXPECT_EQ(loader_.RunningPath(Prefetch), "b");
    EXPECT_EQ(sequence_.Pending(), Pending::None);
}

TEST_F(LoadSequenceTest, AStepToACompletedReadAheadTakesItWithoutReadingTheFile) {
    Go(0);
    loader_.Complete(Shown);
    loader_.Complete(Prefetch);
    EXPECT_EQ(sequence_.PrefetchedPath(), "b");

    Go(1);
    EXPECT_EQ(displayed_, QStringList({"a", "b"}));
    EXPECT_EQ(loader_.StartedPaths(Shown), QStringList{"a"}) << "b's file was not read again";
    EXPECT_EQ(loader_.RunningPath(Prefetch), "c");
    EXPECT_EQ(sequence_.Pending(), Pending::None);
}

TEST_F(LoadSequenceTest, AStepBeforeTheReadAheadCompletedDropsItAndReadsTheFile) {
    Go(0);
    loader_.Complete(Shown);
    // A copy of the unfinished read ahead of "b", kept so it can be delivered after the step, as a
    // worker that ends late would.
    const ManualLoader::Read early = loader_.running[int(Prefetch)];
    ASSERT_EQ(early.path, "b");

    Go(1);
    EXPECT_FALSE(loader_.Running(Prefetch)) << "the unfinished read ahead is dropped";
    EXPECT_EQ(loader_.RunningPath(Shown), "b");
    EXPECT_EQ(sequence_.Pending(), Pending::Loading);
    EXPECT_TRUE(sequence_.PrefetchedPath().isEmpty());

    loader_.Deliver(early); // the worker finished anyway
    EXPECT_EQ(displayed_, QStringList{"a"}) << "a half-wanted read is never taken";
    loader_.Complete(Shown);
    EXPECT_EQ(displayed_, QStringList({"a", "b"}));
}

TEST_F(LoadSequenceTest, AStepWhileTheShownPictureLoadsBlanksAndDropsThatRead) {
    Go(0);
    // The read of "a" is kept so its result can arrive after the step to "b" has replaced it.
    const ManualLoader::Read first = loader_.running[int(Shown)];
    Go(1);
    EXPECT_EQ(displayed_, QStringList{"blank"});
    EXPECT_EQ(loader_.RunningPath(Shown), "b");
    loader_.Deliver(first);
    EXPECT_EQ(displayed_, QStringList{"blank"}) << "a's late result never reaches the screen";
    loader_.Complete(Shown);
    EXPECT_EQ(displayed_, QStringList({"blank", "b"}));
    EXPECT_EQ(loader_.RunningPath(Prefetch), "c");
}

TEST_F(LoadSequenceTest, OneFileIsReadAheadAgainAndAQuickSecondStepWaitsForIt) {
    Use({"only"});
    Go(0);
    loader_.Complete(Shown);
    // With one item, NextPath wraps straight back to index 0.
    EXPECT_EQ(loader_.RunningPath(Prefetch), "only") << "with one item the next is itself";
    loader_.Complete(Prefetch);

    Go(0);
    EXPECT_EQ(displayed_, QStringList({"only", "only"})) << "taken from the read ahead";
    EXPECT_EQ(loader_.RunningPath(Prefetch), "only");

    Go(0); // while the read ahead reads the same file again
    // A read ahead of the same file is already running, so the sequence waits for it rather than
    // reading the file a second time.
    EXPECT_EQ(sequence_.Pending(), Pending::AwaitingPrefetch);
    EXPECT_EQ(displayed_.size(), 2);
    loader_.Complete(Prefetch);
    EXPECT_EQ(displayed_.size(), 3) << "taken once the read ahead has finished";
    EXPECT_EQ(sequence_.Pending(), Pending::None);
    EXPECT_EQ(loader_.StartedPaths(Shown), QStringList{"only"});
}

TEST_F(LoadSequenceTest, AReadAheadThatEndsWithAnotherFileLeadsToReadingTheWantedOne) {
    Go(0);
    loader_.Complete(Shown);
    loader_.Complete(Prefetch); // b held
    Go(1);                      // b taken; c read ahead
    direction_ = -1;
    Go(1, -1); // b again while c is read: waits for the read ahead
    ASSERT_EQ(sequence_.Pending(), Pending::AwaitingPrefetch);
    // The read ahead was started for "c" in the forward direction; its result does not match the
    // wanted "b", so the sequence must start a shown read of "b" instead of displaying it.
    loader_.Complete(Prefetch); // that was c, not b
    EXPECT_EQ(loader_.RunningPath(Shown), "b") << "the screen must not keep another picture";
    loader_.Complete(Shown);
    EXPECT_EQ(displayed_.last(), "b");
}

TEST_F(LoadSequenceTest, AFailedReadIsShownAsAnError) {
    Go(0);
    // The third argument makes the read fail, so the client receives the picture with its error
    // set.
    loader_.Complete(Shown, {}, true);
    EXPECT_EQ(displayed_, QStringList{"error:a"});
    loader_.Complete(Prefetch, {}, true);
    Go(1);
    EXPECT_EQ(displayed_.last(), "error:b") << "a failed read ahead shows its error too";
}

TEST_F(LoadSequenceTest, BackwardStepsReadTheFileAndLookBackward) {
    Go(0);
    loader_.Complete(Shown);
    loader_.Complete(Prefetch); // b held
    Go(2, -1);                  // Previous from a wraps to c
    EXPECT_EQ(loader_.RunningPath(Shown), "c");
    loader_.Complete(Shown);
    EXPECT_EQ(loader_.RunningPath(Prefetch), "b") << "the read ahead follows the direction";
}

TEST_F(LoadSequenceTest, AbandoningDropsEveryReadAndEveryPictureHeld) {
    Go(0);
    loader_.Complete(Shown);
    // The running read ahead of "b" is kept so it can be delivered after AbandonAll and be seen to
    // be ignored.
    const ManualLoader::Read ahead = loader_.running[int(Prefetch)];
    sequence_.AbandonAll();
    EXPECT_FALSE(loader_.Running(Prefetch));
    loader_.Deliver(ahead);
    EXPECT_TRUE(sequence_.PrefetchedPath().isEmpty());
    EXPECT_EQ(sequence_.Pending(), Pending::None);

    Go(1);
    EXPECT_EQ(loader_.RunningPath(Shown), "b") << "after abandoning, b is read from its file";
}

TEST_F(LoadSequenceTest, AFullSizeReadServesOnlyThePictureStillOnScreen) {
    Go(0);
    // The first request comes before "a" has arrived and starts nothing; the later two are made
    // once "a" is on screen and start a single full-size read.
    sequence_.RequestFullSize();
    EXPECT_FALSE(loader_.Running(TLoadSlot::FullSize)) << "not while the picture is read";
    loader_.Complete(Shown);
    sequence_.RequestFullSize();
    sequence_.RequestFullSize();
    EXPECT_EQ(loader_.StartedPaths(TLoadSlot::FullSize), QStringList{"a"}) << "asked once";
    loader_.Complete(TLoadSlot::FullSize, QSize(4000, 3000));
    EXPECT_EQ(sharper_, QStringList{"a"});
    sequence_.RequestFullSize();
    EXPECT_EQ(loader_.StartedPaths(TLoadSlot::FullSize).size(), 1) << "already at full size";

    loader_.Complete(Prefetch);
    Go(1);
    sequence_.RequestFullSize();
    // The full-size read of "b" is kept so its result can arrive after the step on to "c".
    const ManualLoader::Read late = loader_.running[int(TLoadSlot::FullSize)];
    loader_.Complete(Prefetch);
    Go(2); // a step before the full-size read of b has finished
    loader_.Deliver(late, QSize(4000, 3000));
    EXPECT_EQ(sharper_, QStringList{"a"}) << "b's full size never reaches c";
}

} // namespace
