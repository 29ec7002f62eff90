/*
 * Checks the viewer's rule functions, each through a table of cases run in a loop, with the case's
 * text streamed into every failing expectation. They cover stepping through a list with or without
 * a selection, searching for a picture file, zoom plans and auto-fit, key, wheel and Ctrl mapping,
 * slideshow states, settings storage with its ranges, overlay texts per language, drag snapping,
 * and deleting the file on screen. Items builds numbered fake lists. TimeZoneGuard fixes the time
 * zone so that date texts are predictable. DeletionTest's hooks answer the question and record
 * every question, removal and report, so the tests can check the order and count of these calls.
 */
#include "fakesource.h"
#include "platform/settingsstore.h"
#include "platform/widgets/imageview.h"
#include "testsupport.h"
#include "viewer/deletion.h"
#include "viewer/input.h"
#include "viewer/navigation.h"
#include "viewer/overlays.h"
#include "viewer/slideshow.h"
#include "viewer/viewersettings.h"
#include "viewer/zoom.h"

#include <QFileInfo>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Every name ends in ".jpg", so each item counts as a picture; selected is given as item indices.
FakeSource Items(int count, const QList<int>& selected = {}) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1.jpg").arg(i));
    FakeSource list(names);
    list.Select(selected);
    return list;
}

// Worked cases: six items with 1 and 4 selected step 1 → 4, skipping 2 and 3; from 4 forward the
// step wraps to 1; from unselected item 2 the step is plain, to 3. A lone selection does not
// restrict. An empty list gives -1.
TEST(NextIndex, StepsWrapAndVisitOnlySelectedItemsWhenSeveralAreSelected) {
    const struct {
        const char* what;
        int count;
        QList<int> selected;
        int index;
        int step;
        int expected;
    } cases[] = {
        {"one item, forward", 1, {}, 0, 1, 0},
        {"one item, backward", 1, {}, 0, -1, 0},
        {"plain step", 5, {}, 2, 1, 3},
        {"wraps at the end", 5, {}, 4, 1, 0},
        {"wraps at the start", 5, {}, 0, -1, 4},
        {"one selected item does not restrict", 5, {2}, 2, 1, 3},
        {"selected to selected", 6, {1, 4}, 1, 1, 4},
        {"selected wraps forward", 6, {1, 4}, 4, 1, 1},
        {"selected wraps backward", 6, {1, 4}, 1, -1, 4},
        {"from an unselected item: a plain step", 6, {1, 4}, 2, 1, 3},
        {"an index past a shrunk list is kept within it", 5, {}, 9, 1, 0},
        {"empty list", 0, {}, 0, 1, -1},
    };
    for (const auto& c : cases) {
        const FakeSource list = Items(c.count, c.selected);
        EXPECT_EQ(NextIndex(list, c.index, c.step), c.expected) << c.what;
    }
}

TEST(NextIndex, FindPictureSkipsOtherFilesAndAlwaysEnds) {
    EXPECT_TRUE(IsPictureName(QStringLiteral("A.JPG")));
    EXPECT_TRUE(IsPictureName(QStringLiteral("b.TiFf")));
    EXPECT_FALSE(IsPictureName(QStringLiteral("c.mov")));
    EXPECT_FALSE(IsPictureName(QStringLiteral("noextension")));

    // From "c.txt" at 2, forward skips to "d.png" at 3 and backward to "b.jpg" at 1; backward from
    // 0 wraps to 3.
    FakeSource mixed({"a.txt", "b.jpg", "c.txt", "d.png"});
    EXPECT_EQ(FindPicture(mixed, 1, 1), 1) << "a picture is shown where it is";
    EXPECT_EQ(FindPicture(mixed, 2, 1), 3) << "forward";
    EXPECT_EQ(FindPicture(mixed, 2, -1), 1) << "backward";
    EXPECT_EQ(FindPicture(mixed, 0, -1), 3) << "backward wraps";

    EXPECT_EQ(FindPicture(FakeSource({"a.txt", "b.doc"}), 0, 1), -1) << "no picture at all";
    EXPECT_EQ(FindPicture(FakeSource(), 0, 1), -1) << "empty list";

    // From an unselected item, the selected items can cycle without coming back to the start.
    FakeSource cycling({"a.txt", "b.txt", "c.txt"});
    // With "b" and "c" selected and none of them a picture, steps from 0 go 1, 2, 1, … and never
    // return to the start, so only a limit on the number of steps lets the search end with -1.
    cycling.Select({1, 2});
    EXPECT_EQ(FindPicture(cycling, 0, 1), -1) << "the search is bounded by the item count";
}

