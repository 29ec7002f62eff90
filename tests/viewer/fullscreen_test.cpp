/*
 * Tests the full-screen viewer over an in-memory picture list and a loader whose reads end only
 * when a test completes them. The fixture builds each viewer with a Prompts object that sends
 * every confirmation, error report, colour choice, Ctrl query and file removal into fixture
 * fields, so a test can steer the answers and check them afterwards. Most tests open the viewer
 * the way the main window does: ShowItem, then Complete on the Shown slot, then show. They then
 * drive it through keys, wheel events, actions and widgets found by object name. The checks read
 * back the shown name, the labels, the view's zoom and rotation, the slide timer and the list's
 * contents.
 */
#include "core/programoptions.h"
#include "core/session.h"
#include "fakesource.h"
#include "platform/settingsstore.h"
#include "platform/translation.h"
#include "platform/widgets/imageview.h"
#include "testsupport.h"
#include "viewer/fullscreen.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Short names for the two slots the tests complete most often; the full-size slot is spelled out
// where it is used.
constexpr TLoadSlot Shown = TLoadSlot::Shown;
constexpr TLoadSlot Prefetch = TLoadSlot::Prefetch;

// The viewer over a list in memory, reading through a loader the test finishes by hand, with
// every question answered by the test.
class FullScreenTest : public ::testing::Test {
protected:
    // Each test gets a fresh viewer with an idle ManualLoader and first-run options.
    void SetUp() override { Make(); }
    void TearDown() override {
        translator_.UseLanguage(QStringLiteral("en"), {});
    } // some tests switch it
    // Rebuilds the viewer in place; tests call it again after they change the language or stored
    // settings.
    void Make() {
        // The old viewer is destroyed before the new one is built, so the settings it writes on
        // destruction are already stored when the new constructor reads them.
        form_.reset();
        auto loader = std::make_unique<ManualLoader>();
        // The form takes ownership of the loader, so this raw pointer is valid only while form_
        // lives; every Make refreshes it.
        loader_ = loader.get();
        form_ = std::make_unique<TFullScreenForm>(session_, translator_, list_, std::move(loader),
                                                  std::make_unique<Prompts>(*this));
        // A fixed window size gives the fit-zoom, rectangle-zoom and panel-position checks a known
        // view area.
        form_->resize(800, 600);
    }
    // Every question answered and the file operation done by the test.
    class Prompts : public TViewerPrompts {
    public:
        explicit Prompts(FullScreenTest& test) : test_(test) {}
        // Records the question's text and returns answer_, so a test can check both what was asked
        // and which way it went.
        bool Confirm(QWidget&, const QString& text) override {
            test_.questions_.append(text);
            return test_.answer_;
        }
        // Errors are only collected, so a test counts them instead of seeing a dialog.
        void ReportError(QWidget&, const QString& text) override { test_.reports_.append(text); }
        // With chooseColor_ unset the answer is nullopt, which the viewer receives as a cancelled
        // dialog.
        std::optional<QColor> ChooseColor(QWidget&, const QColor& initial) override {
            return test_.chooseColor_ ? test_.chooseColor_(initial) : std::nullopt;
        }
        // The viewer asks this instead of reading the keyboard, so setting ctrl_ is enough to turn
        // steps into zooming without sending a Ctrl key.
        bool CtrlHeld() override { return test_.ctrl_; }
        // Records the path together with whether the removal is permanent, and succeeds or fails
        // according to removeSucceeds_; it never touches list_ itself.
        TOutcome RemoveFile(const QString& path, bool permanent) override {
            test_.removed_.append({path, permanent});
            return test_.removeSucceeds_ ? TOutcome::Success()
                                         : TOutcome::Failure(QStringLiteral("refused"));
        }

