#include "platform/widgets/spinedit.h"

#include "browsertestsupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Lets the events run for a while: long enough for a wait that should not report to run out.
void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

class SpinEditTest : public testing::Test {
protected:
    void SetUp() override {
        edit_ = new TSpinEdit(&window_);
        edit_->setRange(1, 15);
        edit_->SetValueSilently(2);
        QObject::connect(edit_, &TSpinEdit::Settled, [this](int value) { settled_ << value; });
        window_.show();
    }

    // Types the text into the box as a user would, replacing what it holds.
    void type(const QString& text) {
        edit_->selectAll();
        for (QChar c : text) {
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
    pause(TSpinEdit::SettleTime + 100);
    EXPECT_TRUE(settled_.isEmpty());
}

TEST_F(SpinEditTest, FlushReportsAWaitingChangeAtOnceAndAHiddenBoxNothingLater) {
    edit_->Flush();
    EXPECT_TRUE(settled_.isEmpty()) << "nothing waits";
    edit_->stepUp();
    edit_->Flush();
    EXPECT_EQ(settled_, QList<int>{3});

    edit_->stepUp();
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
        {"16", 1, 1}, // "1" is taken on the way; the box refuses the "6"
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
        edit_->Flush();
        for (int value : settled_)
            EXPECT_TRUE(value >= 1 && value <= 15) << c.typed << " reported " << value;
    }
}

} // namespace
