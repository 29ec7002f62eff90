/*
 * Tests the layout model without a window, and the free helpers it uses for navigation labels,
 * fonts, dimension texts and dialog start folders. Records, Blank and SessionOver build print
 * lists that can be paginated without reading files. CountingModel wraps a model whose named
 * preset is current and whose custom spacing is on, and counts the signals it emits. The table
 * tests check, for each control, whether custom spacing is cancelled, whether the preset is reset,
 * and how many paginations and renders follow. LayoutPreviewTest renders a real preview, so hit
 * tests, zones, click outcomes and cell sizes come from the renderer itself.
 */
#include "colouredpictures.h"
#include "core/session.h"
#include "layout/layoutmodel.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A print list of n records that pagination can place without reading any file.
TPictureList Records(int n, const QString& prefix = QStringLiteral("/pictures/p")) {
    // File names count from 0, for example Records(2) gives /pictures/p0.jpg and /pictures/p1.jpg;
    // each record fills one cell.
    TPictureList list;
    for (int i = 0; i < n; ++i) {
        TPictureRec rec;
        rec.FileName = prefix + QString::number(i) + QStringLiteral(".jpg");
        rec.ColSpan = rec.RowSpan = 1;
        list << rec;
    }
    return list;
}

// A record with no file name, filling one cell: a blank cell in the grid.
TPictureRec Blank() {
    TPictureRec rec;
    rec.ColSpan = rec.RowSpan = 1;
    return rec;
}

// The list is moved into the session, and the session is returned by value for the caller to own.
TSession SessionOver(TPictureList pictures) {
    TSession session;
    session.ReplaceMarkedPictures(std::move(pictures));
    return session;
}

// A model over its own print list, with a named preset current and custom spacing on, so
// that every change shows what it cancels and resets; it counts the window's reactions.
struct CountingModel {
    // Declared first, so the presets file path exists before the model below is built; pictures
    // binds to the session's live list.
    TempFolder folder;
    TSession session = SessionOver(Records(7));
    const TPictureList& pictures = session.MarkedPictures();
    TLayoutModel model{session, folder.file(QStringLiteral("presets.dat"))};
    int cancelledShown = 0;
    int presetResetShown = 0;
    // How often the print list was paginated and a rendering asked for.
    int paginations = 0;
    int renders = 0;

    // Settings and the Holiday preset are set before the slots are connected, so setting up is not
    // counted. One status update, then zeroed counters, leave every test starting from 0 with a
    // paginated list.
    CountingModel() {
        model.SettingsForDialogs().Columns = 2;
        model.SettingsForDialogs().Rows = 2;
        model.SettingsForDialogs().CustomSpacing = true;
        model.LoadPresetList();
        model.AddPreset(QStringLiteral("Holiday"), std::nullopt);
        QObject::connect(&model, &TLayoutModel::CustomSpacingCancelled,
                         [this] { ++cancelledShown; });
        QObject::connect(&model, &TLayoutModel::PresetSelectionReset,
                         [this] { ++presetResetShown; });
        QObject::connect(&model, &TLayoutModel::StatusUpdated, [this] { ++paginations; });
        QObject::connect(&model, &TLayoutModel::RenderRequested, [this] { ++renders; });
        model.UpdateLayoutStatus();
        paginations = renders = 0;
    }
};