    private:
        FullScreenTest& test_;
    };
    TFullScreenForm& Form() { return *form_; }
    // The window's parts by the names it gives them.
    template <class T> T* Find(const char* name) {
        // Looks the part up by object name among all of the form's descendants.
        T* found = form_->findChild<T*>(QString::fromLatin1(name));
        // A missing name fails the test with that name, but the null is still returned to the
        // caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* Action(const char* name) { return Find<QAction>(name); }
    // Dereferences straight away, so a missing view ends the test at this point.
    TImageView& View() { return *Find<TImageView>("imageView"); }
    QTimer& SlideTimer() { return *Find<QTimer>("slideTimer"); }
    // The slide show's timer fires.
    void Tick() { QMetaObject::invokeMethod(&SlideTimer(), "timeout"); }
    // Opens the viewer at an item as the main window does, with the picture read.
    void OpenAt(int index, QSize picture = QSize(400, 300)) {
        // ASSERT_TRUE inside a void helper returns only from the helper, and the test then goes
        // on.
        ASSERT_TRUE(Form().ShowItem(index));
        // Completing the screen's read before the window shows puts the picture on screen at once;
        // the default 400×300 is smaller than the 800×600 window.
        loader_->Complete(Shown, picture);
        Form().show();
    }
    // Keeps only the file part of the shown path, for example "/pictures/a.jpg" gives "a.jpg".
    QString ShownName() const { return QFileInfo(form_->ShownPath()).fileName(); }
    // Sends only a press, with no release, straight to the form; the modifiers are whatever the
    // caller passes, as the keyboard would report them.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers the event synchronously, so its effects are visible on the next line.
        QApplication::sendEvent(form_.get(), &press);
    }
    // The vertical angle delta carries the notch: -120 is one standard Qt notch turned towards the
    // user, and 120 is one notch away.
    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form_.get(), &wheel);
    }

    // Declared first, so it is constructed before, and destroyed after, every other member.
    TemporaryUserFolders home_;
    // The viewer's switches as on a first run.
    TSession session_;
    TTranslator translator_;
    // Four pictures, each with the default size 1234567 and the same fixed modification time.
    FakeSource list_{{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}};
    ManualLoader* loader_ = nullptr;
    // Declared after the session, translator and list passed to its constructor, so the viewer is
    // destroyed before them.
    std::unique_ptr<TFullScreenForm> form_;
    QStringList questions_;
    QStringList reports_;
    QList<std::pair<QString, bool>> removed_;
    // By default every confirmation is accepted and every removal succeeds.
    bool answer_ = true;
    bool removeSucceeds_ = true;
    bool ctrl_ = false;
    // The colour dialog's answer; cancelled when unset.
    std::function<std::optional<QColor>(const QColor& initial)> chooseColor_;
};

// Both an empty list and a list with no picture names must leave ShowItem false; these viewers are
// built without a Prompts object.
TEST_F(FullScreenTest, NothingToShowLeavesTheViewerClosed) {
    FakeSource empty;
    TFullScreenForm viewer(session_, translator_, empty, std::make_unique<ManualLoader>());
    EXPECT_FALSE(viewer.ShowItem(0));
    FakeSource noPictures({"a.txt", "b.mov"});
    TFullScreenForm other(session_, translator_, noPictures, std::make_unique<ManualLoader>());
    EXPECT_FALSE(other.ShowItem(0));
    EXPECT_FALSE(other.isVisible());
}

TEST_F(FullScreenTest, StepsShowOverlaysAndTheTickOfTheShownItem) {
    // Item b is ticked so that stepping onto it shows the print mark checked, and item c has a
    // null time so that its date and time labels come out empty.
    list_.items[1].ticked = true;
    list_.items[2].modified = QDateTime();
    OpenAt(0);
    EXPECT_EQ(ShownName(), "a.jpg");
    EXPECT_EQ(Find<QLabel>("fileNameLabel")->text(), "a.jpg");
    EXPECT_FALSE(Find<QLabel>("fileDateLabel")->text().isEmpty());
    EXPECT_EQ(Find<QLabel>("fileSizeLabel")->text(), QStringLiteral("1,234,567"))
        << "an English interface";
    EXPECT_TRUE(Find<QFrame>("fileNamePanel")->isVisible());
    EXPECT_TRUE(Find<QFrame>("fileDataPanel")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("printMarkButton")->isChecked());
    // Opening at item 0 with the default forward direction starts reading the next item, b, ahead.
    EXPECT_EQ(loader_->RunningPath(Prefetch), FakeSource::PathOf("b.jpg"));

    // Space steps forward; Backspace further down steps back and turns Direction to -1.
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownName(), "b.jpg");
    EXPECT_TRUE(Find<QToolButton>("printMarkButton")->isChecked()) << "the mark mirrors b's tick";
    Action("nextAction")->trigger();
    EXPECT_EQ(ShownName(), "c.jpg");
    EXPECT_TRUE(Find<QLabel>("fileDateLabel")->text().isEmpty()) << "no time known";
    EXPECT_TRUE(Find<QLabel>("fileTimeLabel")->text().isEmpty());
    EXPECT_FALSE(Find<QLabel>("fileSizeLabel")->text().isEmpty());

    Key(Qt::Key_Backspace);
    EXPECT_EQ(ShownName(), "b.jpg");
    EXPECT_EQ(Form().Direction(), -1);
    // From b, two steps back reach a and then wrap around to the last item, d.
    Action("previousAction")->trigger();
    Action("previousAction")->trigger();
    EXPECT_EQ(ShownName(), "d.jpg") << "wraps backward";

    // Each display switch both hides its panel and is written into the session's options.
    Action("showFilenameAction")->trigger(); // off
    EXPECT_FALSE(session_.Options().ShowFilename);
    EXPECT_FALSE(Find<QFrame>("fileNamePanel")->isVisible());
    Action("showFileDataAction")->trigger();
    EXPECT_FALSE(Find<QFrame>("fileDataPanel")->isVisible());
    Action("showFilenameAction")->trigger(); // on again
    EXPECT_TRUE(Find<QFrame>("fileNamePanel")->isVisible());
}