// With a 1000×500 view and a 2000×500 picture: fit to width gives 1000/2000 = 50, fit to height
// 500/500 = 100, and stretch gives 50 across and 100 down. Zoom in multiplies by 1.1 (399 → 438.9)
// and zoom out by 0.9 (11 → 9.9); one step may cross 400 or 10, but at or past those values no
// plan is made. The TZoomPlan fields are autoFit, zoomX, zoomY, aboutCentre and centre, in that
// order.
TEST(Zoom, CommandsAndTheirLimits) {
    const QSize view(1000, 500);
    const QSize picture(2000, 500);
    const struct {
        const char* what;
        TZoomCommand command;
        double zoom;
        QSize picture;
        std::optional<TZoomPlan> expected;
    } cases[] = {
        {"zoom in below the limit may pass it", TZoomCommand::ZoomIn, 399, picture,
         TZoomPlan{false, 438.9, 438.9, true, false}},
        {"zoom in at the limit", TZoomCommand::ZoomIn, 400, picture, std::nullopt},
        {"zoom in past the limit", TZoomCommand::ZoomIn, 438.9, picture, std::nullopt},
        {"zoom out above the limit may pass it", TZoomCommand::ZoomOut, 11, picture,
         TZoomPlan{false, 9.9, 9.9, true, false}},
        {"zoom out at the limit", TZoomCommand::ZoomOut, 10, picture, std::nullopt},
        {"zoom out past the limit", TZoomCommand::ZoomOut, 9.9, picture, std::nullopt},
        {"fit to screen", TZoomCommand::FitToScreen, 50, picture,
         TZoomPlan{true, 100, 100, false, false}},
        {"original size", TZoomCommand::OriginalSize, 50, picture,
         TZoomPlan{false, 100, 100, false, true}},
        {"fit to width", TZoomCommand::FitToWidth, 100, picture,
         TZoomPlan{false, 50, 50, false, true}},
        {"fit to height", TZoomCommand::FitToHeight, 100, picture,
         TZoomPlan{false, 100, 100, false, true}},
        {"stretch", TZoomCommand::Stretch, 100, picture, TZoomPlan{false, 50, 100, false, false}},
    };
    for (const auto& c : cases) {
        const std::optional<TZoomPlan> plan = PlanZoom(c.command, c.zoom, view, c.picture);
        // ASSERT ends the case when presence differs, so the fields below are never read from an
        // empty optional.
        ASSERT_EQ(plan.has_value(), c.expected.has_value()) << c.what;
        if (!plan)
            continue;
        EXPECT_EQ(plan->autoFit, c.expected->autoFit) << c.what;
        // EXPECT_NEAR because products like 399 × 1.1 are not exact in binary floating point.
        EXPECT_NEAR(plan->zoomX, c.expected->zoomX, 1e-9) << c.what;
        EXPECT_NEAR(plan->zoomY, c.expected->zoomY, 1e-9) << c.what;
        EXPECT_EQ(plan->aboutCentre, c.expected->aboutCentre) << c.what;
        EXPECT_EQ(plan->centre, c.expected->centre) << c.what;
    }
    for (TZoomCommand command :
         {TZoomCommand::ZoomIn, TZoomCommand::ZoomOut, TZoomCommand::FitToScreen,
          TZoomCommand::OriginalSize, TZoomCommand::FitToWidth, TZoomCommand::FitToHeight,
          TZoomCommand::Stretch}) {
        // An empty picture size or an empty view size yields no plan for every command.
        EXPECT_FALSE(PlanZoom(command, 100, view, QSize())) << "no picture: nothing happens";
        EXPECT_FALSE(PlanZoom(command, 100, QSize(), picture)) << "no view: nothing happens";
    }
}