// Every case must reset the named preset to None, keep Holiday as the last preset, send one
// preset-reset signal and one render. The table says whether custom spacing is cancelled, with one
// message, and whether the list is paginated again.
TEST(LayoutModel, EveryControlWritesItsSettingAndSetsOffWhatItsRuleSays) {
    const struct {
        const char* control;
        std::function<void(TLayoutModel&)> change;
        std::function<bool(const TLayoutSettings&)> written;
        bool cancelsCustomSpacing;
        bool paginates;
    } cases[] = {
        {"columns", [](TLayoutModel& m) { m.SetGrid(3, 2); },
         [](const TLayoutSettings& s) { return s.Columns == 3 && s.Rows == 2; }, true, true},
        {"rows", [](TLayoutModel& m) { m.SetGrid(2, 5); },
         [](const TLayoutSettings& s) { return s.Rows == 5; }, true, true},
        {"spacing", [](TLayoutModel& m) { m.SetSpacing(25); },
         [](const TLayoutSettings& s) { return s.Spacing == 25; }, true, false},
        {"borders", [](TLayoutModel& m) { m.SetBorders(true); },
         [](const TLayoutSettings& s) { return s.PictureBorder == 1; }, false, false},
        {"shadows", [](TLayoutModel& m) { m.SetShadows(true); },
         [](const TLayoutSettings& s) { return s.DropShadow; }, false, false},
        {"rotate for best fit", [](TLayoutModel& m) { m.SetRotateBestFit(true); },
         [](const TLayoutSettings& s) { return s.RotateBestFit; }, false, false},
        {"grow to fill", [](TLayoutModel& m) { m.SetGrowToFit(true); },
         [](const TLayoutSettings& s) { return s.GrowToFit; }, false, false},
        {"margins",
         [](TLayoutModel& m) {
             // The settings from before the edit are handed in, and the model compares them with
             // the edited working settings to decide what to set off.
             const TLayoutSettings before = m.Settings();
             m.SettingsForDialogs().MarginT = 7;
             m.MarginsConfirmed(before);
         },
         [](const TLayoutSettings& s) { return s.MarginT == 7; }, true, false},
        {"labeling, a page header added",
         [](TLayoutModel& m) {
             m.SettingsForDialogs().TextPH1 = QStringLiteral("Holiday");
             // Here the first argument is true for a header that appears, and custom spacing is
             // cancelled; the case below passes false for one header text replaced by another and
             // cancels nothing.
             m.LabelingConfirmed(true, false);
         },
         [](const TLayoutSettings& s) { return s.TextPH1 == QStringLiteral("Holiday"); }, true,
         false},
        {"labeling, one header text for another",
         [](TLayoutModel& m) {
             m.SettingsForDialogs().TextPH1 = QStringLiteral("Other");
             m.LabelingConfirmed(false, false);
         },
         [](const TLayoutSettings& s) { return s.TextPH1 == QStringLiteral("Other"); }, false,
         false},
        {"dimension wizard", [](TLayoutModel& m) { m.DimensionWizardConfirmed(4, 3, 6.5, 2.5); },
         [](const TLayoutSettings& s) {
             // The wizard writes 4 columns, 3 rows and the custom spacings 6.5 and 2.5, and also
             // fills the plain spacing control.
             return s.CustomSpacing && s.CustomSpacingX == 6.5 && s.CustomSpacingY == 2.5 &&
                    s.Columns == 4 && s.Rows == 3 && s.Spacing == 2; // 2.5 to the even 2
         },
         false, true},
    };
    for (const auto& c : cases) {
        CountingModel m;
        // This case needs a header text already in place, so its change replaces a text instead of
        // adding a band.
        if (std::string(c.control) == "labeling, one header text for another")
            m.model.SettingsForDialogs().TextPH1 = QStringLiteral("Before");
        c.change(m.model);
        EXPECT_TRUE(c.written(m.model.Settings())) << c.control;
        if (c.cancelsCustomSpacing) {
            EXPECT_FALSE(m.model.Settings().CustomSpacing) << c.control;
            EXPECT_EQ(m.cancelledShown, 1) << c.control;
        } else {
            EXPECT_TRUE(m.model.Settings().CustomSpacing) << c.control;
            EXPECT_EQ(m.cancelledShown, 0) << c.control;
        }
        EXPECT_EQ(m.model.Presets().CurrentPreset(), NonePreset) << c.control;
        EXPECT_EQ(m.model.Presets().LastPreset(), QStringLiteral("Holiday")) << c.control;
        EXPECT_EQ(m.presetResetShown, 1) << c.control;
        EXPECT_EQ(m.paginations, c.paginates ? 1 : 0) << c.control;
        EXPECT_EQ(m.renders, 1) << c.control;
    }
}

// With custom spacing already off and no named preset, a grid change sends neither signal;
// removing the preset also empties the last preset.
TEST(LayoutModel, CustomSpacingOffIsNotCancelledAgainAndWorkingSettingsStayWorking) {
    CountingModel m;
    m.model.SettingsForDialogs().CustomSpacing = false;
    m.model.RemoveCurrentPreset();
    m.model.SetGrid(3, 3);
    EXPECT_EQ(m.cancelledShown, 0) << "the message is shown only while custom spacing is on";
    EXPECT_EQ(m.presetResetShown, 0);
    EXPECT_TRUE(m.model.Presets().LastPreset().isEmpty());
}

// Margins confirmed equal to the settings from before set off no reset, no cancel and no render.
TEST(LayoutModel, MarginsConfirmedUnchangedSetOffNothing) {
    CountingModel m;
    const TLayoutSettings before = m.model.Settings();
    m.model.MarginsConfirmed(before);
    EXPECT_EQ(m.model.Presets().CurrentPreset(), QStringLiteral("Holiday"));
    EXPECT_TRUE(m.model.Settings().CustomSpacing);
    EXPECT_EQ(m.renders, 0);
}

