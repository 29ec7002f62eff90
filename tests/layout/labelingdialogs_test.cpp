/*
 * Drives the labeling, macro, picture labeling and dimension dialogs through their named child
 * widgets. Each dialog is shown with show() rather than a modal loop and is hidden again by its
 * fixture's destructor. The labeling fixture gives the dialog two callbacks, so the macro and font
 * dialogs it would run are answered from `answer` and `chooseFont`; a test sets these before
 * clicking the button that opens them. Tests that depend on the language build their dialog inside
 * an InLanguage scope for each of InterfaceLanguages, because texts are translated when a window
 * is made. The dimension fixture holds an InCLocale for the same reason with numbers.
 */
#include "engine/macrolist.h"
#include "inlanguage.h"
#include "layout/dimension.h"
#include "layout/macro.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "layout/textmark.h"
#include "layout/widgetlookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The labeling dialog over first-run settings, shown without a modal loop. The macro dialog
// is answered by `answer` (Accepted with that macro chosen, or Rejected when empty).
struct LabelingDialog {
    // Declared before `dialog`, like every member the dialog's callbacks use, so each exists when
    // the dialog is constructed. The dialog writes its OK result back into this object, which the
    // tests then read.
    TLayoutSettings settings = DefaultLayoutSettings();
    // Matched exactly against the lines of the macro list. An empty answer, or one that matches no
    // line, cancels the macro dialog.
    QString answer;
    // Set by AnswerMacro while the macro dialog is open, for the test to check after its click
    // returns.
    bool targetYellowWhileOpen = false;
    bool offeredCellMacros = false;
    // Picks a font in place of the font dialog; none when unset.
    std::function<bool(TLabelFont& font)> chooseFont;
    // The font callback reports no choice when `chooseFont` is unset, so a font button clicked
    // without a chooser leaves the font as it was.
    TSettingsForm dialog{
        settings, nullptr, [this](QDialog& macroDialog) { return AnswerMacro(macroDialog); },
        [this](QWidget&, TLabelFont& font) { return chooseFont && chooseFont(font); }};

    // Stands in for the macro dialog's modal run. It notes the target box's marking and the
    // dialog's caption, then either rejects, or selects the answer's line and clicks OK and
    // returns the result that the dialog's own OK handling set. The cast assumes the labeling
    // dialog passes only its TMacroForm here.
    int AnswerMacro(QDialog& macroDialog) {
        auto& form = static_cast<TMacroForm&>(macroDialog);
        targetYellowWhileOpen = TextBoxMarked(dialog.MacroTarget());
        // Shown before its caption and list are read, just as the macro dialog test reads them
        // only after show().
        form.show();
        offeredCellMacros = form.windowTitle() == MacroCaption(true);
        const QList<QTreeWidgetItem*> hits =
            Child<QTreeWidget>(form, "macroList")->findItems(answer, Qt::MatchExactly);
        // The empty check comes first, so an empty answer cancels even if the list holds a line
        // with empty text.
        if (answer.isEmpty() || hits.isEmpty()) {
            form.reject();
            return int(QDialog::Rejected);
        }
        Child<QTreeWidget>(form, "macroList")->setCurrentItem(hits.first());
        // Clicking OK, rather than calling accept(), runs the button's handler; the macro dialog
        // test shows that this button is enabled only once a line is current.
        Child<QPushButton>(form, "okButton")->click();
        return form.result();
    }
    // Processing events after show lets queued layout and focus events arrive before a test reads
    // geometry or the macro target.
    void Show() {
        dialog.show();
        QCoreApplication::processEvents();
    }
    // Hides the dialog before its members are destroyed, so no test leaves a window on screen for
    // the next.
    ~LabelingDialog() { dialog.hide(); }
};

// The four tabs show their whole captions in every language ("Encabezado de página" in
// Spanish is the longest): the dialog grows to them instead of offering scroll arrows.
TEST(LabelingDialog, EveryTabCaptionShowsWholeInEveryLanguage) {
    // Each pass makes the language scope before the dialog. Destruction runs in reverse order, so
    // the dialog is gone before the language returns to English.
    for (const char* code : InterfaceLanguages) {
        const InLanguage language(QString::fromLatin1(code));
        LabelingDialog d;
        d.Show();
        const QTabBar* tabs = Child<QTabWidget>(d.dialog, "tabs")->tabBar();
        // A bar at least as wide as its size hint needs no scroll arrows. Each tab's rectangle
        // lying inside the bar shows that no caption is clipped.
        EXPECT_GE(tabs->width(), tabs->sizeHint().width()) << code;
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                << code << ": " << tabs->tabText(i).toStdString();
    }
}

