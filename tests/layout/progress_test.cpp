#include "layout/progress.h"
#include "layout/widgetlookup.h"

#include <QEvent>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

// An abort left over from the previous output must not stop the next one.
TEST(ProgressForm, EveryStartClearsTheAbortAndEnablesTheButton) {
    TProgressForm form;
    form.Start(5);
    Child<QPushButton>(form, "abortButton")->click();
    EXPECT_TRUE(form.IsAborted());
    EXPECT_FALSE(Child<QPushButton>(form, "abortButton")->isEnabled());
    form.Finish();
    EXPECT_FALSE(form.isVisible());

    form.Start(3);
    EXPECT_FALSE(form.IsAborted());
    EXPECT_TRUE(Child<QPushButton>(form, "abortButton")->isEnabled());
    Child<QPushButton>(form, "abortButton")->click();
    form.Start(3); // still shown: no show handler runs, the flag is cleared all the same
    EXPECT_FALSE(form.IsAborted());
    EXPECT_TRUE(Child<QPushButton>(form, "abortButton")->isEnabled());
}

TEST(ProgressForm, StartShowsAnEmptyTextAndTheBarAtOne) {
    TProgressForm form;
    form.SetText(QStringLiteral("old"));
    form.Start(4);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Child<QLabel>(form, "progressLabel")->text().isEmpty());
    EXPECT_EQ(Child<QProgressBar>(form, "progressBar")->maximum(), 4);
    EXPECT_EQ(Child<QProgressBar>(form, "progressBar")->value(), 1);
    for (int i = 0; i < 5; ++i)
        form.Step();
    EXPECT_EQ(Child<QProgressBar>(form, "progressBar")->value(), 4);
    form.Finish();
}

namespace {

// Counts the paint events that reach each widget it watches.
class PaintCounter : public QObject {
public:
    QMap<QObject*, int> Paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints[watched];
        return false;
    }
};

} // namespace

// The outputs let events through only between pages: the text, the bar and the Abort button
// must be painted by the time Start returns, not when the first page is done.
TEST(ProgressForm, StartPaintsTextBarAndAbortButtonAtOnce) {
    TProgressForm form;
    PaintCounter counter;
    const QList<QWidget*> parts{&form, Child<QLabel>(form, "progressLabel"),
                                Child<QProgressBar>(form, "progressBar"),
                                Child<QPushButton>(form, "abortButton")};
    for (QWidget* part : parts)
        part->installEventFilter(&counter);
    form.Start(4);
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_TRUE(form.windowHandle()->isExposed());
    for (QWidget* part : parts)
        EXPECT_GE(counter.Paints.value(part), 1) << part->metaObject()->className();
    form.Finish();
}