// Clamping as the test shows it: columns 0 become 1, rows 99 become 15, spacing 250 becomes 49,
// margin -3 becomes 0 and margin 40 becomes 25.
TEST(LayoutModel, ValuesOutsideTheControlsRangesNeverReachTheSettings) {
    CountingModel m;
    m.model.SetGrid(0, 99);
    EXPECT_EQ(m.model.Settings().Columns, 1);
    EXPECT_EQ(m.model.Settings().Rows, 15);
    m.model.SetSpacing(250);
    EXPECT_EQ(m.model.Settings().Spacing, 49) << "half the cell would leave no picture";
    const TLayoutSettings before = m.model.Settings();
    m.model.SettingsForDialogs().MarginL = -3;
    m.model.SettingsForDialogs().MarginB = 40;
    m.model.MarginsConfirmed(before);
    EXPECT_EQ(m.model.Settings().MarginL, 0);
    EXPECT_EQ(m.model.Settings().MarginB, 25);
}

// The counted text begins with a space and keeps "pictures" even for one. Worked: 7 records in 2 x
// 3 cells, 6 to a page, need 2 pages; 3 records and 2 blanks in 2 x 2 cells make 5 records on 2
// pages. An empty list gets its own text, disabled outputs and the other tip.
TEST(LayoutModel, StatusLineTipAndOutputsFollowThePrintList) {
    const struct {
        const char* what;
        TPictureList pictures;
        int columns, rows;
        QString status;
        bool outputs;
        bool emptyTip;
    } cases[] = {
        {"empty list", {}, 2, 3, QStringLiteral("No picture to print."), false, true},
        {"one picture", Records(1), 2, 3, QStringLiteral(" 1 pictures on 1 page"), true, false},
        {"seven on two pages", Records(7), 2, 3, QStringLiteral(" 7 pictures on 2 pages"), true,
         false},
        {"blank cells count", Records(3) << Blank() << Blank(), 2, 2,
         QStringLiteral(" 5 pictures on 2 pages"), true, false},
    };
    for (const auto& c : cases) {
        TSession session = SessionOver(c.pictures);
        // A model with no presets file is enough for the status line.
        TLayoutModel model(session);
        model.SettingsForDialogs().Columns = c.columns;
        model.SettingsForDialogs().Rows = c.rows;
        model.UpdateLayoutStatus();
        EXPECT_EQ(model.Status().StatusText, c.status) << c.what;
        EXPECT_EQ(model.Status().OutputsEnabled, c.outputs) << c.what;
        EXPECT_EQ(model.Status().Tip,
                  c.emptyTip
                      ? QStringLiteral("Open a saved layout or choose the pictures you "
                                       "want to print in the main window")
                      : QStringLiteral("Right click on a picture to resize, multiply or remove it"))
            << c.what;
    }
}

// 9 records in 2 x 2 cells fill pages 0 and 1 and put the ninth alone on page 2. Removing it
// leaves 8 records on 2 pages, so the page on view falls back to 1. Clearing the list shows page
// 0, labelled "1 / 1".
TEST(LayoutModel, PageOnViewIsPulledBackWhenPagesGo) {
    TSession session = SessionOver(Records(9));
    TLayoutModel model(session);
    model.SettingsForDialogs().Columns = model.SettingsForDialogs().Rows = 2;
    model.UpdateLayoutStatus();
    model.GoLast();
    EXPECT_EQ(model.CurrentPage(), 2);
    session.EditMarkedPictures(
        [](TPictureList& list) { list.removeLast(); }); // the only picture of the last page
    model.GridEdited(true);
    EXPECT_EQ(model.CurrentPage(), 1);
    session.ClearPrintLists(); // an empty list shows page 1, not a page past the end
    model.GridEdited(true);
    EXPECT_EQ(model.CurrentPage(), 0);
    EXPECT_EQ(model.Navigation().Label, QStringLiteral("1 / 1"));
}

// GridEdited(true) paginates and renders, GridEdited(false) only renders: one pagination and two
// renders in all, and the preset stays.
TEST(LayoutModel, GridEditsNeverResetThePresetAndRotationsOnlyRender) {
    CountingModel m;
    m.model.GridEdited(true);
    m.model.GridEdited(false);
    EXPECT_EQ(m.model.Presets().CurrentPreset(), QStringLiteral("Holiday"));
    EXPECT_EQ(m.paginations, 1);
    EXPECT_EQ(m.renders, 2);
}

