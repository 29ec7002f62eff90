/*
 * Tests a spin box that reports a user's change through Settled only after SettleTime passes with
 * no further change, and only the last value of a burst. SetValueSilently sets a value without
 * reporting and drops any pending change. Flush reports a pending change at once. Hiding the box
 * drops a pending change. A typed value outside the range is never reported and is brought into
 * range when focus leaves or on Flush.
 */
#include "platform/widgets/spinedit.h"

#include "browsertestsupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Lets the events run for a while: long enough for a wait that should not report to run out.
void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    // The condition only turns true after ms, and the extra second keeps waitUntil from timing out
    // first.
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

class SpinEditTest : public testing::Test {
protected:
    // The starting value is set silently so set-up reports nothing, and the window is shown
    // because a hidden box drops its changes.
    void SetUp() override {
        edit_ = new TSpinEdit(&window_);
        edit_->setRange(1, 15);
        edit_->SetValueSilently(2);
        QObject::connect(edit_, &TSpinEdit::Settled, [this](int value) { settled_ << value; });
        window_.show();
    }

    // Types the text into the box as a user would, replacing what it holds.
    void type(const QString& text) {
        // Selecting everything first makes the typed text replace the old value.
        edit_->selectAll();
        for (QChar c : text) {
            // Maps a digit to its key by its offset from '0', so '1' gives Key_1. Only digits are
            // meant to be typed here.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(edit_, &press);
        }
    }

    QWidget window_;
    TSpinEdit* edit_ = nullptr;
    QList<int> settled_;
};

TEST_F(SpinEditTest, ABurstOfChangesSettlesOnceWithTheLastValue) {
    edit_->stepUp();
    edit_->stepUp();
    type(QStringLiteral("12"));
    EXPECT_TRUE(settled_.isEmpty()) << "nothing is reported before the wait runs out";
    ASSERT_TRUE(waitUntil([&] { return !settled_.isEmpty(); }));
    // Runs any report still queued, so the check proves there was exactly one.
    QCoreApplication::processEvents();
    EXPECT_EQ(settled_, QList<int>{12});
}

TEST_F(SpinEditTest, AValueSetByCodeReportsNothing) {
    edit_->SetValueSilently(7);
    EXPECT_FALSE(edit_->IsPending());
    EXPECT_EQ(edit_->value(), 7);
    edit_->stepUp();
    edit_->SetValueSilently(3); // drops the user's change still waiting
    EXPECT_FALSE(edit_->IsPending());
    // Waits past SettleTime, so a report that was still waiting would have arrived.
    pause(TSpinEdit::SettleTime + 100);
    EXPECT_TRUE(settled_.isEmpty());
}

TEST_F(SpinEditTest, FlushReportsAWaitingChangeAtOnceAndAHiddenBoxNothingLater) {
    edit_->Flush();
    EXPECT_TRUE(settled_.isEmpty()) << "nothing waits";
    edit_->stepUp();
    // 2 stepped up to 3 is reported without any wait.
    edit_->Flush();
    EXPECT_EQ(settled_, QList<int>{3});

    edit_->stepUp();
    // Hiding drops the pending step to 4, so 4 is never reported.
    window_.hide();
    EXPECT_FALSE(edit_->IsPending());
    pause(TSpinEdit::SettleTime + 100);
    EXPECT_EQ(settled_, QList<int>{3}) << "a change never fires on a hidden window";
}

TEST_F(SpinEditTest, ATypedValueOutsideTheRangeIsNeverTakenAndCorrectedAtFocusLoss) {
    const struct {
        const char* typed;
        int whileTyping; // the value the box reports meanwhile
        int afterFocusLoss;
    } cases[] = {
        {"0", 2, 1},
        {"16", 1, 15}, // "1" is taken on the way; 16 only once the focus leaves, as 15
        {"9", 9, 9},
    };
    for (const auto& c : cases) {
        edit_->SetValueSilently(2);
        settled_.clear();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit_->value(), c.whileTyping) << c.typed;
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit_, &out);
        EXPECT_EQ(edit_->value(), c.afterFocusLoss) << c.typed;
        // Any report made while typing or at focus loss must lie inside 1 to 15.
        edit_->Flush();
        for (int value : settled_)
            EXPECT_TRUE(value >= 1 && value <= 15) << c.typed << " reported " << value;
    }
}

// A margin box (0 to 25) holding 3: the "0" of "30" must not be swallowed, or the user who
// typed 30 gets 3.
TEST_F(SpinEditTest, DigitsBeyondTheRangeStayUntilTheFocusLeaves) {
    edit_->setRange(0, 25);
    edit_->SetValueSilently(3);
    const struct {
        const char* typed;
        const char* shown;
        int afterFocusLoss;
    } cases[] = {
        {"30", "30", 25},
        {"7", "7", 7},
        {"250", "25", 25}, // more digits than the maximum has: the last one is refused
        {"3a", "3", 3},
    };
    for (const auto& c : cases) {
        edit_->SetValueSilently(3);
        settled_.clear();
        edit_->setFocus();
        edit_->selectAll();
        QTest::keyClicks(edit_, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit_->text(), QString::fromLatin1(c.shown)) << c.typed;
        // Even after the settle time, a shown value such as 30 is never reported.
        pause(TSpinEdit::SettleTime + 100);
        for (int value : settled_)
            EXPECT_TRUE(value >= 0 && value <= 25) << c.typed << " reported " << value;
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit_, &out);
        EXPECT_EQ(edit_->value(), c.afterFocusLoss) << c.typed;
    }
}

TEST_F(SpinEditTest, ANumberStillOutOfRangeIsBroughtInWhenTheWindowCloses) {
    edit_->selectAll();
    QTest::keyClicks(edit_, QStringLiteral("20"));
    pause(TSpinEdit::SettleTime + 100);
    EXPECT_TRUE(settled_.isEmpty()) << "20 is outside 1 to 15 and never reported";
    // Flush clamps 20 to 15 and reports it straight away.
    edit_->Flush();
    EXPECT_EQ(settled_, QList<int>{15});
}

} // namespace
