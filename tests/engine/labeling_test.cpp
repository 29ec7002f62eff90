/*
 * Checks how the labeling dialogs move values to and from the layout settings. LoadLabelingValues
 * copies texts, fonts and alignment choices into a TLabelingValues, and StoreLabelingValues writes
 * edited values back and reports whether anything changed; the tests require an exact round trip
 * when nothing is edited and a change to only the edited field otherwise. The second half covers
 * per-picture labels: AutomaticLabel expands a template for one picture, PictureLabelTexts picks
 * what the boxes show, and StorePictureLabels keeps an own text only where it differs from the
 * automatic one. Small helpers for the font box, footer row captions and trimming are checked too.
 */
#include "engine/labeling.h"

#include <gtest/gtest.h>

namespace {

// Settings as the labeling dialog finds them on a first run.
TLayoutSettings FirstRun() {
    return DefaultLayoutSettings();
}

TEST(LabelingValues, OkWithoutAnyChangeIsNoModification) {
    TLayoutSettings settings = FirstRun();
    settings.TextPH2 = QStringLiteral("Centre &p");
    const TLayoutSettings before = settings;
    // TextPH2 is set away from its default to show that a changed text also survives the round
    // trip; the alignment argument is used only when the stored footer alignment is outside 0 to
    // 2.
    const TLabelingValues loaded = LoadLabelingValues(settings, TFooterAlign::Left);
    EXPECT_FALSE(StoreLabelingValues(loaded, settings));
    // Settings compare field by field, so OK changed nothing at all.
    EXPECT_EQ(settings, before);
}

// One edit per row; each must count as a change, and only what it names may change.
struct EditCase {
    const char* name;
    // edit changes one dialog value; expect makes the matching change to a copy of the loaded
    // settings, which must then equal the stored result exactly.
    void (*edit)(TLabelingValues&);
    void (*expect)(TLayoutSettings&);
};

TEST(LabelingValues, EveryEditedValueIsStoredAndCountsAsModified) {
    // Text boxes map to fields as 0 to TextPH1, 1 to TextPH2, 5 to TextPF3 and 11 to TextCF3, and
    // fonts 0 to 3 map to the page header, page footer, cell header and cell footer. A change only
    // in letter case still counts, so font names compare with case.
    const EditCase cases[] = {
        {"centre page header text",
         [](TLabelingValues& v) { v.Texts[1] = QStringLiteral("Holiday"); },
         [](TLayoutSettings& s) { s.TextPH2 = QStringLiteral("Holiday"); }},
        {"cell footer line 3", [](TLabelingValues& v) { v.Texts[11] = QStringLiteral("\\f"); },
         [](TLayoutSettings& s) { s.TextCF3 = QStringLiteral("\\f"); }},
        {"text saved trimmed",
         [](TLabelingValues& v) { v.Texts[0] = QStringLiteral(" \tTitle\r\n"); },
         [](TLayoutSettings& s) { s.TextPH1 = QStringLiteral("Title"); }},
        {"font name differs only in letter case",
         [](TLabelingValues& v) { v.Fonts[1].Name = QStringLiteral("arial"); },
         [](TLayoutSettings& s) { s.FontPF.Name = QStringLiteral("arial"); }},
        {"font size", [](TLabelingValues& v) { v.Fonts[2].Size = 14; },
         [](TLayoutSettings& s) { s.FontCH.Size = 14; }},
        {"font colour", [](TLabelingValues& v) { v.Fonts[3].Color = 0xFF0000; },
         [](TLayoutSettings& s) { s.FontCF.Color = 0xFF0000; }},
        {"one style flag", [](TLabelingValues& v) { v.Fonts[0].Style.StrikeOut = true; },
         [](TLayoutSettings& s) { s.FontPH.Style.StrikeOut = true; }},
        {"picture border clears both header flags",
         [](TLabelingValues& v) { v.AlignH = TAlignWith::PictureBorder; },
         [](TLayoutSettings& s) { s.AlignToCellH = false; }},
        {"inside picture for the footer",
         [](TLabelingValues& v) { v.AlignF = TAlignWith::InsidePicture; },
         [](TLayoutSettings& s) { s.InsidePictureF = true; }},
        {"multiple lines", [](TLabelingValues& v) { v.MultilineCF = true; },
         [](TLayoutSettings& s) { s.MultilineCF = true; }},
        {"right stored as 1", [](TLabelingValues& v) { v.AlignCF = TFooterAlign::Right; },
         [](TLayoutSettings& s) { s.AlignCF = 1; }},
        {"centre stored as 2", [](TLabelingValues& v) { v.AlignCF = TFooterAlign::Center; },
         [](TLayoutSettings& s) { s.AlignCF = 2; }},
    };
    for (const EditCase& c : cases) {
        TLayoutSettings settings = FirstRun();
        TLabelingValues values = LoadLabelingValues(settings, TFooterAlign::Left);
        c.edit(values);
        TLayoutSettings expected = settings;
        c.expect(expected);
        EXPECT_TRUE(StoreLabelingValues(values, settings)) << c.name;
        EXPECT_EQ(settings, expected) << c.name;
    }
}

TEST(LabelingValues, BlanksAddedAroundATextAreNoChange) {
    TLayoutSettings settings = FirstRun();
    TLabelingValues values = LoadLabelingValues(settings, TFooterAlign::Left);
    // Box 5 maps to TextPF3; blanks around a text are trimmed before comparing, so the stored
    // default stays.
    values.Texts[5] = QStringLiteral("  ") + values.Texts[5] + QStringLiteral(" ");
    EXPECT_FALSE(StoreLabelingValues(values, settings));
    EXPECT_EQ(settings.TextPF3, QStringLiteral("&p / &P"));
}

// alignToCell and inside are the stored flags, set alike for header and footer; shown is the
// single choice the dialog loads for both, and modifiedByOk tells whether storing the unedited
// values counts as a change.
struct PlacementCase {
    bool alignToCell;
    bool inside;
    TAlignWith shown;
    bool modifiedByOk; // OK without a change
};

TEST(LabelingValues, PlacementFlagsLoadAsOneChoice) {
    // When both flags are set, inside the picture wins on loading; storing then writes that one
    // choice, turning the cell flag off, which is a change.
    const PlacementCase cases[] = {
        {true, false, TAlignWith::CellBorder, false},
        {false, false, TAlignWith::PictureBorder, false},
        {false, true, TAlignWith::InsidePicture, false},
        {true, true, TAlignWith::InsidePicture, true}, // OK turns the cell flag off
    };
    for (const PlacementCase& c : cases) {
        TLayoutSettings settings = FirstRun();
        settings.AlignToCellH = settings.AlignToCellF = c.alignToCell;
        settings.InsidePictureH = settings.InsidePictureF = c.inside;
        const TLabelingValues values = LoadLabelingValues(settings, TFooterAlign::Left);
        EXPECT_EQ(values.AlignH, c.shown);
        EXPECT_EQ(values.AlignF, c.shown);
        EXPECT_EQ(StoreLabelingValues(values, settings), c.modifiedByOk);
        EXPECT_EQ(settings.AlignToCellH, c.alignToCell && !c.inside);
        EXPECT_EQ(settings.InsidePictureF, c.inside);
    }
}

TEST(LabelingValues, FooterAlignmentLoadsWithOneForRightAndKeepsTheLastForOthers) {
    // A stored 0 loads as left, 1 as right and 2 as centre; any other value, such as 7, keeps the
    // alignment passed in.
    const struct {
        uint8_t stored;
        TFooterAlign previous;
        TFooterAlign shown;
    } cases[] = {
        {0, TFooterAlign::Center, TFooterAlign::Left},
        {1, TFooterAlign::Left, TFooterAlign::Right},
        {2, TFooterAlign::Left, TFooterAlign::Center},
        {7, TFooterAlign::Right, TFooterAlign::Right},
    };
    for (const auto& c : cases) {
        TLayoutSettings settings = FirstRun();
        settings.AlignCF = c.stored;
        EXPECT_EQ(LoadLabelingValues(settings, c.previous).AlignCF, c.shown) << int(c.stored);
    }
}

TEST(LabelingValues, AColourOutsideTheStandardColoursIsKept) {
    TLayoutSettings settings = FirstRun();
    settings.FontCH.Color = 0x123456;
    // A colour with no standard index (-1) is carried through unchanged, and the round trip counts
    // no change.
    ASSERT_EQ(StandardColorIndex(0x123456), -1);
    const TLabelingValues values = LoadLabelingValues(settings, TFooterAlign::Left);
    EXPECT_FALSE(StoreLabelingValues(values, settings));
    EXPECT_EQ(settings.FontCH.Color, 0x123456);
    EXPECT_EQ(StandardColorIndex(0x0000FF), 9) << "red, the page header's default";
}

TEST(LabelingTexts, FontBoxAndFooterRows) {
    // The font box joins name and size as "name, size Pt"; the multiline footer rows are captioned
    // by line, the others by alignment.
    EXPECT_EQ(FontBoxText(QStringLiteral("Arial Black"), 24), QStringLiteral("Arial Black, 24 Pt"));
    EXPECT_EQ(CellFooterRowLabels(true)[2], QStringLiteral("Line 3:"));
    EXPECT_EQ(CellFooterRowLabels(false)[1], QStringLiteral("Center:"));
    EXPECT_EQ(TrimLabelText(QStringLiteral("\x01 a b \x7f")), QStringLiteral("a b \x7f"))
        << "only blanks and control characters up to the blank are trimmed";
}

// The picture labeling dialog's rules, on one picture of a two-picture list.
class PictureLabels : public testing::Test {
protected:
    // Two equal records are in the environment's list, so a template can expand to the second
    // one's place in it; there is one template per label box.
    void SetUp() override {
        TPictureRec rec;
        rec.FileName = QStringLiteral("/photos/IMG_0042.jpg");
        rec.Width = 1600;
        rec.Height = 1200;
        pictures = {rec, rec};
        env.Pictures = &pictures;
        templates = {QStringLiteral("\\F "), QStringLiteral("\\="),  QString(),
                     QStringLiteral("\\w"),  QStringLiteral("#\\#"), QStringLiteral("\\R")};
    }
    // Each template is expanded for pictures[1], the second record, against env, which points at
    // the fixture's list.
    std::array<QString, 6> Automatic() const {
        std::array<QString, 6> a;
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = AutomaticLabel(pictures[1], templates[i], env);
        return a;
    }