// The third argument of EditGrid is 3 in every case; Multiply takes 7 records to 9 and
// InsertBlankCell takes them to 8. Rotations render without paginating, the labeling command is
// left to the window, and index 99 is out of range and changes nothing.
TEST(LayoutModel, GridMenuCommandsPaginateAndRenderAsTheEditCallsFor) {
    const struct {
        TGridCommand command;
        int index;
        int paginations;
        int renders;
        int records;
    } cases[] = {
        {TGridCommand::Enlarge, 0, 1, 1, 7},
        {TGridCommand::MoveForth, 0, 1, 1, 7},
        {TGridCommand::InsertBlankCell, 2, 1, 1, 8},
        {TGridCommand::Multiply, 1, 1, 1, 9}, // three pictures of it
        {TGridCommand::Remove, 6, 1, 1, 6},
        {TGridCommand::RotateRight, 3, 0, 1, 7}, // pagination does not read the rotation
        {TGridCommand::RotateLeft, 3, 0, 1, 7},
        {TGridCommand::PictureLabeling, 3, 0, 0, 7}, // the window's own dialog
        {TGridCommand::Remove, 99, 0, 0, 7},         // no such record: nothing
    };
    for (const auto& c : cases) {
        CountingModel m;
        m.model.EditGrid(c.index, c.command, 3);
        EXPECT_EQ(m.paginations, c.paginations) << int(c.command);
        EXPECT_EQ(m.renders, c.renders) << int(c.command);
        EXPECT_EQ(m.pictures.size(), c.records) << int(c.command);
        EXPECT_EQ(m.model.Presets().CurrentPreset(), QStringLiteral("Holiday"))
            << "a grid edit never resets the preset";
    }
}

// A blank cell appended at index 7 follows the seven records. The callback is only called for a
// picture record, its return value decides whether a rendering follows, and no case paginates.
TEST(LayoutModel, PictureLabelsAreEditedOnThePictureAndOnlyAChangeRenders) {
    const struct {
        const char* what;
        int index;
        bool changed;
        bool edited;
        int renders;
    } cases[] = {
        {"a picture, changed", 2, true, true, 1},
        {"a picture, left as it was", 2, false, true, 0},
        {"a blank cell has nothing to label", 7, true, false, 0},
        {"no such record", 99, true, false, 0},
    };
    for (const auto& c : cases) {
        CountingModel m;
        m.session.AppendToMarkedPictures(Blank());
        m.model.SetCurrentDir(QStringLiteral("/pictures"));
        bool edited = false;
        m.model.EditPictureLabels(
            c.index,
            [&](TPictureRec& picture, const TLayoutSettings& settings, const TMacroEnv& env) {
                edited = true;
                // Comparing addresses shows the callback gets the record in the list and the
                // model's own settings, not copies.
                EXPECT_EQ(&picture, &m.pictures[c.index]) << c.what;
                EXPECT_EQ(&settings, &m.model.Settings()) << c.what;
                EXPECT_EQ(env.Pictures, &m.pictures) << "macros find the record by address";
                EXPECT_EQ(env.CurrentDir, QStringLiteral("/pictures"));
                EXPECT_EQ(env.LastPage, m.model.State().LastPage);
                picture.LabelTexts[0] = QStringLiteral("own");
                return c.changed;
            });
        EXPECT_EQ(edited, c.edited) << c.what;
        EXPECT_EQ(m.renders, c.renders) << c.what;
        EXPECT_EQ(m.paginations, 0) << c.what;
        EXPECT_EQ(m.model.Presets().CurrentPreset(), QStringLiteral("Holiday"))
            << "own texts belong to the picture, not to the settings";
    }
}

// Seven records in 2 x 2 cells put records 4 to 6 on page 1. Removing index 4 three times empties
// that page, leaving 4 pictures on page 0; removing index 0 until the list is empty still shows
// page 0.
TEST(LayoutModel, RemovingTheOnlyPictureOfTheLastPageShowsTheNewLastPage) {
    CountingModel m; // seven records on two pages of 2 x 2
    m.model.GoLast();
    ASSERT_EQ(m.model.CurrentPage(), 1);
    for (int left = 3; left > 0; --left)
        m.model.EditGrid(4, TGridCommand::Remove);
    EXPECT_EQ(m.model.CurrentPage(), 0);
    EXPECT_EQ(m.model.Status().StatusText, QStringLiteral(" 4 pictures on 1 page"));
    // Runs until the list is empty, so the empty-list status is reached through the same path as a
    // single removal.
    while (!m.pictures.isEmpty())
        m.model.EditGrid(0, TGridCommand::Remove);
    EXPECT_EQ(m.model.CurrentPage(), 0);
    EXPECT_EQ(m.model.Status().StatusText, QStringLiteral("No picture to print."));
}