TEST(LabelingDialog, ShowingLoadsTheSettings) {
    LabelingDialog d;
    // The style {true, false, true, false} comes out as a bold, underlined font box, so the first
    // field is bold and the third underline. AlignCF 1 selects the right-hand footer radio.
    d.settings.FontPH = {QStringLiteral("Arial Black"), 24, 0x0000FF, {true, false, true, false}};
    d.settings.AlignCF = 1;
    d.settings.FontCF.Color = 0x123456; // not a standard colour
    d.Show();
    EXPECT_EQ(Child<QTabWidget>(d.dialog, "tabs")->currentIndex(), int(TLabelBand::CellFooter));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "textEdit", 11)->text(), QStringLiteral("\\F"));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "fontBox", 0)->text(),
              QStringLiteral("Arial Black, 24 Pt"));
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "fontBox", 0)->font().bold());
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "fontBox", 0)->font().underline());
    // The box shows the chosen name and size as text but keeps the dialog's point size, so a 24 pt
    // choice does not enlarge it.
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "fontBox", 0)->font().pointSize(),
              d.dialog.font().pointSize())
        << "the box's own size";
    // Font and colour boxes are indexed by band: 0 page header, 1 page footer, 2 cell header, 3
    // cell footer, as the checks against FontPH, FontPF, FontCH and FontCF show.
    EXPECT_EQ(Child<QComboBox>(d.dialog, "colorBox", 0)->currentData().toInt(), 0x0000FF);
    // A colour outside the standard ones still shows as the combo's current value; it is not
    // replaced.
    EXPECT_EQ(Child<QComboBox>(d.dialog, "colorBox", 3)->currentData().toInt(), 0x123456);
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "footerRightRadio")->isChecked());
    // The footer alignment is loaded into its radios even while they are hidden.
    EXPECT_FALSE(Child<QRadioButton>(d.dialog, "footerRightRadio")->isVisible())
        << "hidden without multiple lines";
    EXPECT_EQ(Child<QLabel>(d.dialog, "footerLineLabel", 0)->text(), QStringLiteral("Left:"));
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "headerAlignRadio", int(TAlignWith::CellBorder))
                    ->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "footerAlignRadio", int(TAlignWith::PictureBorder))
                    ->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "textEdit", 1)->isEnabled())
        << "the centre page header is editable";
}

TEST(LabelingDialog, OkWithoutAChangeIsNotModifiedAndKeepsAForeignColour) {
    LabelingDialog d;
    // 0x123456 is not among the standard colours, yet OK without a change stores it unchanged and
    // reports nothing modified.
    d.settings.FontCH.Color = 0x123456;
    const TLayoutSettings before = d.settings;
    d.Show();
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(d.dialog.Modified());
    EXPECT_EQ(d.settings, before);
}

TEST(LabelingDialog, OkStoresTheControlsAndCancelDiscardsThemAtTheNextShowing) {
    LabelingDialog d;
    d.Show();
    // Text box 1 is the page header's centre box. It is stored as TextPH2, trimmed at both ends.
    Child<QLineEdit>(d.dialog, "textEdit", 1)->setText(QStringLiteral("  Holiday &D "));
    Child<QCheckBox>(d.dialog, "multilineCheck")->click();
    // The centre footer radio stores AlignCF 2, where the right-hand one was loaded from 1 above.
    Child<QRadioButton>(d.dialog, "footerCentreRadio")->setChecked(true);
    // InsidePicture sets InsidePictureH and clears AlignToCellH.
    Child<QRadioButton>(d.dialog, "headerAlignRadio", int(TAlignWith::InsidePicture))
        ->setChecked(true);
    Child<QComboBox>(d.dialog, "colorBox", 1)->setCurrentIndex(StandardColorIndex(0xFF0000));
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_TRUE(d.dialog.Modified());
    EXPECT_EQ(d.settings.TextPH2, QStringLiteral("Holiday &D"));
    EXPECT_TRUE(d.settings.MultilineCF);
    EXPECT_EQ(d.settings.AlignCF, 2);
    EXPECT_TRUE(d.settings.InsidePictureH);
    EXPECT_FALSE(d.settings.AlignToCellH);
    EXPECT_EQ(d.settings.FontPF.Color, 0xFF0000);

    // Hiding and showing again reloads every control from the now stored settings and resets
    // Modified.
    d.dialog.hide();
    const TLayoutSettings stored = d.settings;
    d.Show();
    EXPECT_FALSE(d.dialog.Modified()) << "false after every showing";
    EXPECT_EQ(Child<QLabel>(d.dialog, "footerLineLabel", 1)->text(), QStringLiteral("Line 2:"));
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "footerCentreRadio")->isVisible());
    Child<QLineEdit>(d.dialog, "textEdit", 0)->setText(QStringLiteral("typed, then cancelled"));
    // Rejecting writes nothing back. The typed header text disappears only because the next Show
    // reloads the controls.
    d.dialog.reject();
    EXPECT_EQ(d.settings, stored);
    d.Show();
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "textEdit", 0)->text().isEmpty())
        << "reloaded from the settings";
}

