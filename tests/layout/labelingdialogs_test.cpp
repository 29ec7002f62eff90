#include "inlanguage.h"
#include "layout/dimension.h"
#include "layout/macro.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "layout/textmark.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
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
    TLayoutSettings settings = DefaultLayoutSettings();
    TSettingsForm dialog{settings};
    QString answer;
    bool targetYellowWhileOpen = false;
    bool offeredCellMacros = false;

    LabelingDialog() {
        dialog.RunDialog = [this](QDialog& macroDialog) {
            auto& form = static_cast<TMacroForm&>(macroDialog);
            targetYellowWhileOpen = TextBoxMarked(dialog.TargetEdit);
            offeredCellMacros = form.CellMode;
            form.FormShow();
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            const QList<QTreeWidgetItem*> hits = form.ListBox1->findItems(answer, Qt::MatchExactly);
            if (hits.isEmpty())
                return int(QDialog::Rejected);
            form.ListBox1->setCurrentItem(hits.first());
            form.BB_OKClick();
            return form.result();
        };
    }
    void Show() {
        dialog.show();
        QCoreApplication::processEvents();
    }
    ~LabelingDialog() { dialog.hide(); }
};

// The four tabs show their whole captions in every language ("Encabezado de página" in
// Spanish is the longest): the dialog grows to them instead of offering scroll arrows.
TEST(LabelingDialog, EveryTabCaptionShowsWholeInEveryLanguage) {
    for (const char* code : InterfaceLanguages) {
        const InLanguage language(QString::fromLatin1(code));
        LabelingDialog d;
        d.Show();
        const QTabBar* tabs = d.dialog.PageControl1->tabBar();
        EXPECT_GE(tabs->width(), tabs->sizeHint().width()) << code;
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                << code << ": " << tabs->tabText(i).toStdString();
    }
}

TEST(LabelingDialog, ShowingLoadsTheSettings) {
    LabelingDialog d;
    d.settings.FontPH = {QStringLiteral("Arial Black"), 24, 0x0000FF, {true, false, true, false}};
    d.settings.AlignCF = 1;
    d.settings.FontCF.Color = 0x123456; // not a standard colour
    d.Show();
    EXPECT_EQ(d.dialog.PageControl1->currentIndex(), int(TLabelBand::CellFooter));
    EXPECT_EQ(d.dialog.TextEdits[11]->text(), QStringLiteral("\\F"));
    EXPECT_EQ(d.dialog.FontBoxes[0]->text(), QStringLiteral("Arial Black, 24 Pt"));
    EXPECT_TRUE(d.dialog.FontBoxes[0]->font().bold());
    EXPECT_TRUE(d.dialog.FontBoxes[0]->font().underline());
    EXPECT_EQ(d.dialog.FontBoxes[0]->font().pointSize(), d.dialog.font().pointSize())
        << "the box's own size";
    EXPECT_EQ(d.dialog.ColorBoxes[0]->currentData().toInt(), 0x0000FF);
    EXPECT_EQ(d.dialog.ColorBoxes[3]->currentData().toInt(), 0x123456);
    EXPECT_TRUE(d.dialog.RB_CFRight->isChecked());
    EXPECT_FALSE(d.dialog.RB_CFRight->isVisible()) << "hidden without multiple lines";
    EXPECT_EQ(d.dialog.LA_CF[0]->text(), QStringLiteral("Left:"));
    EXPECT_TRUE(d.dialog.RG_CH[int(TAlignWith::CellBorder)]->isChecked());
    EXPECT_TRUE(d.dialog.RG_CF[int(TAlignWith::PictureBorder)]->isChecked());
    EXPECT_TRUE(d.dialog.TextEdits[1]->isEnabled()) << "the centre page header is editable";
}

TEST(LabelingDialog, OkWithoutAChangeIsNotModifiedAndKeepsAForeignColour) {
    LabelingDialog d;
    d.settings.FontCH.Color = 0x123456;
    const TLayoutSettings before = d.settings;
    d.Show();
    d.dialog.BitBtn1Click();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(d.dialog.Modified);
    EXPECT_EQ(d.settings, before);
}