// SetBorders turns Holiday into None, and None cannot be removed. Adding Holiday again makes it
// current and removable; removing it shows None but keeps its border value.
TEST(LayoutModel, PresetChoiceFollowsTheControlsAddAndRemove) {
    // A change with a setting control turns a named preset back to "<None>"; the file keeps
    // the form it was found in.
    CountingModel m;
    const QString file = m.folder.file(QStringLiteral("presets.dat"));
    ASSERT_TRUE(m.model.Presets().PresetList().contains(QStringLiteral("Holiday")));
    m.model.SetBorders(true);
    EXPECT_EQ(m.model.Presets().CurrentPreset(), NonePreset);
    EXPECT_FALSE(m.model.Presets().CanRemove());
    m.model.AddPreset(QStringLiteral("Holiday"), std::nullopt);
    EXPECT_EQ(m.model.Presets().CurrentPreset(), QStringLiteral("Holiday"));
    EXPECT_TRUE(m.model.Presets().CanRemove());
    m.model.RemoveCurrentPreset();
    EXPECT_EQ(m.model.Presets().CurrentPreset(), NonePreset);
    EXPECT_EQ(m.model.Settings().PictureBorder, 1) << "the removed preset's values stay in use";
    // The file is read back as bytes, and its plain text must contain "<None>".
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("<None>")) << "a new file is written plain";
}