// The file data as a user of each language reads it: the interface's language chooses the
// formats, whatever the system's locale (here the tests' own).
TEST_F(FullScreenTest, FileDataInEachLanguage) {
    // The expected long date and digit grouping for each interface language, all for the list's
    // fixed time and size.
    const struct {
        const char* language;
        const char* date;
        const char* size;
    } cases[] = {
        {"en", "Friday, May 17, 2024", "1,234,567"},
        {"de", "Freitag, 17. Mai 2024", "1.234.567"},
        {"es", "viernes, 17 de mayo de 2024", "1.234.567"},
    };
    for (const auto& c : cases) {
        // The language is set before Make, so the new viewer picks its formats while it is being
        // built.
        translator_.UseLanguage(QString::fromLatin1(c.language), {});
        Make();
        OpenAt(0);
        EXPECT_EQ(Find<QLabel>("fileDateLabel")->text().toStdString(), c.date) << c.language;
        EXPECT_EQ(Find<QLabel>("fileSizeLabel")->text().toStdString(), c.size) << c.language;
    }
}

// Stepping back sets Direction to -1; after closing and reopening at item 2, the read ahead goes
// to item 1, b, instead of wrapping forward to d.
TEST_F(FullScreenTest, TheDirectionOutlastsClosingAndTheNextOpenReadsAheadBackward) {
    OpenAt(2);
    Action("previousAction")->trigger();
    Form().CloseViewer();
    // Only the record of started reads is cleared; the running array still holds each slot's last
    // read.
    loader_->started.clear();
    OpenAt(2);
    EXPECT_EQ(loader_->RunningPath(Prefetch), FakeSource::PathOf("b.jpg"));
}

namespace {

// Runs an action when a widget is shown, once the showing is done.
class WhenShown : public QObject {
public:
    // Filters the widget's own events without taking them from it.
    WhenShown(QWidget& widget, std::function<void()> act) : act_(std::move(act)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // The action is queued with a zero-delay timer, so it runs after the Show has been fully
        // handled; std::exchange empties act_, so only the first Show triggers it.
        if (event->type() == QEvent::Show && act_)
            QTimer::singleShot(0, this, std::exchange(act_, nullptr));
        // Returning false lets the Show event reach the widget as usual.
        return false;
    }

private:
    std::function<void()> act_;
};

} // namespace