TEST(LabelingDialog, FontChoiceChangesOnlyTheControlsUntilOk) {
    LabelingDialog d;
    // The chooser's result reaches only fontBox 2 until OK, so FontCH keeps its default size 10 in
    // the meantime. After OK, FontCH takes the chosen name, size and italic style, with its colour
    // 0 untouched.
    d.chooseFont = [](TLabelFont& font) {
        font.Name = QStringLiteral("DejaVu Serif");
        font.Size = 18;
        font.Style.Italic = true;
        return true;
    };
    d.Show();
    Child<QPushButton>(d.dialog, "fontButton", size_t(TLabelBand::CellHeader))->click();
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "fontBox", 2)->text(),
              QStringLiteral("DejaVu Serif, 18 Pt"));
    EXPECT_EQ(d.settings.FontCH.Size, 10) << "nothing stored before OK";
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_TRUE(d.dialog.Modified());
    EXPECT_EQ(d.settings.FontCH,
              (TLabelFont{QStringLiteral("DejaVu Serif"), 18, 0, {false, true}}));

    // A chooser that returns false stands for a cancelled font dialog.
    d.chooseFont = [](TLabelFont&) { return false; };
    d.Show();
    Child<QPushButton>(d.dialog, "fontButton", size_t(TLabelBand::CellHeader))->click();
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_FALSE(d.dialog.Modified()) << "a cancelled font choice changes nothing";
}

TEST(LabelingDialog, MacroGoesIntoTheBoxLastEnteredAtItsCaret) {
    LabelingDialog d;
    // ShowTab before Show opens the page footer tab. MacroTarget is the first box of the current
    // tab until another box takes focus.
    d.dialog.ShowTab(TLabelBand::PageFooter);
    d.Show();
    EXPECT_EQ(d.dialog.MacroTarget(), Child<QLineEdit>(d.dialog, "textEdit", 3))
        << "the tab's first box";

    Child<QLineEdit>(d.dialog, "textEdit", 4)->setFocus();
    // Focus changes arrive through the event loop, so events are processed before the target is
    // read.
    QCoreApplication::processEvents();
    ASSERT_EQ(d.dialog.MacroTarget(), Child<QLineEdit>(d.dialog, "textEdit", 4));
    Child<QLineEdit>(d.dialog, "textEdit", 4)->setText(QStringLiteral("Page  of &P"));
    // Caret 5 lies between the two spaces of "Page  of &P". Inserting "&p" there gives "Page &p of
    // &P" and leaves the caret after it, at 5 + 2 = 7.
    Child<QLineEdit>(d.dialog, "textEdit", 4)->setCursorPosition(5);
    d.answer = QStringLiteral("&p");
    Child<QPushButton>(d.dialog, "macroButton", size_t(TLabelBand::PageFooter))->click();
    // The target is marked yellow only while the macro dialog is open, and unmarked afterwards.
    // The page footer is offered the page macros, not the cell ones.
    EXPECT_TRUE(d.targetYellowWhileOpen);
    EXPECT_FALSE(d.offeredCellMacros);
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "textEdit", 4)->text(), QStringLiteral("Page &p of &P"));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "textEdit", 4)->cursorPosition(), 7);
    EXPECT_FALSE(TextBoxMarked(Child<QLineEdit>(d.dialog, "textEdit", 4)));

    // Changing tab moves the target to the new tab's first box, text box 6 on the cell header tab.
    Child<QTabWidget>(d.dialog, "tabs")->setCurrentIndex(int(TLabelBand::CellHeader));
    EXPECT_EQ(d.dialog.MacroTarget(), Child<QLineEdit>(d.dialog, "textEdit", 6));
    d.answer.clear(); // cancelled
    Child<QPushButton>(d.dialog, "macroButton", size_t(TLabelBand::CellHeader))->click();
    // An empty answer rejects. The cell band is offered the cell macros, the box stays empty and
    // its marking is removed.
    EXPECT_TRUE(d.offeredCellMacros);
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "textEdit", 6)->text().isEmpty());
    EXPECT_FALSE(TextBoxMarked(Child<QLineEdit>(d.dialog, "textEdit", 6)));
}