// Pages count from 0: the label shows current + 1 over last + 1. At page 0 the first two flags are
// false, at the last page the last two are false, and a single page has all four false.
TEST(PageNavigation, LabelAndButtonsFollowThePage) {
    const struct {
        int current, last;
        TPageNavigation expected;
    } cases[] = {
        {0, 4, {QStringLiteral("1 / 5"), false, false, true, true}},
        {2, 4, {QStringLiteral("3 / 5"), true, true, true, true}},
        {4, 4, {QStringLiteral("5 / 5"), true, true, false, false}},
        {0, 0, {QStringLiteral("1 / 1"), false, false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageNavigation(c.current, c.last), c.expected) << c.current << "/" << c.last;
}

TEST(LayoutModel, PageButtonsMoveThePageAndRender) {
    // 20 records in 2 x 2 cells give pages 0 to 4, so GoLast lands on 4 and GoPrev then on 3.
    TSession session = SessionOver(Records(20));
    TLayoutModel model(session);
    model.SettingsForDialogs().Columns = model.SettingsForDialogs().Rows = 2;
    model.UpdateLayoutStatus();
    const struct {
        // A member-function pointer per button, called on the model; each press must request
        // exactly one rendering.
        void (TLayoutModel::*button)();
        int page;
    } steps[] = {{&TLayoutModel::GoNext, 1},
                 {&TLayoutModel::GoNext, 2},
                 {&TLayoutModel::GoLast, 4},
                 {&TLayoutModel::GoPrev, 3},
                 {&TLayoutModel::GoFirst, 0}};
    int renders = 0;
    QObject::connect(&model, &TLayoutModel::RenderRequested, [&] { ++renders; });
    for (const auto& s : steps) {
        const int before = renders;
        (model.*s.button)();
        EXPECT_EQ(model.CurrentPage(), s.page);
        EXPECT_EQ(renders, before + 1);
    }
}

// 96 is the threshold: at 96 or below the given family is kept, above it "Arial" is returned.
TEST(LayoutFontFamily, OnlyScreensAbove96PixelsPerInchTakeArial) {
    const struct {
        int pixelsPerInch;
        const char* expected;
    } cases[] = {{72, "Tahoma"}, {96, "Tahoma"}, {97, "Arial"}, {120, "Arial"}, {192, "Arial"}};
    for (const auto& c : cases)
        EXPECT_EQ(LayoutFontFamily(c.pixelsPerInch, QStringLiteral("Tahoma")),
                  QString::fromLatin1(c.expected))
            << c.pixelsPerInch;
}

// Inches are pixels over resolution, millimetres are inches times 25.4, and trailing zeros are
// dropped. For example 1000 / 300 is 3.333, shown as "3.33", which is 84.67 mm, shown as "84.7".
// Width and height use their own resolutions: 150 / 300 and 75 / 150 are both 0.5.
TEST(DimensionTexts, InchesAndMillimetresRoundedAndShortened) {
    const struct {
        int w, h, dpiX, dpiY;
        QString inch, mm;
    } cases[] = {
        {1200, 1800, 300, 300, QStringLiteral("4 x 6"), QStringLiteral("101.6 x 152.4")},
        {1000, 333, 300, 300, QStringLiteral("3.33 x 1.11"), QStringLiteral("84.7 x 28.2")},
        {150, 75, 300, 150, QStringLiteral("0.5 x 0.5"), QStringLiteral("12.7 x 12.7")},
        {0, 0, 96, 96, QStringLiteral("0 x 0"), QStringLiteral("0 x 0")},
    };
    for (const auto& c : cases) {
        const auto texts = DimensionTexts(c.w, c.h, c.dpiX, c.dpiY);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->Inch, c.inch) << c.w << "x" << c.h;
        EXPECT_EQ(texts->Millimetre, c.mm) << c.w << "x" << c.h;
    }
    // A resolution of 0 gives no texts at all, not a division by zero.
    EXPECT_FALSE(DimensionTexts(100, 100, 0, 300).has_value()) << "a resolution of 0";
}

// A rendered preview of a 2 x 2 page of real pictures, and one of a blank cell: hit list,
// selection and zones come from the renderer itself.
class LayoutPreviewTest : public testing::Test {
protected:
    // The four hits expected below are the coloured pictures plus the blank cell in one 2 x 2
    // page. The header and footer texts make both bands. Geometry is computed before rendering
    // because the rendering size is read from it.
    void SetUp() override {
        session_.ReplaceMarkedPictures(ColouredPictures(folder_) << Blank());
        model_.SettingsForDialogs().Columns = model_.SettingsForDialogs().Rows = 2;
        model_.SettingsForDialogs().TextPH1 = QStringLiteral("Header");
        model_.SettingsForDialogs().TextPF2 = QStringLiteral("Footer");
        model_.SetTarget(TOutputTarget::Pdf);
        model_.ComputeGeometry(QSize(420, 600));
        model_.UpdateLayoutStatus();
        image_ = model_.RenderPreview(model_.Geometry().Preview.PaintBox.size());
    }

    // The centre of a hit's cell in preview coordinates.
    QPoint centreOf(int hit) const {
        return model_.State().HitList[size_t(hit)].CellRect.toQRect().center();
    }

    TempFolder folder_;
    TSession session_;
    TLayoutModel model_{session_};
    QImage image_;
};

// Before any mouse move nothing is selected, so the panel shows the cell's dimension.
TEST_F(LayoutPreviewTest, RenderingFillsTheHitsMeasuresAndShowsTheCell) {
    EXPECT_EQ(image_.size(), model_.Geometry().Preview.PaintBox.size());
    ASSERT_EQ(model_.State().HitList.size(), 4u);
    EXPECT_EQ(model_.State().SelectedHit, -1);
    EXPECT_EQ(model_.SizeTitle(), QStringLiteral("Cell Dimension"));
    EXPECT_FALSE(model_.SizeInch().isEmpty());
    EXPECT_GT(model_.Measure().HeaderZoneBottom, 0);
    EXPECT_LT(model_.Measure().FooterZoneTop, image_.height());
}

// The cell dimension the panel shows, and the wizard starts from, is a size: a spacing typed
// beyond half the cell read "-1.33 x -0.94", and the wizard opened with a negative size.
TEST_F(LayoutPreviewTest, TheCellDimensionIsNeverNegative) {
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"spacing typed beyond half the cell", [&] { model_.SetSpacing(60); }},
        {"a damaged file's custom spacing",
         [&] {
             TLayoutSettings& s = model_.SettingsForDialogs();
             s.CustomSpacing = true;
             s.CustomSpacingX = s.CustomSpacingY = 80;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        model_.RenderPreview(model_.Geometry().Preview.PaintBox.size());
        EXPECT_GT(model_.Measure().CellWidth, 0);
        EXPECT_GT(model_.Measure().CellHeight, 0);
        EXPECT_FALSE(model_.SizeInch().contains(u'-')) << model_.SizeInch().toStdString();
        EXPECT_FALSE(model_.SizeMillimetre().contains(u'-'));
    }
}

// Cells whose spacing and labels leave no room for a picture are drawn without it, in the
// preview as in the outputs: the tip says so, and says the usual once the pictures fit again.
TEST_F(LayoutPreviewTest, TheTipSaysWhenCellsAreTooSmallForTheirPictures) {
    const QString usual = QStringLiteral("Right click on a picture to resize, multiply or remove it");
    EXPECT_EQ(model_.Status().Tip, usual);
    const struct {
        int spacing;
        bool tooSmall;
    } cases[] = {{49, true}, {10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        model_.SetSpacing(c.spacing);
        model_.RenderPreview(model_.Geometry().Preview.PaintBox.size());
        if (c.tooSmall)
            EXPECT_TRUE(model_.Status().Tip.startsWith(QStringLiteral("The cells are too small")))
                << model_.Status().Tip.toStdString();
        else
            EXPECT_EQ(model_.Status().Tip, usual);
    }
}

// Edge pixels of a cell miss and one pixel in hits, so the hit test is strict. MouseMove returns
// whether the selected hit changed: a move one pixel within the same cell returns false.
TEST_F(LayoutPreviewTest, HitTestIsStrictAndFollowsTheMouse) {
    const TRect first = model_.State().HitList[0].CellRect;
    const struct {
        const char* where;
        QPoint point;
        int hit;
    } cases[] = {
        {"inside the first cell", centreOf(0), 0},
        {"inside the blank cell", centreOf(3), 3},
        {"on the left edge", QPoint(first.Left, (first.Top + first.Bottom) / 2), -1},
        {"on the top edge", QPoint((first.Left + first.Right) / 2, first.Top), -1},
        {"one inside the corner", QPoint(first.Left + 1, first.Top + 1), 0},
        {"outside the page", QPoint(-5, -5), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_.HitTest(c.point), c.hit) << c.where;

    EXPECT_TRUE(model_.MouseMove(centreOf(1)));
    EXPECT_EQ(model_.State().SelectedHit, 1);
    EXPECT_EQ(model_.SizeTitle(), QStringLiteral("Picture Dimension"));
    const QString pictureSize = model_.SizeInch();
    EXPECT_FALSE(model_.MouseMove(centreOf(1) + QPoint(1, 0))) << "the same cell";
    EXPECT_TRUE(model_.MouseMove(centreOf(3)));
    // Moving onto a blank cell keeps the title and size of the picture shown last.
    EXPECT_EQ(model_.SizeTitle(), QStringLiteral("Picture Dimension")) << "a blank cell keeps them";
    EXPECT_EQ(model_.SizeInch(), pictureSize);

    // Into the header band: the cell is left, the cell dimension comes back.
    EXPECT_TRUE(model_.MouseMove(QPoint(centreOf(0).x(), model_.Measure().HeaderZoneBottom - 1)));
    EXPECT_EQ(model_.State().SelectedHit, -1);
    EXPECT_EQ(model_.SizeTitle(), QStringLiteral("Cell Dimension"));
    EXPECT_TRUE(model_.InHeaderZone());
    EXPECT_FALSE(model_.InFooterZone());
}

// MouseDown returns whether a cell was selected; Click then gives labeling for a picture and
// nothing for a blank cell. In the bands it gives the header or footer labels, and between cells
// nothing.
TEST_F(LayoutPreviewTest, ClicksAndPressesActOnWhatTheyHit) {
    EXPECT_FALSE(model_.MouseDown(QPoint(1, 1))) << "no cell: nothing selected";
    EXPECT_TRUE(model_.MouseDown(centreOf(2)));
    EXPECT_EQ(model_.SelectedIndex(), 2);
    EXPECT_EQ(model_.Click(), TPreviewClick::PictureLabeling);
    model_.MouseDown(centreOf(3));
    EXPECT_EQ(model_.Click(), TPreviewClick::Nothing) << "a blank cell has nothing to label";

    const struct {
        const char* where;
        int y;
        TPreviewClick click;
    } zones[] = {
        {"header band", model_.Measure().HeaderZoneBottom - 1, TPreviewClick::PageHeaderLabels},
        {"footer band", model_.Measure().FooterZoneTop + 1, TPreviewClick::PageFooterLabels},
    };
    for (const auto& z : zones) {
        model_.MouseMove(QPoint(2, z.y));
        EXPECT_EQ(model_.Click(), z.click) << z.where;
    }
    // Between the cells of the page, outside both bands.
    const TRect a = model_.State().HitList[0].CellRect, b = model_.State().HitList[1].CellRect;
    model_.MouseMove(QPoint((a.Right + b.Left) / 2, (a.Top + a.Bottom) / 2));
    EXPECT_EQ(model_.Click(), TPreviewClick::Nothing);
}

// With no records there is nothing to select, but the bands still answer clicks.
TEST_F(LayoutPreviewTest, AnEmptyListSelectsNothingButFollowsTheZones) {
    session_.ClearPrintLists();
    model_.UpdateLayoutStatus();
    model_.RenderPreview(model_.Geometry().Preview.PaintBox.size());
    EXPECT_FALSE(model_.MouseDown(QPoint(50, 50)));
    model_.MouseMove(QPoint(50, model_.Measure().HeaderZoneBottom - 1));
    EXPECT_EQ(model_.Click(), TPreviewClick::PageHeaderLabels);
}

// For the image target the pixel at x 2, half height, takes the background colour from the output
// settings; for PDF the same pixel is white.
TEST_F(LayoutPreviewTest, TheImageTabShowsItsBackgroundInThePrintableArea) {
    model_.SetTarget(TOutputTarget::Image);
    model_.OutputForDialogs().OutImageColor = 0x0000FF; // red in the low byte
    model_.ComputeGeometry(QSize(420, 600));
    const QImage image = model_.RenderPreview(model_.Geometry().Preview.PaintBox.size());
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(Qt::red));
    model_.SetTarget(TOutputTarget::Pdf);
    model_.ComputeGeometry(QSize(420, 600));
    EXPECT_EQ(model_.RenderPreview(model_.Geometry().Preview.PaintBox.size())
                  .pixelColor(2, image.height() / 2),
              QColor(Qt::white));
}

// The save and open dialogs start in a folder that exists, preferring the choice made last,
// then the print list's folder; never in the folder the program was started in.
TEST(DialogStart, FolderAndNameOfTheSaveAndOpenDialogs) {
    TempFolder home;
    // Only these four folders are created; "gone" never exists, which is what the missing-folder
    // cases rely on.
    for (const char* folder : {"pictures", "out", "layouts", "fallback"})
        QDir().mkpath(home.file(QString::fromLatin1(folder)));
    const auto at = [&](const char* name) { return home.file(QString::fromLatin1(name)); };
    const struct {
        const char* what;
        QString proposed;
        QString lastChosen;
        QString currentDir;
        TDialogStart start;
    } cases[] = {
        {"first PDF: the print list's folder",
         "album.pdf",
         "",
         at("pictures"),
         {at("pictures"), "album.pdf"}},
        {"PDF again: the name and folder chosen last",
         at("out/mine.pdf"),
         at("out/mine.pdf"),
         at("pictures"),
         {at("out"), "mine.pdf"}},
        {"the last choice's folder is gone",
         at("gone/mine.pdf"),
         at("gone/mine.pdf"),
         at("pictures"),
         {at("pictures"), "mine.pdf"}},
        {"image: a fresh name in the last folder",
         "index(3-2)",
         at("out/index(1-1).png"),
         at("pictures"),
         {at("out"), "index(3-2)"}},
        {"no print list folder", "layout.qly", "", "", {at("fallback"), "layout.qly"}},
        {"a print list folder that is gone",
         "layout.qly",
         "",
         at("gone"),
         {at("fallback"), "layout.qly"}},
        {"a folder with a trailing separator",
         "layout.qly",
         "",
         at("pictures") + u'/',
         {at("pictures"), "layout.qly"}},
        {"open: no name, the layout saved last",
         "",
         at("layouts/trip.qly"),
         at("pictures"),
         {at("layouts"), ""}},
        {"open: the layout opened last",
         at("layouts/trip.qly"),
         "layout.qly",
         at("pictures"),
         {at("layouts"), "trip.qly"}},
        {"a bare name chosen last says nothing of a folder",
         "",
         "layout.qly",
         at("pictures"),
         {at("pictures"), ""}},
    };
    for (const auto& c : cases) {
        const TDialogStart start =
            DialogStart(c.proposed, c.lastChosen, c.currentDir, at("fallback"));
        EXPECT_EQ(start.Folder, c.start.Folder) << c.what;
        EXPECT_EQ(start.Name, c.start.Name) << c.what;
    }
    // Path joins folder and name, or gives the folder alone when the name is empty.
    EXPECT_EQ((TDialogStart{at("out"), "a.pdf"}).Path(), at("out/a.pdf"));
    EXPECT_EQ((TDialogStart{at("out"), ""}).Path(), at("out"));
}

} // namespace
