#include "layout/progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

// An abort left over from the previous output must not stop the next one.
TEST(ProgressForm, EveryStartClearsTheAbortAndEnablesTheButton) {
    TProgressForm form;
    form.Start(5);
    form.BB_Abort->click();
    EXPECT_TRUE(form.IsAborted());
    EXPECT_FALSE(form.BB_Abort->isEnabled());
    form.Finish();
    EXPECT_FALSE(form.isVisible());

    form.Start(3);
    EXPECT_FALSE(form.IsAborted());
    EXPECT_TRUE(form.BB_Abort->isEnabled());
    form.BB_Abort->click();
    form.Start(3); // still shown: no show handler runs, the flag is cleared all the same
    EXPECT_FALSE(form.IsAborted());
    EXPECT_TRUE(form.BB_Abort->isEnabled());
}

TEST(ProgressForm, StartShowsAnEmptyTextAndTheBarAtOne) {
    TProgressForm form;
    form.SetText(QStringLiteral("old"));
    form.Start(4);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.LA_Progress->text().isEmpty());
    EXPECT_EQ(form.ProgressBar1->maximum(), 4);
    EXPECT_EQ(form.ProgressBar1->value(), 1);
    for (int i = 0; i < 5; ++i)
        form.Step();
    EXPECT_EQ(form.ProgressBar1->value(), 4);
    form.Finish();
}