TEST(MacroDialog, InsertWaitsForAChosenLine) {
    TMacroForm form;
    form.SetCellMode(true);
    form.show();
    EXPECT_EQ(Child<QTreeWidget>(form, "macroList")->topLevelItemCount(), 18);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Text Macro <Cell>"));
    EXPECT_FALSE(Child<QPushButton>(form, "okButton")->isEnabled());
    Child<QTreeWidget>(form, "macroList")
        ->setCurrentItem(Child<QTreeWidget>(form, "macroList")->topLevelItem(17));
    EXPECT_TRUE(Child<QPushButton>(form, "okButton")->isEnabled());
    Child<QPushButton>(form, "okButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Macro(), QStringLiteral("\\\\"));
    EXPECT_FALSE(form.isVisible());

    // Switching to page mode refills the list with 7 lines and drops the earlier choice, so
    // Macro() is empty and OK is disabled again.
    form.SetCellMode(false);
    form.show();
    EXPECT_EQ(Child<QTreeWidget>(form, "macroList")->topLevelItemCount(), 7);
    EXPECT_TRUE(form.Macro().isEmpty());
    EXPECT_FALSE(Child<QPushButton>(form, "okButton")->isEnabled());
    EXPECT_EQ(Child<QTreeWidget>(form, "macroList")->topLevelItem(6)->text(0),
              QStringLiteral("&&"));
}

// The picture labeling dialog over the second of two pictures.
struct PictureLabelingDialog {
    // Both records carry the same file name. env.Pictures points at this member, so the fixture
    // must stay where it was built.
    TPictureList pictures;
    TLayoutSettings settings = DefaultLayoutSettings();
    TMacroEnv env;
    TPictureLabelingForm dialog;

    PictureLabelingDialog() {
        TPictureRec rec;
        rec.FileName = QStringLiteral("/photos/IMG_0042.jpg");
        pictures = {rec, rec};
        env.Pictures = &pictures;
        // The cell header template, the C++ literal "#\\#", comes out as "#2" for the second
        // picture, as the first test below checks.
        settings.TextCH1 = QStringLiteral("#\\#");
    }
    void Show() {
        // Prepare runs before every show, so each showing loads the picture's own texts and the
        // templates afresh.
        dialog.Prepare(pictures[1], settings, env);
        dialog.show();
    }
    ~PictureLabelingDialog() { dialog.hide(); }
};

TEST(PictureLabelingDialog, AutomaticTextsAreYellowAndFollowTheTyping) {
    PictureLabelingDialog d;
    // Label text 1 holds an own text with spaces. It is shown as it is and never marked.
    d.pictures[1].LabelTexts[1] = QStringLiteral(" own ");
    d.settings.MultilineCF = true;
    d.Show();
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("Picture Labeling <IMG_0042.jpg>"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "footerLineLabel", 2)->text(), QStringLiteral("Line 3:"));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "edit", 0)->text(), QStringLiteral("#2"));
    // The first box, filled from the template, is marked yellow as automatic.
    EXPECT_TRUE(TextBoxMarked(Child<QLineEdit>(d.dialog, "edit", 0)));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "edit", 1)->text(), QStringLiteral(" own "));
    EXPECT_FALSE(TextBoxMarked(Child<QLineEdit>(d.dialog, "edit", 1)));
    EXPECT_FALSE(TextBoxMarked(Child<QLineEdit>(d.dialog, "edit", 2)))
        << "an empty box is never yellow";
    // Box 5, left empty in the record, shows the file name without its folder.
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "edit", 5)->text(), QStringLiteral("IMG_0042.jpg"));

    // Marking follows the text, not the editing. One more character unmarks the box, and typing
    // the automatic text back marks it again.
    Child<QLineEdit>(d.dialog, "edit", 0)->setText(QStringLiteral("#2x"));
    EXPECT_FALSE(TextBoxMarked(Child<QLineEdit>(d.dialog, "edit", 0)));
    Child<QLineEdit>(d.dialog, "edit", 0)->setText(QStringLiteral("#2"));
    EXPECT_TRUE(TextBoxMarked(Child<QLineEdit>(d.dialog, "edit", 0)));
}