// The main window hands over to the viewer and waits for the first picture only briefly: a
// read that ends at once is on screen when the viewer shows; one that takes its time goes on
// in the open viewer, which answers the user meanwhile (the wait cursor over the black view)
// and shows the picture when the read ends.
TEST_F(FullScreenTest, OpeningWaitsForAQuickReadButNeverForASlowOne) {
    const struct {
        const char* name;
        bool readEndsAtOnce;
    } cases[] = {{"a quick read", true}, {"a slow read", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // A quick read ends on the event loop's first turn, before the viewer has finished
        // opening.
        if (c.readEndsAtOnce)
            QTimer::singleShot(0, &Form(), [this] { loader_->Complete(Shown); });
        // A viewer that waits for the read would never show: the read is let go after a while
        // so that the test ends.
        bool shown = false;
        // A safety timer: if the viewer has not shown after 10 seconds, the read is completed so
        // that Open can go on.
        QTimer::singleShot(10000, &Form(), [this, &shown] {
            if (!shown && loader_->Running(Shown))
                loader_->Complete(Shown);
        });
        bool pictureWhenShown = true, pictureAfterTheRead = false;
        Qt::CursorShape cursorWhenShown = Qt::ArrowCursor;
        // When the viewer shows, the check records whether a picture is up and which cursor the
        // view has, completes a read that is still running, and sends Return to close the viewer
        // so that Open comes back.
        const WhenShown check(Form(), [&] {
            shown = true;
            pictureWhenShown = View().HasPicture();
            cursorWhenShown = View().cursor().shape();
            if (loader_->Running(Shown))
                loader_->Complete(Shown);
            pictureAfterTheRead = View().HasPicture();
            Key(Qt::Key_Return);
        });
        // Open runs while the viewer is on screen and returns once Return has closed it; that is
        // why the checks on shown and the picture come after it.
        EXPECT_EQ(Form().Open(0, false), 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(pictureAfterTheRead);
        if (c.readEndsAtOnce) {
            EXPECT_TRUE(pictureWhenShown) << "the viewer showed before a quick picture";
        } else {
            EXPECT_FALSE(pictureWhenShown) << "the viewer waited for the slow picture";
            EXPECT_EQ(cursorWhenShown, Qt::WaitCursor);
        }
    }
}

TEST_F(FullScreenTest, AFailedReadShowsTheErrorNotThePreviousPicture) {
    OpenAt(0);
    ASSERT_TRUE(View().HasPicture());
    Form().ShowNext();
    // An empty size with fail set delivers an error result whose text names the path.
    loader_->Complete(Shown, {}, true);
    EXPECT_FALSE(View().HasPicture());
    EXPECT_TRUE(View().Message().contains("b.jpg"));
    EXPECT_EQ(Find<QLabel>("fileNameLabel")->text(), "b.jpg");
}

// Ctrl is reported through the prompts object, not through the key's modifiers.
TEST_F(FullScreenTest, TheCtrlKeyTurnsStepsIntoZoomAndTheWheelFollowsTheOption) {
    OpenAt(0);
    TImageView& view = View();
    // The zoom is a factor here: each step out multiplies by 0.9, so Ctrl+Space gives fitted × 0.9
    // and the Ctrl+wheel step after it gives fitted × 0.81.
    const double fitted = view.Zoom();

    ctrl_ = true;
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownName(), "a.jpg");
    EXPECT_NEAR(view.Zoom(), fitted * 0.9, 1e-9) << "Ctrl+Space zooms out";
    Wheel(-120); // towards the user: "Next", which Ctrl turns into zooming out
    EXPECT_NEAR(view.Zoom(), fitted * 0.81, 1e-9);
    ctrl_ = false;

    Wheel(-120);
    EXPECT_EQ(ShownName(), "b.jpg") << "wheel down steps on";
    // Each step's read is completed before the next wheel event, so every step starts from a
    // picture on screen.
    loader_->Complete(Shown);
    Wheel(120);
    EXPECT_EQ(ShownName(), "a.jpg") << "wheel up steps back";
    loader_->Complete(Shown);

    // With MouseWheelZoom set, a notch towards the user zooms in by × 1.1 instead of stepping.
    TOptions wheelZooms = session_.Options();
    wheelZooms.MouseWheelZoom = true;
    session_.SetOptions(wheelZooms);
    const double before = view.Zoom();
    Wheel(-120);
    EXPECT_EQ(ShownName(), "a.jpg");
    EXPECT_NEAR(view.Zoom(), before * 1.1, 1e-9) << "wheel down zooms in";
}

TEST_F(FullScreenTest, ZoomFitAndRotation) {
    // With no picture yet, zoom commands change nothing and no picture appears.
    Form().Zoom(TZoomCommand::FitToWidth); // nothing shown yet
    Form().Zoom(TZoomCommand::ZoomIn);
    EXPECT_FALSE(View().HasPicture());

    // A 1600×1200 picture in an 800×600 window fits only below 100 %, so it comes up shrunk to the
    // fit zoom.
    OpenAt(0, QSize(1600, 1200)); // larger than the view: shrunk to fit
    TImageView& view = View();
    EXPECT_TRUE(view.AutoShrink());
    EXPECT_LT(view.FitZoom(), 100);
    EXPECT_DOUBLE_EQ(view.Zoom(), view.FitZoom());

    Form().Zoom(TZoomCommand::OriginalSize);
    EXPECT_DOUBLE_EQ(view.Zoom(), 100);
    EXPECT_FALSE(view.AutoShrink()) << "a zoom command switches auto-fit off";
    // 399 × 1.1 gives 438.9; the second press leaves 438.9 unchanged, so a step that would pass
    // the maximum is not taken, rather than cut to the limit.
    view.SetZoom(399);
    Key(Qt::Key_Equal);
    EXPECT_NEAR(view.Zoom(), 438.9, 1e-9);
    Key(Qt::Key_Equal);
    EXPECT_NEAR(view.Zoom(), 438.9, 1e-9) << "at the limit";

    // A right turn swaps width and height; two left turns after it leave a net quarter turn left,
    // which has the same swapped size.
    Action("rotateRightAction")->trigger();
    EXPECT_EQ(view.SourceSize(), QSize(1200, 1600));
    Action("rotateLeftAction")->trigger();
    Action("rotateLeftAction")->trigger();
    EXPECT_EQ(view.SourceSize(), QSize(1200, 1600));

    // FitToScreen turns both shrinking and stretching back on.
    Form().Zoom(TZoomCommand::FitToScreen);
    EXPECT_TRUE(view.AutoShrink());
    EXPECT_TRUE(view.AutoStretch());
    // The read ahead of b is finished so that the step forward can use it; stepping back to a
    // starts a new read, which comes up unrotated.
    loader_->Complete(Prefetch);
    Form().ShowNext();
    Form().ShowPrevious();
    loader_->Complete(Shown, QSize(1600, 1200));
    EXPECT_EQ(view.SourceSize(), QSize(1600, 1200)) << "stepping back shows it unrotated";
}

TEST_F(FullScreenTest, ZoomingPastTheScreensReadGetsThePicturesOwnPixels) {
    ASSERT_TRUE(Form().ShowItem(0));
    // The screen's read decodes a 4000×3000 picture at 1000×750 and reports the larger source
    // size.
    loader_->Complete(Shown, QSize(1000, 750), false, QSize(4000, 3000)); // decoded at 1/4
    TImageView& view = View();
    EXPECT_FALSE(loader_->Running(TLoadSlot::FullSize)) << "fitted: the screen's read serves";
    Action("rotateRightAction")->trigger();
    // At 100 % the reduced copy has too few pixels, so a full-size read of the same path starts.
    Form().Zoom(TZoomCommand::OriginalSize);
    ASSERT_EQ(loader_->RunningPath(TLoadSlot::FullSize), FakeSource::PathOf("a.jpg"));
    const QPoint scroll = view.ScrollPosition();
    // The full picture replaces the reduced one turned the way the view was, keeping the zoom and
    // the scroll position.
    loader_->Complete(TLoadSlot::FullSize, QSize(4000, 3000));
    EXPECT_EQ(view.Picture().size(), QSize(3000, 4000)) << "turned as the view was";
    EXPECT_DOUBLE_EQ(view.Zoom(), 100);
    EXPECT_EQ(view.ScrollPosition(), scroll);
}

TEST_F(FullScreenTest, ShiftStartsTheRectangleZoomUntilItIsReleased) {
    OpenAt(0);
    // Shift's own press and release carry the state before them, as the keyboard reports.
    Key(Qt::Key_Shift);
    EXPECT_EQ(View().Interaction(), TViewInteraction::ZoomRect);
    EXPECT_TRUE(View().AutoShrink()) << "the fit mode holds until a zoom";
    // Shift+Delete removes permanently even while the rectangle zoom is on; the confirmation is
    // accepted by answer_.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(removed_, (QList<std::pair<QString, bool>>{{FakeSource::PathOf("a.jpg"), true}}))
        << "Shift+Delete still deletes for good";
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(&Form(), &other);
    EXPECT_EQ(View().Interaction(), TViewInteraction::ZoomRect)
        << "still held after another key's release";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&Form(), &release);
    EXPECT_EQ(View().Interaction(), TViewInteraction::Scroll);
    EXPECT_TRUE(View().AutoShrink());

    // A rectangle zoomed into switches auto-fit off, so that the zoom stays.
    loader_->Complete(Shown, QSize(1600, 1200));
    TImageView& view = View();
    const double fitted = view.Zoom();
    Key(Qt::Key_Shift);
    // A drag from (100,100) to (300,250) covers 200 by 150 pixels, a quarter of the 800-pixel
    // width, so the zoom grows about four times, within 10 %.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(300, 250));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    EXPECT_NEAR(view.Zoom(), fitted * 4, fitted * 0.1) << "a rectangle a quarter of the view wide";
    EXPECT_FALSE(view.AutoShrink());
}