// AutoFitZoom(fit, shrink, stretch, current): a fit below 100 is used only when shrinking is on,
// and a fit above 100 only when stretching is on; otherwise the picture is shown at 100. With both
// off the current zoom stays, and a fit of 0 (no picture) keeps current as well.
TEST(Zoom, AutoFitShrinksLargeAndStretchesSmallPictures) {
    const struct {
        double fit;
        bool shrink, stretch;
        double current, expected;
    } cases[] = {
        {50, true, false, 100, 50},   // larger than the view: shrunk
        {200, true, false, 80, 100},  // smaller, no stretch: its own size
        {200, true, true, 100, 200},  // smaller, stretch: enlarged
        {50, false, true, 100, 100},  // larger, no shrink: its own size
        {50, false, false, 250, 250}, // auto-fit off: the zoom stays
        {0, true, true, 70, 70},      // no picture
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TImageView::AutoFitZoom(c.fit, c.shrink, c.stretch, c.current), c.expected)
            << c.fit << " " << c.shrink << c.stretch;
    }
}

// Shift+Delete means deleting for good only when neither Ctrl nor Alt is held and no mouse button
// is down; every other Delete goes to the trash. The keypad modifier keeps keypad 0 and 1 apart
// from the main row's 0, which is left to the menu.
TEST(Input, KeysWheelAndTheCtrlRule) {
    using C = TViewerCommand;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool mouseButton;
        C expected;
    } keys[] = {
        {"Backspace", Qt::Key_Backspace, none, false, C::Previous},
        {"Space", Qt::Key_Space, none, false, C::Next},
        {"Return", Qt::Key_Return, none, false, C::Close},
        {"keypad Enter", Qt::Key_Enter, keypad, false, C::Close},
        {"Left", Qt::Key_Left, none, false, C::ScrollLeft},
        {"Right", Qt::Key_Right, none, false, C::ScrollRight},
        {"Up", Qt::Key_Up, none, false, C::ScrollUp},
        {"Down", Qt::Key_Down, none, false, C::ScrollDown},
        {"Delete", Qt::Key_Delete, none, false, C::Delete},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, false, C::DeletePermanently},
        {"Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, false,
         C::Delete},
        {"Alt+Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier, false, C::Delete},
        {"Shift+Delete with a mouse button", Qt::Key_Delete, Qt::ShiftModifier, true, C::Delete},
        {"keypad 0", Qt::Key_0, keypad, false, C::FitToScreen},
        {"keypad 1", Qt::Key_1, keypad, false, C::OriginalSize},
        {"0 is the menu's", Qt::Key_0, none, false, C::None},
        {"keypad +", Qt::Key_Plus, keypad, false, C::ZoomIn},
        {"=", Qt::Key_Equal, none, false, C::ZoomIn},
        {"-", Qt::Key_Minus, none, false, C::ZoomOut},
        {"keypad -", Qt::Key_Minus, keypad, false, C::ZoomOut},
        {"an unbound key", Qt::Key_X, none, false, C::None},
    };
    for (const auto& c : keys)
        EXPECT_EQ(KeyCommand(c.key, c.modifiers, c.mouseButton), c.expected) << c.what;

    // A rectangle zoom starts on the Shift key itself or on any key pressed while Shift is held,
    // even with Ctrl also held; Ctrl alone does not start it.
    EXPECT_TRUE(StartsRectangleZoom(Qt::Key_Shift, Qt::NoModifier));
    EXPECT_TRUE(StartsRectangleZoom(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_TRUE(StartsRectangleZoom(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_FALSE(StartsRectangleZoom(Qt::Key_Control, Qt::ControlModifier));

    // The first argument is the wheel direction, true being down as the messages state; the second
    // chooses zooming over stepping.
    EXPECT_EQ(WheelCommand(true, true), C::ZoomIn) << "wheel down zooms in";
    EXPECT_EQ(WheelCommand(false, true), C::ZoomOut);
    EXPECT_EQ(WheelCommand(true, false), C::Next) << "wheel down steps on";
    EXPECT_EQ(WheelCommand(false, false), C::Previous);

    // With Ctrl held, the step commands become zooms (Next → ZoomOut, Previous → ZoomIn); other
    // commands and Ctrl-less input pass through unchanged.
    EXPECT_EQ(WithCtrlRule(C::Next, true), C::ZoomOut);
    EXPECT_EQ(WithCtrlRule(C::Previous, true), C::ZoomIn);
    EXPECT_EQ(WithCtrlRule(C::Next, false), C::Next);
    EXPECT_EQ(WithCtrlRule(C::ZoomIn, true), C::ZoomIn);
}

// Each case replays events on a new show, then checks the state, that the timer runs exactly while
// Running, and whether the panel shows. The panel shows only while the show is running or paused
// with the panel option checked. StartStop on a paused show stops it when the panel is visible but
// resumes it when the panel is hidden.
TEST(SlideShow, StatesAndTransitions) {
    using S = TSlideShow::TState;
    // One event per input the loop maps to a TSlideShow call; Close is mapped to Stop.
    enum Event { StartStop, Pause, StartButton, PauseButton, StopButton, PanelOn, PanelOff, Close };
    const struct {
        const char* what;
        QList<Event> events;
        S state;
        bool panel;
    } cases[] = {
        {"start", {StartStop}, S::Running, true},
        {"start with the panel unchecked", {PanelOff, StartStop}, S::Running, false},
        {"stop a running show", {StartStop, StartStop}, S::Stopped, false},
        {"pause keeps the panel", {StartStop, Pause}, S::Paused, true},
        {"pause again resumes", {StartStop, Pause, Pause}, S::Running, true},
        {"F8 stops a paused show whose panel shows",
         {StartStop, Pause, StartStop},
         S::Stopped,
         false},
        {"F8 resumes a paused show whose panel is hidden",
         {StartStop, PanelOff, Pause, StartStop},
         S::Running,
         false},
        {"P on a stopped show does nothing", {Pause}, S::Stopped, false},
        {"unchecking the panel keeps the show running", {StartStop, PanelOff}, S::Running, false},
        {"checking it again shows the panel", {StartStop, PanelOff, PanelOn}, S::Running, true},
        {"checking it while stopped shows nothing", {PanelOff, PanelOn}, S::Stopped, false},
        {"the panel's pause button", {StartStop, PauseButton}, S::Paused, true},
        {"the panel's start button", {StartStop, PauseButton, StartButton}, S::Running, true},
        {"the panel's stop button", {StartStop, StopButton}, S::Stopped, false},
        {"closing stops", {StartStop, Close}, S::Stopped, false},
        {"closing stops a paused show", {StartStop, Pause, Close}, S::Stopped, false},
    };
    for (const auto& c : cases) {
        TSlideShow show;
        for (Event event : c.events) {
            switch (event) {
            case StartStop:
                show.StartStop();
                break;
            case Pause:
                show.Pause();
                break;
            case StartButton:
                show.StartClicked();
                break;
            case PauseButton:
                show.PauseClicked();
                break;
            case StopButton:
                show.StopClicked();
                break;
            case PanelOn:
                show.SetShowControlPanel(true);
                break;
            case PanelOff:
                show.SetShowControlPanel(false);
                break;
            case Close:
                show.Stop();
                break;
            }
        }
        EXPECT_EQ(show.State(), c.state) << c.what;
        EXPECT_EQ(show.TimerOn(), c.state == S::Running) << c.what;
        EXPECT_EQ(show.PanelShown(), c.panel) << c.what;
    }
}

// The first check expects default settings while home exists, i.e. a store with nothing in it.
TEST(ViewerSettings, RoundTripDefaultsAndRanges) {
    TemporaryUserFolders home;
    EXPECT_EQ(ReadViewerSettings(TSettingsStore()), TViewerSettings()) << "nothing stored";

    TViewerSettings changed;
    changed.FilenamePosTop = -400; // off the screen: kept
    changed.FilenamePosLeft = 5005;
    changed.FiledataPosTop = 95;
    changed.FiledataPosLeft = 15;
    changed.FilenameColor = StoredFromColor(QColor(10, 20, 30));
    changed.FiledataColor = 0xFFFFFF;
    changed.FilenameTransparent = false;
    changed.FiledataTransparent = false;
    changed.ShowControlPanel = false;
    changed.SlideshowDelay = 2500;
    {
        TSettingsStore store;
        WriteViewerSettings(store, changed);
    }
    EXPECT_EQ(ReadViewerSettings(TSettingsStore()), changed);
    EXPECT_EQ(ColorFromStored(changed.FilenameColor), QColor(10, 20, 30));
    // The stored value's low byte is the red part: 64 reads as (64, 0, 0), the default colour.
    EXPECT_EQ(ColorFromStored(64), QColor(64, 0, 0)) << "the default: dark red";

    // Worked ranges: a stored delay of 0 or 500 reads as 1000 and 120000 as 60000; a stored colour
    // of -1 or 0x1000000 lies outside 0..0xFFFFFF and reads as the default 64, while 0 and
    // 0xFFFFFF are kept.
    const struct {
        int32_t storedDelay;
        int32_t delay;
        int32_t storedColor;
        int32_t color;
    } ranges[] = {
        {0, 1000, -1, 64},
        {500, 1000, 0x1000000, 64},
        {120000, 60000, 0, 0},
        {60000, 60000, 0xFFFFFF, 0xFFFFFF},
    };
    for (const auto& r : ranges) {
        {
            TSettingsStore store;
            // Raw integers are written under "Viewer" rather than through WriteViewerSettings, so
            // values outside the ranges can reach the store.
            store.WriteInteger(QStringLiteral("Viewer"), QStringLiteral("SlideshowDelay"),
                               r.storedDelay);
            store.WriteInteger(QStringLiteral("Viewer"), QStringLiteral("FiledataColor"),
                               r.storedColor);
        }
        const TViewerSettings read = ReadViewerSettings(TSettingsStore());
        EXPECT_EQ(read.SlideshowDelay, r.delay) << r.storedDelay;
        EXPECT_EQ(read.FiledataColor, r.color) << r.storedColor;
    }
}

// Sets the process's time zone for the life of the object.
class TimeZoneGuard {
public:
    // Whether TZ was set is recorded separately from its value, so the destructor can tell an
    // empty setting from none and restore exactly what was there; tzset makes the C library take
    // up the new zone.
    explicit TimeZoneGuard(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")) {
        old_ = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        // Without this tzset the C library would keep the test's zone for the rest of the process.
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

// What users in each language read: their own long date and time, local time without a zone
// name, and the byte count grouped as their language writes numbers (Spanish leaves four
// digits together and groups from five on, all groups with a point).
TEST(Overlays, FileDataTextsInEachLanguage) {
    // The zone must be fixed before the texts are built, as the date and time are shown in local
    // time.
    const TimeZoneGuard berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // 22:30:05 UTC is half past midnight of the next day in Berlin's summer time.
    const QDateTime modified(QDate(2024, 5, 17), QTime(22, 30, 5), Qt::UTC);
    const struct {
        const char* locale;
        const char* date;
        const char* time;
        std::vector<std::pair<int64_t, const char*>> sizes;
    } cases[] = {
        {"en_US",
         "Saturday, May 18, 2024",
         "12:30:05 AM",
         {{0, "0"},
          {999, "999"},
          {1234, "1,234"},
          {1572864, "1,572,864"},
          {1234567890, "1,234,567,890"}}},
        {"de_DE",
         "Samstag, 18. Mai 2024",
         "00:30:05",
         {{999, "999"}, {1234, "1.234"}, {1572864, "1.572.864"}, {1234567890, "1.234.567.890"}}},
        {"es_ES",
         "sábado, 18 de mayo de 2024",
         "0:30:05",
         {{999, "999"},
          {1234, "1234"},
          {12345, "12.345"},
          {123456, "123.456"},
          {1572864, "1.572.864"},
          {12345678, "12.345.678"},
          {1234567890, "1.234.567.890"},
          {INT64_MAX, "9.223.372.036.854.775.807"}}},
    };
    // The date and time are checked with a byte count of 1; the sizes are checked one by one
    // against the same time.
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const TFileDataTexts texts = FileDataTexts(1, modified, locale);
        EXPECT_EQ(texts.date.toStdString(), c.date) << c.locale;
        EXPECT_EQ(texts.time.toStdString(), c.time) << c.locale;
        for (const auto& [size, expected] : c.sizes)
            EXPECT_EQ(FileDataTexts(size, modified, locale).size.toStdString(), expected)
                << c.locale << " " << size;
        // An invalid QDateTime gives an empty date and time but still a size, and a size of -1
        // gives an empty size text.
        const TFileDataTexts unknown = FileDataTexts(42, QDateTime(), locale);
        EXPECT_TRUE(unknown.date.isEmpty()) << "no time known: empty date and time";
        EXPECT_TRUE(unknown.time.isEmpty());
        EXPECT_EQ(unknown.size, QStringLiteral("42")) << "beside a filled size";
        EXPECT_TRUE(FileDataTexts(-1, modified, locale).size.isEmpty()) << "no size known";
    }
}

// InterfaceLocale keeps the system locale when it speaks the interface language (de on de_AT gives
// de_AT), otherwise takes a default region for that language (es on de_DE gives es_ES, de on en_US
// gives de_DE); "C" with English gives en_US, and French, having no catalogue, falls back to
// en_US.
TEST(Overlays, TheInterfacesLanguageChoosesTheFormats) {
    const struct {
        const char* language;
        const char* system;
        const char* expected;
    } cases[] = {
        {"de", "de_AT", "de_AT"}, // the system's own region when it speaks the language
        {"es", "es_MX", "es_MX"}, {"es", "de_DE", "es_ES"}, // Spanish texts on a German system
        {"de", "en_US", "de_DE"}, {"en", "C", "en_US"},     {"en", "en_GB", "en_GB"},
        {"fr", "fr_FR", "en_US"}, // no catalogue: the interface speaks English
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            InterfaceLocale(QString::fromLatin1(c.language), QLocale(QString::fromLatin1(c.system)))
                .name()
                .toStdString(),
            c.expected)
            << c.language << " on " << c.system;
    }
}

// For every panel position and press point, the offset from DragOffset and each mouse position
// give a dragged position on multiples of DragSnap in both axes, negative coordinates included.
TEST(Overlays, DragSnapping) {
    for (const QPoint panel : {QPoint(10, 5), QPoint(13, 7), QPoint(-3, 1202)}) {
        for (const QPoint down : {QPoint(0, 0), QPoint(17, 33), QPoint(1919, 1079)}) {
            const QPoint offset = DragOffset(panel, down);
            for (const QPoint moved : {QPoint(1, 2), QPoint(503, 288), QPoint(-7, 4)}) {
                const QPoint at = DraggedPosition(offset, moved);
                EXPECT_EQ(at.x() % DragSnap, 0) << at.x();
                EXPECT_EQ(at.y() % DragSnap, 0) << at.y();
                // The snapped x may stand up to two snap steps from where the panel would be
                // dragged unsnapped, panel + moved − down.
                EXPECT_LE(std::abs(at.x() - (panel.x() + moved.x() - down.x())), 2 * DragSnap);
            }
        }
    }
}

// The deletion decisions, with the questions answered and the file operation done by the test.
class DeletionTest : public ::testing::Test {
protected:
    // Answers the question with confirm, and the removal succeeds or not; each call is noted.
    class Hooks : public TDeletionHooks {
    public:
        // The hooks hold a reference to the fixture, so each one must not outlive it; the tests
        // build them as temporaries inside the call.
        Hooks(DeletionTest& test, bool confirm, bool succeed)
            : test_(test), confirm_(confirm), succeed_(succeed) {}
        // A const method can still record, because constness does not reach through the reference
        // test_.
        bool Confirm(const QString& path, bool permanent) const override {
            test_.asked.append({path, permanent});
            return confirm_;
        }
        TOutcome Remove(const QString& path, bool permanent) const override {
            test_.removed.append({path, permanent});
            return succeed_ ? TOutcome::Success()
                            : TOutcome::Failure(QStringLiteral("no permission"));
        }
        void Report(const QString& message) const override { test_.reports.append(message); }

    private:
        DeletionTest& test_;
        bool confirm_;
        bool succeed_;
    };
    // Each entry pairs a path with its permanent flag; the table clears all three lists before
    // each case.
    QList<std::pair<QString, bool>> asked;
    QList<std::pair<QString, bool>> removed;
    QStringList reports;
};

// Worked cases: deleting the last of four (index 3) leaves index 2 and three items; deleting the
// only item leaves -1 and none. In the last case the index is 1 but the picture on screen is item
// 2, and that item is removed and the index set to 2, so the deletion follows the path rather than
// the index.
TEST_F(DeletionTest, Table) {
    const struct {
        const char* what;
        int count;
        int shown; // the item whose picture is on screen
        int index; // CurrentIndex when the deletion runs
        bool permanent;
        bool confirm;
        bool succeed;
        TDeletionResult result;
        int indexAfter;
        int countAfter;
    } cases[] = {
        {"to the trash", 4, 1, 1, false, true, true, TDeletionResult::Deleted, 1, 3},
        {"for good", 4, 1, 1, true, true, true, TDeletionResult::Deleted, 1, 3},
        {"declined", 4, 1, 1, false, false, true, TDeletionResult::Declined, 1, 4},
        {"declined for good", 4, 1, 1, true, false, true, TDeletionResult::Declined, 1, 4},
        {"failed", 4, 1, 1, false, true, false, TDeletionResult::Failed, 1, 4},
        {"the last item", 4, 3, 3, false, true, true, TDeletionResult::Deleted, 2, 3},
        {"the only item", 1, 0, 0, false, true, true, TDeletionResult::Deleted, -1, 0},
        {"the list moved: the picture on screen is now item 2", 4, 2, 1, false, true, true,
         TDeletionResult::Deleted, 2, 3},
    };
    for (const auto& c : cases) {
        asked.clear();
        removed.clear();
        reports.clear();
        FakeSource list = Items(c.count);
        // The path is taken from the item shown, not from the index, so a case can make the two
        // disagree.
        const QString path = list.FullPath(c.shown);
        // index is passed in and out; DeleteShownFile sets where the viewer stands afterwards.
        int index = c.index;
        EXPECT_EQ(
            DeleteShownFile(list, path, c.permanent, index, Hooks(*this, c.confirm, c.succeed)),
            c.result)
            << c.what;
        EXPECT_EQ(index, c.indexAfter) << c.what;
        EXPECT_EQ(list.Count(), c.countAfter) << c.what;
        // The question always comes first and exactly once, with the same path and flag, whatever
        // the answer.
        EXPECT_EQ(asked, (QList<std::pair<QString, bool>>{{path, c.permanent}}))
            << c.what << ": always asked first";
        if (c.confirm) {
            EXPECT_EQ(removed, (QList<std::pair<QString, bool>>{{path, c.permanent}}))
                << c.what << ": the file on screen, once, never falling back to for good";
        } else {
            EXPECT_TRUE(removed.isEmpty()) << c.what;
        }
        // A report is made only when the removal was confirmed and then failed.
        EXPECT_EQ(reports.size(), c.succeed || !c.confirm ? 0 : 1) << c.what;
        // The path leaves the list exactly when the result is Deleted.
        EXPECT_EQ(list.IndexOfPath(path) < 0, c.result == TDeletionResult::Deleted) << c.what;
    }
}

// Uses the real file system: a file is removed for good, and removing it again fails with a
// non-empty reason; TOutcome converts to true only on success.
TEST_F(DeletionTest, RemovingForGoodAndAFailureThatIsReported) {
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("a.jpg"), "x");
    EXPECT_TRUE(RemoveFile(file, true));
    EXPECT_FALSE(QFileInfo::exists(file));
    const TOutcome again = RemoveFile(file, true);
    EXPECT_FALSE(again) << "already gone";
    EXPECT_FALSE(again.Reason().isEmpty());
}

} // namespace