TEST(PictureLabelingDialog, OkStoresOnlyWhatDiffersAndCancelNothing) {
    PictureLabelingDialog d;
    d.Show();
    Child<QLineEdit>(d.dialog, "edit", 3)->setText(QStringLiteral("Beach "));
    // Reject stores nothing, so all six label texts stay empty.
    d.dialog.reject();
    EXPECT_EQ(d.pictures[1].LabelTexts, (std::array<QString, 6>{}));

    d.Show();
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "edit", 3)->text().isEmpty()) << "reloaded";
    // OK with every box as it was loaded leaves Modified false.
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_FALSE(d.dialog.Modified());

    d.Show();
    // "Beach " is stored trimmed. Clearing box 5, which showed the file name, stores an empty
    // text. The first picture's record stays untouched.
    Child<QLineEdit>(d.dialog, "edit", 3)->setText(QStringLiteral("Beach "));
    Child<QLineEdit>(d.dialog, "edit", 5)->clear();
    OwnChild<QPushButton>(d.dialog, "okButton")->click();
    EXPECT_TRUE(d.dialog.Modified());
    EXPECT_EQ(d.pictures[1].LabelTexts[3], QStringLiteral("Beach"));
    EXPECT_TRUE(d.pictures[1].LabelTexts[5].isEmpty()) << "an emptied box follows the template";
    EXPECT_TRUE(d.pictures[0].LabelTexts[3].isEmpty());
}

// The wizard over a 300 dpi page with 2000 x 3000 pixels for the grid and 600 x 900 cells.
struct DimensionDialog {
    // The dialog writes the unit back here as soon as a unit radio changes, as the unit test
    // shows.
    bool inches = true;
    // Declared before the dialog, so the C locale is set when the dialog is made, and the
    // machine's locale returns only after the dialog is destroyed.
    InCLocale numbers;
    TDimensionForm dialog;
    void Show() {
        dialog.Prepare({300, 300, 2000, 3000, 600, 900}, inches, false);
        dialog.show();
    }
    ~DimensionDialog() { dialog.hide(); }
};

TEST(DimensionDialog, OpensWithOkDisabledAndEnablesItForAFittingEntry) {
    DimensionDialog d;
    d.Show();
    // 2000 px at 300 dpi is 6.67 in across, and 3000 px is 10 in, or 254 mm, high. The cell's 600
    // px give a 2 in width. Three such columns (6 in) fit where four (8 in) would not, yet OK
    // starts disabled.
    EXPECT_EQ(Child<QLabel>(d.dialog, "availableWidthInch")->text(), QStringLiteral("6.67\""));
    EXPECT_EQ(Child<QLabel>(d.dialog, "availableHeightMillimetre")->text(),
              QStringLiteral("254mm"));
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "widthEdit")->text(), QStringLiteral("2"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "columnsLabel")->text(), QStringLiteral("3"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "spacingXLabel")->text(), QStringLiteral("4.95"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "widthUnitLabel")->text(), QStringLiteral("[Inch]"));
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());

    // At 2.5 in two columns fit (5 in), while a third would need 7.5 in. This fitting entry
    // enables OK.
    Child<QLineEdit>(d.dialog, "widthEdit")->setText(QStringLiteral("2.5"));
    EXPECT_TRUE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
    EXPECT_EQ(d.dialog.ColCount(), 2);
    EXPECT_DOUBLE_EQ(d.dialog.SpacingX(), 12.5);

    // 7 in is wider than the 6.67 in available, so a warning replaces the column count, the
    // spacing shows "-", the width label turns red and OK is disabled. The 3 in cells still fit
    // three rows into 10 in.
    Child<QLineEdit>(d.dialog, "widthEdit")->setText(QStringLiteral("7"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "columnsLabel")->text(), QStringLiteral("Width exceeded!"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "spacingXLabel")->text(), QStringLiteral("-"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "widthLabel")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_EQ(Child<QLabel>(d.dialog, "rowsLabel")->text(), QStringLiteral("3"))
        << "the height still fits";
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
}