TEST_F(FullScreenTest, DeletionActsOnThePictureOnScreen) {
    OpenAt(1);
    // One confirmation names b; the permanent removal drops b from the list, and c moves into
    // index 1 and is shown.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_TRUE(questions_[0].contains("b.jpg"));
    EXPECT_EQ(removed_, (QList<std::pair<QString, bool>>{{FakeSource::PathOf("b.jpg"), true}}));
    EXPECT_EQ(list_.Names(), QStringList({"a.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(ShownName(), "c.jpg") << "the item that followed now has its index";

    // Another file arrives before the shown one while the viewer is open.
    list_.items.insert(0, FakeSource::Item{"0.jpg"});
    removed_.clear();
    // A delete without Shift asks for a removal that is not permanent.
    Action("deleteAction")->trigger();
    EXPECT_EQ(removed_, (QList<std::pair<QString, bool>>{{FakeSource::PathOf("c.jpg"), false}}))
        << "by its path, not by the index it was shown from";
    EXPECT_EQ(list_.Names(), QStringList({"0.jpg", "a.jpg", "d.jpg"}));
    EXPECT_EQ(ShownName(), "d.jpg");

    // When the question is declined, nothing is removed and d's read starts again.
    answer_ = false;
    removed_.clear();
    Action("deleteAction")->trigger();
    EXPECT_TRUE(removed_.isEmpty()) << "declined";
    EXPECT_EQ(ShownName(), "d.jpg");
    EXPECT_EQ(loader_->RunningPath(Shown), FakeSource::PathOf("d.jpg")) << "read again";

    answer_ = true;
    // A refused removal produces one report and no second, permanent attempt, and the list keeps
    // its three items.
    removeSucceeds_ = false;
    Action("deleteAction")->trigger();
    EXPECT_EQ(reports_.size(), 1) << "a failure is reported";
    EXPECT_EQ(removed_, (QList<std::pair<QString, bool>>{{FakeSource::PathOf("d.jpg"), false}}))
        << "and never retried for good";
    EXPECT_EQ(list_.Count(), 3);
}

TEST_F(FullScreenTest, DeletingTheOnlyItemClosesTheViewerAndStopsTheShow) {
    // The list is reassigned in place, so the viewer built by SetUp keeps reading the same object,
    // which now holds one item.
    list_ = FakeSource({"only.jpg"});
    OpenAt(0);
    Form().StartStopSlideShow();
    ASSERT_TRUE(SlideTimer().isActive());
    // Removing the last item leaves nothing to show, so the viewer hides and the show stops with
    // its Stop button checked.
    Action("deleteAction")->trigger();
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_FALSE(SlideTimer().isActive());
    EXPECT_TRUE(Find<QToolButton>("stopButton")->isChecked());
}

TEST_F(FullScreenTest, EveryWayOfClosingStopsTheShowAndAbandonsTheReads) {
    // Four ways to close: the close action, close(), reject(), and the Return key.
    const std::function<void(TFullScreenForm&)> ways[] = {
        [this](TFullScreenForm&) { Action("closeAction")->trigger(); },
        [](TFullScreenForm& f) { f.close(); },
        [](TFullScreenForm& f) { f.reject(); },
        [this](TFullScreenForm&) { Key(Qt::Key_Return); },
    };
    for (const auto& closeIt : ways) {
        OpenAt(0);
        Form().StartStopSlideShow();
        ASSERT_TRUE(SlideTimer().isActive());
        ASSERT_TRUE(Find<QFrame>("slideShowPanel")->isVisible());
        // Stepping starts a read for the screen that the close has to abandon.
        Form().ShowNext(); // a read for the screen is running
        // Copied before the close, because Cancel clears the slot's running flag but leaves its
        // Read in the array.
        const ManualLoader::Read late = loader_->running[int(Shown)];
        closeIt(Form());
        EXPECT_FALSE(Form().isVisible());
        EXPECT_FALSE(SlideTimer().isActive());
        EXPECT_TRUE(Find<QToolButton>("stopButton")->isChecked());
        EXPECT_FALSE(Find<QFrame>("slideShowPanel")->isVisible());
        // Delivers the result of the cancelled read as a worker that finished anyway would; the
        // view must stay empty and nothing may be pending.
        loader_->Deliver(late);
        EXPECT_FALSE(View().HasPicture()) << "a read finishing late is dropped";
        EXPECT_EQ(Form().Loads().Pending(), TLoadSequence::TPending::None);
    }
}

TEST_F(FullScreenTest, SlideShowTicksDelayAndPanel) {
    OpenAt(0);
    Form().StartStopSlideShow();
    EXPECT_TRUE(Find<QToolButton>("startButton")->isChecked());
    // The default delay of 3000 ms.
    EXPECT_EQ(SlideTimer().interval(), 3000);
    // Stepping back sets Direction to -1 and shows d; the timer's tick still moves forward, back
    // to a, and resets Direction to 1.
    Form().ShowPrevious(); // Direction -1 ...
    Tick();                // ... but the show always moves on
    EXPECT_EQ(Form().Direction(), 1);
    EXPECT_EQ(ShownName(), "a.jpg");
    // The next tick moves on to b even though a's read has not been completed.
    Tick();
    EXPECT_EQ(ShownName(), "b.jpg") << "moves on while the previous picture still loads";

    // The spin box holds seconds and the timer milliseconds: 5 gives 5000, and the running show
    // keeps going.
    Find<QSpinBox>("slideDelayEdit")->setValue(5);
    EXPECT_EQ(SlideTimer().interval(), 5000);
    EXPECT_TRUE(SlideTimer().isActive());

    Action("showControlPanelAction")->trigger(); // unchecked
    EXPECT_FALSE(Find<QFrame>("slideShowPanel")->isVisible());
    EXPECT_TRUE(SlideTimer().isActive());
    // Pause checks its button and stops the timer; start/stop after a pause resumes, even with the
    // panel hidden.
    Action("pauseAction")->trigger();
    EXPECT_TRUE(Find<QToolButton>("pauseButton")->isChecked());
    EXPECT_FALSE(SlideTimer().isActive());
    Action("startStopAction")->trigger(); // paused with the panel hidden: resumes
    EXPECT_TRUE(SlideTimer().isActive());
    // The current settings keep the delay in milliseconds and the panel's hidden state.
    EXPECT_EQ(Form().CurrentSettings().SlideshowDelay, 5000);
    EXPECT_FALSE(Form().CurrentSettings().ShowControlPanel);
}

TEST_F(FullScreenTest, ThePrintMarkTicksTheShownPicture) {
    OpenAt(2);
    // Each click on the mark toggles the tick of item 2, the shown picture.
    Find<QToolButton>("printMarkButton")->click();
    EXPECT_TRUE(list_.items[2].ticked);
    Find<QToolButton>("printMarkButton")->click();
    EXPECT_FALSE(list_.items[2].ticked);

    // Hiding the mark writes the option off and hides its panel, but F12 still ticks the picture
    // and checks the button.
    Action("showPrintMarkAction")->trigger(); // hidden
    EXPECT_FALSE(session_.Options().ShowPrintMark);
    EXPECT_FALSE(Find<QFrame>("printMarkPanel")->isVisible());
    Action("markForPrintingAction")->trigger();
    EXPECT_TRUE(list_.items[2].ticked) << "F12 works with the mark hidden";
    EXPECT_TRUE(Find<QToolButton>("printMarkButton")->isChecked());

    // With the first item removed, c sits at index 1; F12 finds it by its path and clears the tick
    // it had.
    list_.items.removeAt(0); // the list moved under the viewer
    Action("markForPrintingAction")->trigger();
    EXPECT_FALSE(list_.items[1].ticked) << "the shown picture, found by its path";
}

TEST_F(FullScreenTest, SettingsAreReadAtCreationAndWrittenAtDestruction) {
    // A moved panel, a chosen colour, an opaque data panel and a 7-second delay all have to
    // survive a destroy-and-rebuild.
    Find<QFrame>("fileNamePanel")->move(125, 40);
    chooseColor_ = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 200)); };
    Action("fileNameColorAction")->trigger();
    Action("fileDataTransparentAction")->trigger(); // off
    Find<QSpinBox>("slideDelayEdit")->setValue(7);
    const TViewerSettings written = Form().CurrentSettings();
    Make(); // destroys the first viewer, which writes, and creates one that reads
    EXPECT_EQ(Form().CurrentSettings(), written);
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->pos(), QPoint(125, 40));
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->palette().color(QPalette::Window), QColor(0, 0, 200));
    EXPECT_TRUE(Find<QFrame>("fileDataPanel")->autoFillBackground());
    EXPECT_EQ(Find<QSpinBox>("slideDelayEdit")->value(), 7);

    // Restoring the default position moves both panels back but keeps their colours.
    Action("restoreDefaultPositionAction")->trigger();
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->pos(), QPoint(10, 5));
    EXPECT_EQ(Find<QFrame>("fileDataPanel")->pos(), QPoint(10, 30));
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->palette().color(QPalette::Window), QColor(0, 0, 200));

    // The viewer is destroyed first so that its writes on destruction do not overwrite the values
    // stored next.
    form_.reset();
    {
        // The braces end the store's life before Make, so the new viewer reads what was written
        // here.
        TSettingsStore store;
        store.WriteInteger(QStringLiteral("Viewer"), QStringLiteral("SlideshowDelay"), 0);
        store.WriteInteger(QStringLiteral("Viewer"), QStringLiteral("FilenamePosLeft"), INT32_MAX);
    }
    Make();
    // A stored delay of 0 comes back as a 1000 ms interval.
    EXPECT_EQ(SlideTimer().interval(), 1000) << "a stored delay is brought into range";
    // INT32_MAX plus a panel's width would overflow an int; the panel comes back at 16777215,
    // which is 2^24 - 1.
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->x(), 16777215)
        << "so is a place whose right edge would overflow";
}