TEST(LabelingDialog, OkStoresTheControlsAndCancelDiscardsThemAtTheNextShowing) {
    LabelingDialog d;
    d.Show();
    d.dialog.TextEdits[1]->setText(QStringLiteral("  Holiday &D "));
    d.dialog.CB_Multiline->click();
    d.dialog.RB_CFCenter->setChecked(true);
    d.dialog.RG_CH[int(TAlignWith::InsidePicture)]->setChecked(true);
    d.dialog.ColorBoxes[1]->setCurrentIndex(StandardColorIndex(0xFF0000));
    d.dialog.BitBtn1Click();
    EXPECT_TRUE(d.dialog.Modified);
    EXPECT_EQ(d.settings.TextPH2, QStringLiteral("Holiday &D"));
    EXPECT_TRUE(d.settings.MultilineCF);
    EXPECT_EQ(d.settings.AlignCF, 2);
    EXPECT_TRUE(d.settings.InsidePictureH);
    EXPECT_FALSE(d.settings.AlignToCellH);
    EXPECT_EQ(d.settings.FontPF.Color, 0xFF0000);

    d.dialog.hide();
    const TLayoutSettings stored = d.settings;
    d.Show();
    EXPECT_FALSE(d.dialog.Modified) << "false after every showing";
    EXPECT_EQ(d.dialog.LA_CF[1]->text(), QStringLiteral("Line 2:"));
    EXPECT_TRUE(d.dialog.RB_CFCenter->isVisible());
    d.dialog.TextEdits[0]->setText(QStringLiteral("typed, then cancelled"));
    d.dialog.reject();
    EXPECT_EQ(d.settings, stored);
    d.Show();
    EXPECT_TRUE(d.dialog.TextEdits[0]->text().isEmpty()) << "reloaded from the settings";
}

TEST(LabelingDialog, FontChoiceChangesOnlyTheControlsUntilOk) {
    LabelingDialog d;
    d.dialog.ChooseFont = [](TLabelFont& font) {
        font.Name = QStringLiteral("DejaVu Serif");
        font.Size = 18;
        font.Style.Italic = true;
        return true;
    };
    d.Show();
    d.dialog.ChooseFontClick(TLabelBand::CellHeader);
    EXPECT_EQ(d.dialog.FontBoxes[2]->text(), QStringLiteral("DejaVu Serif, 18 Pt"));
    EXPECT_EQ(d.settings.FontCH.Size, 10) << "nothing stored before OK";
    d.dialog.BitBtn1Click();
    EXPECT_TRUE(d.dialog.Modified);
    EXPECT_EQ(d.settings.FontCH,
              (TLabelFont{QStringLiteral("DejaVu Serif"), 18, 0, {false, true}}));

    d.dialog.ChooseFont = [](TLabelFont&) { return false; };
    d.Show();
    d.dialog.ChooseFontClick(TLabelBand::CellHeader);
    d.dialog.BitBtn1Click();
    EXPECT_FALSE(d.dialog.Modified) << "a cancelled font choice changes nothing";
}

TEST(LabelingDialog, MacroGoesIntoTheBoxLastEnteredAtItsCaret) {
    LabelingDialog d;
    d.dialog.ShowTab(TLabelBand::PageFooter);
    d.Show();
    EXPECT_EQ(d.dialog.TargetEdit, d.dialog.TextEdits[3]) << "the tab's first box";

    d.dialog.TextEdits[4]->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(d.dialog.TargetEdit, d.dialog.TextEdits[4]);
    d.dialog.TextEdits[4]->setText(QStringLiteral("Page  of &P"));
    d.dialog.TextEdits[4]->setCursorPosition(5);
    d.answer = QStringLiteral("&p");
    d.dialog.BitBtn7Click();
    EXPECT_TRUE(d.targetYellowWhileOpen);
    EXPECT_FALSE(d.offeredCellMacros);
    EXPECT_EQ(d.dialog.TextEdits[4]->text(), QStringLiteral("Page &p of &P"));
    EXPECT_EQ(d.dialog.TextEdits[4]->cursorPosition(), 7);
    EXPECT_FALSE(TextBoxMarked(d.dialog.TextEdits[4]));

    d.dialog.PageControl1->setCurrentIndex(int(TLabelBand::CellHeader));
    EXPECT_EQ(d.dialog.TargetEdit, d.dialog.TextEdits[6]);
    d.answer.clear(); // cancelled
    d.dialog.BitBtn7Click();
    EXPECT_TRUE(d.offeredCellMacros);
    EXPECT_TRUE(d.dialog.TextEdits[6]->text().isEmpty());
    EXPECT_FALSE(TextBoxMarked(d.dialog.TextEdits[6]));
}