    TPictureList pictures;
    TMacroEnv env;
    std::array<QString, 6> templates;
};

TEST_F(PictureLabels, AutomaticTextsAreExpandedAndTrimmed) {
    // "\\F " loses its trailing blank, "\\=" expands to nothing, and "#\\#" gives "#2" because the
    // picture is the second record.
    const std::array<QString, 6> expected = {QStringLiteral("IMG_0042.jpg"),
                                             QString(),
                                             QString(),
                                             QStringLiteral("1600"),
                                             QStringLiteral("#2"),
                                             QStringLiteral("1600 x 1200")};
    EXPECT_EQ(Automatic(), expected);
}

TEST_F(PictureLabels, OkWithoutTouchingStoresNoOwnText) {
    const auto automatic = Automatic();
    // Storing what the boxes show when it is all automatic text leaves every own text empty, so
    // the labels keep following the templates.
    const auto shown = PictureLabelTexts(pictures[1], automatic);
    EXPECT_FALSE(StorePictureLabels(pictures[1], shown, automatic));
    for (const QString& own : pictures[1].LabelTexts)
        EXPECT_TRUE(own.isEmpty());
}

// The store rule: box text (as left by the user) and own text before -> own text after.
struct StoreCase {
    const char* box;
    const char* ownBefore;
    const char* ownAfter;
    // Whether ShowsAutomaticLabel reports the box as showing the automatic text.
    bool yellow;
    bool modified;
};

TEST_F(PictureLabels, StoreRuleTable) {
    const StoreCase cases[] = {
        {"IMG_0042.jpg", "", "", true, false},             // automatic text: follows the template
        {" IMG_0042.jpg ", "", "", true, false},           // blanks around it change nothing
        {"IMG_0042.jpg", "IMG_0042.jpg", "", true, true},  // own text equal to today's: removed
        {"Beach", "", "Beach", false, true},               // own text
        {" Beach\t", "", "Beach", false, true},            // stored trimmed
        {"img_0042.jpg", "", "img_0042.jpg", false, true}, // case matters
        {"", "Beach", "", false, true},                    // emptied: back to the template
        {"Beach", "Beach", "Beach", false, false},
    };
    const auto automatic = Automatic();
    for (const StoreCase& c : cases) {
        TPictureRec& rec = pictures[1];
        // All own texts are cleared and only box 0's is set, so each row starts from its own
        // state.
        rec.LabelTexts = {};
        rec.LabelTexts[0] = QString::fromUtf8(c.ownBefore);
        auto boxes = PictureLabelTexts(rec, automatic);
        boxes[0] = QString::fromUtf8(c.box);
        EXPECT_EQ(ShowsAutomaticLabel(boxes[0], automatic[0]), c.yellow) << c.box;
        EXPECT_EQ(StorePictureLabels(rec, boxes, automatic), c.modified) << c.box;
        EXPECT_EQ(rec.LabelTexts[0], QString::fromUtf8(c.ownAfter)) << c.box;
    }
}

// An own text is shown with its blanks; automatic[1] expands to nothing, so an empty box is not
// reported as automatic, while box 5 shows its non-empty automatic text and is.
TEST_F(PictureLabels, AnOwnTextIsShownAsItIsAndAnEmptyAutomaticTextIsNeverYellow) {
    pictures[1].LabelTexts[3] = QStringLiteral(" spaced ");
    const auto automatic = Automatic();
    const auto shown = PictureLabelTexts(pictures[1], automatic);
    EXPECT_EQ(shown[3], QStringLiteral(" spaced "));
    EXPECT_FALSE(ShowsAutomaticLabel(shown[1], automatic[1])) << "a blank expansion shows empty";
    EXPECT_TRUE(ShowsAutomaticLabel(shown[5], automatic[5]));
}

} // namespace