// The wizard keeps its size when a warning takes the place of a count, in every language.
// (It grew by the warning's width: from 398 to 451 pixels in Spanish.)
TEST(DimensionDialog, AWarningLeavesTheSizeAsItWas) {
    for (const char* code : InterfaceLanguages) {
        // Names the language in every failure of this pass.
        SCOPED_TRACE(code);
        const InLanguage language(QString::fromLatin1(code));
        DimensionDialog d;
        // As the event loop of a window on screen lays it out.
        const auto laidOut = [&] {
            QApplication::processEvents();
            // activate() applies the layout's constraints now, as the layout would before the
            // window is painted.
            d.dialog.layout()->activate();
            return d.dialog.size();
        };
        d.Show();
        const QSize before = laidOut();
        // 7 in and 11 in exceed both the 6.67 in width and the 10 in height, so both counts turn
        // into warnings.
        Child<QLineEdit>(d.dialog, "widthEdit")->setText(QStringLiteral("7"));
        Child<QLineEdit>(d.dialog, "heightEdit")->setText(QStringLiteral("11"));
        ASSERT_TRUE(d.dialog.Wizard().WidthExceeded() && d.dialog.Wizard().HeightExceeded());
        EXPECT_EQ(laidOut(), before);
        for (const char* name : {"columnsLabel", "rowsLabel"}) {
            const QLabel* warning = Child<QLabel>(d.dialog, name);
            // An equal window size is not enough: each warning label must also be at least as wide
            // as its size hint, or its text is cut.
            EXPECT_GE(warning->width(), warning->sizeHint().width()) << name << " is cut";
        }
    }
}

TEST(DimensionDialog, TheUnitIsWrittenAtOnceAndTheBoxesFollowIt) {
    DimensionDialog d;
    d.Show();
    // 3.5 in is 3.5 × 25.4 = 88.9 mm. The radio converts the box, relabels the units and writes
    // `inches` at once, even though the dialog is then rejected.
    Child<QLineEdit>(d.dialog, "widthEdit")->setText(QStringLiteral("3.5"));
    Child<QRadioButton>(d.dialog, "millimetresRadio")->setChecked(true);
    EXPECT_FALSE(d.inches);
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "widthEdit")->text(), QStringLiteral("88.9"));
    EXPECT_EQ(Child<QLabel>(d.dialog, "heightUnitLabel")->text(), QStringLiteral("[mm]"));
    EXPECT_TRUE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
    d.dialog.reject();
    EXPECT_FALSE(d.inches) << "kept although cancelled";
    // The next Show starts the sizes from the cells again: 600 px at 300 dpi is 2 in, which is
    // 50.8 mm.
    d.Show();
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "millimetresRadio")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "widthEdit")->text(), QStringLiteral("50.8"))
        << "sizes start afresh";
}

TEST(DimensionDialog, OnlyDigitsAndSeparatorsCanBeTyped) {
    DimensionDialog d;
    d.Show();
    Child<QLineEdit>(d.dialog, "widthEdit")->clear();
    // The literal is split after "\x01" because a hex escape takes every following hex digit and
    // would swallow the '5'. Only "1", ",", "." and "5" get in, giving "1,.5", which reads as no
    // number.
    for (const QChar c : QStringLiteral("a1-b,. \x01"
                                        "5")) {
        // A key code of 0 with only text makes the box judge each character by its text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Child<QLineEdit>(d.dialog, "widthEdit"), &press);
    }
    EXPECT_EQ(Child<QLineEdit>(d.dialog, "widthEdit")->text(), QStringLiteral("1,.5"));
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled()) << "no number in the box";
}

// Letters stay out of the size boxes, but the usual editing keys and shortcuts work there.
TEST(DimensionDialog, EditingKeysAndShortcutsWorkWhileLettersStayOut) {
    DimensionDialog d;
    d.Show();
    QLineEdit* box = Child<QLineEdit>(d.dialog, "widthEdit");
    box->setFocus();
    box->setText(QStringLiteral("12.5"));
    // Ctrl+A selects the whole "12.5". Typing "3x 7" then replaces it, with the letter and the
    // space kept out, leaving "37".
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), QStringLiteral("12.5")) << "Ctrl+A selects all";
    QTest::keyClicks(box, QStringLiteral("3x 7"));
    EXPECT_EQ(box->text(), QStringLiteral("37"));
    // One Ctrl+Z undoes all the typing, selection replacement included.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("12.5")) << "Ctrl+Z undoes the typing";
    // Home and Delete remove the "1", Right steps past the "2", and of ",b" only the comma goes
    // in, giving "2,.5".
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, QStringLiteral(",b"));
    EXPECT_EQ(box->text(), QStringLiteral("2,.5"));
    // End then Backspace removes only the last digit.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("2,."));
}

} // namespace