TEST(MacroDialog, InsertWaitsForAChosenLine) {
    TMacroForm form;
    form.CellMode = true;
    form.FormShow();
    EXPECT_EQ(form.ListBox1->topLevelItemCount(), 18);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Text Macro <Cell>"));
    EXPECT_FALSE(form.BB_OK->isEnabled());
    form.ListBox1->setCurrentItem(form.ListBox1->topLevelItem(17));
    EXPECT_TRUE(form.BB_OK->isEnabled());
    form.BB_OKClick();
    EXPECT_EQ(form.Macro, QStringLiteral("\\\\"));

    form.CellMode = false;
    form.FormShow();
    EXPECT_EQ(form.ListBox1->topLevelItemCount(), 7);
    EXPECT_TRUE(form.Macro.isEmpty());
    EXPECT_FALSE(form.BB_OK->isEnabled());
    EXPECT_EQ(form.ListBox1->topLevelItem(6)->text(0), QStringLiteral("&&"));
}

// The picture labeling dialog over the second of two pictures.
struct PictureLabelingDialog {
    TPictureList pictures;
    TLayoutSettings settings = DefaultLayoutSettings();
    TMacroEnv env;
    TPictureLabelingForm dialog;

    PictureLabelingDialog() {
        TPictureRec rec;
        rec.FileName = QStringLiteral("/photos/IMG_0042.jpg");
        pictures = {rec, rec};
        env.Pictures = &pictures;
        settings.TextCH1 = QStringLiteral("#\\#");
    }
    void Show() {
        dialog.Prepare(pictures[1], settings, env);
        dialog.show();
    }
    ~PictureLabelingDialog() { dialog.hide(); }
};

TEST(PictureLabelingDialog, AutomaticTextsAreYellowAndFollowTheTyping) {
    PictureLabelingDialog d;
    d.pictures[1].LabelTexts[1] = QStringLiteral(" own ");
    d.settings.MultilineCF = true;
    d.Show();
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("Picture Labeling <IMG_0042.jpg>"));
    EXPECT_EQ(d.dialog.LA_CF[2]->text(), QStringLiteral("Line 3:"));
    EXPECT_EQ(d.dialog.Edits[0]->text(), QStringLiteral("#2"));
    EXPECT_TRUE(TextBoxMarked(d.dialog.Edits[0]));
    EXPECT_EQ(d.dialog.Edits[1]->text(), QStringLiteral(" own "));
    EXPECT_FALSE(TextBoxMarked(d.dialog.Edits[1]));
    EXPECT_FALSE(TextBoxMarked(d.dialog.Edits[2])) << "an empty box is never yellow";
    EXPECT_EQ(d.dialog.Edits[5]->text(), QStringLiteral("IMG_0042.jpg"));

    d.dialog.Edits[0]->setText(QStringLiteral("#2x"));
    EXPECT_FALSE(TextBoxMarked(d.dialog.Edits[0]));
    d.dialog.Edits[0]->setText(QStringLiteral("#2"));
    EXPECT_TRUE(TextBoxMarked(d.dialog.Edits[0]));
}

TEST(PictureLabelingDialog, OkStoresOnlyWhatDiffersAndCancelNothing) {
    PictureLabelingDialog d;
    d.Show();
    d.dialog.Edits[3]->setText(QStringLiteral("Beach "));
    d.dialog.reject();
    EXPECT_EQ(d.pictures[1].LabelTexts, (std::array<QString, 6>{}));

    d.Show();
    EXPECT_TRUE(d.dialog.Edits[3]->text().isEmpty()) << "reloaded";
    d.dialog.BitBtn1Click();
    EXPECT_FALSE(d.dialog.Modified);

    d.Show();
    d.dialog.Edits[3]->setText(QStringLiteral("Beach "));
    d.dialog.Edits[5]->clear();
    d.dialog.BitBtn1Click();
    EXPECT_TRUE(d.dialog.Modified);
    EXPECT_EQ(d.pictures[1].LabelTexts[3], QStringLiteral("Beach"));
    EXPECT_TRUE(d.pictures[1].LabelTexts[5].isEmpty()) << "an emptied box follows the template";
    EXPECT_TRUE(d.pictures[0].LabelTexts[3].isEmpty());
}