TEST_F(FullScreenTest, MenuShortcuts) {
    const struct {
        const char* action;
        QKeySequence key;
    } cases[] = {
        {"nextAction", QKeySequence(Qt::Key_PageDown)},
        {"previousAction", QKeySequence(Qt::Key_PageUp)},
        {"startStopAction", QKeySequence(Qt::Key_F8)},
        {"pauseAction", QKeySequence(Qt::Key_P)},
        {"zoomInAction", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
        {"zoomOutAction", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
        {"fitToScreenAction", QKeySequence(Qt::Key_0)},
        {"originalSizeAction", QKeySequence(Qt::Key_1)},
        {"rotateRightAction", QKeySequence(Qt::Key_Tab)},
        {"rotateLeftAction", QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
        {"showFilenameAction", QKeySequence(Qt::Key_F1)},
        {"showFileDataAction", QKeySequence(Qt::Key_F2)},
        {"showPrintMarkAction", QKeySequence(Qt::Key_F5)},
        {"markForPrintingAction", QKeySequence(Qt::Key_F12)},
        {"closeAction", QKeySequence(Qt::Key_Escape)},
    };
    for (const auto& c : cases) {
        QAction* action = Action(c.action);
        // contains is used because an action may carry several shortcuts.
        EXPECT_TRUE(action->shortcuts().contains(c.key)) << action->text().toStdString();
    }
    // Delete has no menu shortcut; the key handler deals with it.
    EXPECT_TRUE(Action("deleteAction")->shortcut().isEmpty()) << "Delete is the key handler's";
    // The menu shows an action's first shortcut.
    EXPECT_EQ(Action("rotateLeftAction")->shortcut().toString(QKeySequence::NativeText),
              QStringLiteral("Shift+Tab"));
}

// As the keyboard sends them: Shift goes down (and reaches the key handler, which enters the
// rectangle zoom), Tab comes as Shift+Backtab, then Shift comes up.
TEST_F(FullScreenTest, TurningTheViewBackWithShiftTabFitsThePictureAgain) {
    // The window is activated and waited for before QTest sends its keys.
    OpenAt(0, QSize(1600, 1200));
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    TImageView& view = View();
    ASSERT_TRUE(view.AutoShrink());
    const double fitted = view.Zoom();
    ASSERT_DOUBLE_EQ(fitted, view.FitZoom());

    // Tab turns the picture right; with auto-fit on, it is fitted again at its new shape.
    QTest::keyClick(&Form(), Qt::Key_Tab);
    EXPECT_EQ(view.SourceSize(), QSize(1200, 1600));
    EXPECT_DOUBLE_EQ(view.Zoom(), view.FitZoom()) << "turned and fitted";

    // Shift, then Shift+Backtab, then the release of Shift turns the picture back and fits it
    // again; the rectangle zoom that Shift entered does not switch auto-fit off.
    QTest::keyPress(&Form(), Qt::Key_Shift);
    QTest::keyClick(&Form(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyRelease(&Form(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view.SourceSize(), QSize(1600, 1200)) << "Shift+Tab turns it back";
    EXPECT_DOUBLE_EQ(view.Zoom(), fitted) << "and fits it to the screen again";
    EXPECT_TRUE(view.AutoShrink()) << "the fit mode holds for the next pictures";

    // Without auto-fit, the zoom set by hand stays through both turns.
    Form().Zoom(TZoomCommand::ZoomOut);
    const double chosen = view.Zoom();
    QTest::keyClick(&Form(), Qt::Key_Tab);
    QTest::keyPress(&Form(), Qt::Key_Shift);
    QTest::keyClick(&Form(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyRelease(&Form(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(view.Zoom(), chosen);
}

// A press on a panel or on one of its texts picks it up, with the mouse as the window system
// reports it; the panel's buttons keep their own clicks.
TEST_F(FullScreenTest, PanelsFollowTheMouseOnAGridOfFive) {
    OpenAt(0);
    // Starting the show makes the control panel visible, so it can be dragged.
    Form().StartStopSlideShow(); // the control panel shows
    // Builds each event at a global point and maps it into the target, so every event carries the
    // coordinates the window system would give it; a release has no buttons held.
    const auto mouse = [](QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, target->mapFromGlobal(at), at, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const struct {
        const char* handle;
        const char* panel;
        bool moves;
    } cases[] = {
        {"fileNameLabel", "fileNamePanel", true},     {"fileNamePanel", "fileNamePanel", true},
        {"fileSizeLabel", "fileDataPanel", true},     {"slideShowPanel", "slideShowPanel", true},
        {"printMarkPanel", "printMarkPanel", true},   {"stopButton", "slideShowPanel", false},
        {"printMarkButton", "printMarkPanel", false},
    };
    for (const auto& c : cases) {
        QWidget* handle = Find<QWidget>(c.handle);
        QWidget* panel = Find<QWidget>(c.panel);
        const QPoint start = panel->pos();
        // The grab point is three pixels inside the handle; the drag moves by (47, -21).
        const QPoint grab = handle->mapToGlobal(QPoint(3, 3));
        const QPoint moved(47, -21);
        mouse(handle, QEvent::MouseButtonPress, grab);
        mouse(handle, QEvent::MouseMove, grab + moved);
        mouse(handle, QEvent::MouseButtonRelease, grab + moved);
        // The move after the release must not drag the panel any further.
        mouse(handle, QEvent::MouseMove, grab + moved * 2);
        if (!c.moves) {
            EXPECT_EQ(panel->pos(), start) << c.handle;
            continue;
        }
        // A panel's place snaps to multiples of 5 on both axes.
        EXPECT_EQ(panel->x() % 5, 0) << c.handle;
        EXPECT_EQ(panel->y() % 5, 0) << c.handle;
        // Both the grip and the place snap, so each may be a little off the mouse's way.
        const QPoint off = panel->pos() - start - moved;
        EXPECT_LE(std::abs(off.x()), 5) << c.handle << ": follows until the button comes up";
        EXPECT_LE(std::abs(off.y()), 5) << c.handle << ": follows until the button comes up";
    }
}

TEST_F(FullScreenTest, OverlayColourDialogsOpenOnTheColourInUse) {
    QStringList offered;
    std::optional<QColor> answer;
    chooseColor_ = [&](const QColor& initial) {
        offered.append(initial.name());
        return answer;
    };
    // QColor(64, 0, 0) is the stored colour of both panels.
    const QString stored = QColor(64, 0, 0).name();
    // The first answer is nullopt, a cancelled dialog, which leaves the stored colour in place.
    Action("fileNameColorAction")->trigger(); // cancelled
    EXPECT_EQ(Find<QFrame>("fileNamePanel")->palette().color(QPalette::Window).name(), stored);
    answer = QColor(0, 0, 200);
    Action("fileNameColorAction")->trigger();
    Action("fileNameColorAction")->trigger();
    Action("fileDataColorAction")->trigger();
    // The four dialogs offer the stored colour, the stored colour again, then the blue just chosen
    // for the name panel (0,0,200 is #0000c8), and then the data panel's own stored colour.
    EXPECT_EQ(offered, QStringList({stored, stored, QStringLiteral("#0000c8"), stored}))
        << "each panel's own colour, not the last one chosen";
    EXPECT_EQ(Find<QFrame>("fileDataPanel")->palette().color(QPalette::Window), QColor(0, 0, 200));
}

} // namespace