// The wizard over a 300 dpi page with 2000 x 3000 pixels for the grid and 600 x 900 cells.
struct DimensionDialog {
    bool inches = true;
    TDimensionForm dialog;
    DimensionDialog() { dialog.Wizard = TDimensionWizard(QLocale::c()); }
    void Show() {
        dialog.Prepare({300, 300, 2000, 3000, 600, 900}, inches, false);
        dialog.show();
    }
    ~DimensionDialog() { dialog.hide(); }
};

TEST(DimensionDialog, OpensWithOkDisabledAndEnablesItForAFittingEntry) {
    DimensionDialog d;
    d.Show();
    EXPECT_EQ(d.dialog.LA_pawIn->text(), QStringLiteral("6.67\""));
    EXPECT_EQ(d.dialog.LA_pahMM->text(), QStringLiteral("254mm"));
    EXPECT_EQ(d.dialog.ED_width->text(), QStringLiteral("2"));
    EXPECT_EQ(d.dialog.LA_Cols->text(), QStringLiteral("3"));
    EXPECT_EQ(d.dialog.LA_SpaX->text(), QStringLiteral("4.95"));
    EXPECT_EQ(d.dialog.LA_widthunit->text(), QStringLiteral("[Inch]"));
    EXPECT_FALSE(d.dialog.BB_OK->isEnabled());

    d.dialog.ED_width->setText(QStringLiteral("2.5"));
    EXPECT_TRUE(d.dialog.BB_OK->isEnabled());
    EXPECT_EQ(d.dialog.ColCount(), 2);
    EXPECT_DOUBLE_EQ(d.dialog.SpacingX(), 12.5);

    d.dialog.ED_width->setText(QStringLiteral("7"));
    EXPECT_EQ(d.dialog.LA_Cols->text(), QStringLiteral("Width exceeded!"));
    EXPECT_EQ(d.dialog.LA_SpaX->text(), QStringLiteral("-"));
    EXPECT_EQ(d.dialog.LA_width->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(d.dialog.LA_Rows->text(), QStringLiteral("3")) << "the height still fits";
    EXPECT_FALSE(d.dialog.BB_OK->isEnabled());
}

TEST(DimensionDialog, TheUnitIsWrittenAtOnceAndTheBoxesFollowIt) {
    DimensionDialog d;
    d.Show();
    d.dialog.ED_width->setText(QStringLiteral("3.5"));
    d.dialog.RB_MM->setChecked(true);
    EXPECT_FALSE(d.inches);
    EXPECT_EQ(d.dialog.ED_width->text(), QStringLiteral("88.9"));
    EXPECT_EQ(d.dialog.LA_heightunit->text(), QStringLiteral("[mm]"));
    EXPECT_TRUE(d.dialog.BB_OK->isEnabled());
    d.dialog.reject();
    EXPECT_FALSE(d.inches) << "kept although cancelled";
    d.Show();
    EXPECT_TRUE(d.dialog.RB_MM->isChecked());
    EXPECT_EQ(d.dialog.ED_width->text(), QStringLiteral("50.8")) << "sizes start afresh";
}

TEST(DimensionDialog, OnlyDigitsAndSeparatorsCanBeTyped) {
    DimensionDialog d;
    d.Show();
    d.dialog.ED_width->clear();
    for (const QChar c : QStringLiteral("a1-b,. \x01"
                                        "5")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(d.dialog.ED_width, &press);
    }
    EXPECT_EQ(d.dialog.ED_width->text(), QStringLiteral("1,.5"));
    EXPECT_FALSE(d.dialog.BB_OK->isEnabled()) << "no number in the box";
}

// Letters stay out of the size boxes, but the usual editing keys and shortcuts work there.
TEST(DimensionDialog, EditingKeysAndShortcutsWorkWhileLettersStayOut) {
    DimensionDialog d;
    d.Show();
    QLineEdit* box = d.dialog.ED_width;
    box->setFocus();
    box->setText(QStringLiteral("12.5"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), QStringLiteral("12.5")) << "Ctrl+A selects all";
    QTest::keyClicks(box, QStringLiteral("3x 7"));
    EXPECT_EQ(box->text(), QStringLiteral("37"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("12.5")) << "Ctrl+Z undoes the typing";
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, QStringLiteral(",b"));
    EXPECT_EQ(box->text(), QStringLiteral("2,.5"));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("2,."));
}

} // namespace
