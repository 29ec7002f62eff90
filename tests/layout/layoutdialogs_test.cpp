/*
 * Tests the layout window's dialogs through the dialog runner the window is built with. SetUp puts
 * three coloured pictures in a session, builds and shows the form, and lets it render. The runner
 * notes and accepts each message box, counts every other dialog and hands it to `answer`. The
 * tests set `answer` before the button press or preview click that opens a dialog. They then read
 * the settings, the current preset, the message texts and the counts of renders and paginations,
 * since the dialog has been answered by the time the press returns.
 */
#include "colouredpictures.h"
#include "core/session.h"
#include "inlanguage.h"
#include "layout/dimension.h"
#include "layout/layout.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "layout/widgetlookup.h"
#include "platform/widgets/spinedit.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The layout window over three pictures, rendered once, in a temporary home. Each dialog it
// opens is handed to `answer` (which shows, edits and closes it as the user would); message
// boxes are noted and confirmed.
class LayoutDialogsTest : public testing::Test {
protected:
    // The pictures go into the session before the form is built, so its first rendering places all
    // three; the closing assertion fails the test early if the hit list did not fill.
    void SetUp() override {
        session_.ReplaceMarkedPictures(ColouredPictures(pictures_));
        // Message boxes are not counted in opened_ and are always confirmed. Any other dialog goes
        // to answer, or is rejected when answer is empty.
        form_ = std::make_unique<TLayoutForm>(session_, nullptr, [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages_ << box->text();
                return int(QDialog::Accepted);
            }
            ++opened_;
            return answer ? answer(dialog) : int(QDialog::Rejected);
        });
        // Counted beside the window's own handlers.
        QObject::connect(&form_->Model(), &TLayoutModel::RenderRequested, [this] { ++renders_; });
        QObject::connect(&form_->Model(), &TLayoutModel::StatusUpdated, [this] { ++paginations_; });
        // A normal, non-maximised window at 900 x 700 gives the preview the area its coordinates
        // are measured in.
        form_->setWindowState(Qt::WindowNoState);
        form_->resize(900, 700);
        form_->show();
        // Lets the show and the first rendering run before the hit list is read.
        QCoreApplication::processEvents();
        ASSERT_EQ(form_->Model().State().HitList.size(), 3u) << "the preview was rendered";
    }
    TLayoutModel& Model() { return form_->Model(); }
    // A left click on the preview at a point of its page: pressed and let go there.
    void ClickPreview(QPoint at) {
        // The point is in the preview box's own coordinates; its global position is derived from
        // it, so both fields of the event agree.
        QWidget* box = Child<QWidget>(*form_, "previewBox");
        const QPointF local(at), global(box->mapToGlobal(local));
        // The press carries LeftButton in the held buttons, but the release carries NoButton,
        // because no button is down once it is let go. sendEvent delivers each event before it
        // returns, so the click has been handled by the end of this method.
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(box, &release);
    }

    TemporaryUserFolders home_;
    TempFolder pictures_;
    TSession session_;
    // A reference to the session's live list, so later label edits show through it; it is declared
    // after session_ and therefore bound after the session exists.
    const TPictureList& list_ = session_.MarkedPictures();
    std::unique_ptr<TLayoutForm> form_;
    std::function<int(QDialog&)> answer;
    QStringList messages_;
    // Counts dialogs other than message boxes, so a test can tell that a click opened nothing.
    int opened_ = 0;
    int renders_ = 0;
    int paginations_ = 0;
};

// Answers the labeling dialog: shown, one edit, OK.
int AnswerLabeling(QDialog& dialog, const std::function<void(TSettingsForm&)>& edit) {
    // A reference dynamic_cast throws when the dialog is some other form, and that fails the test
    // instead of editing the wrong dialog.
    auto& labeling = dynamic_cast<TSettingsForm&>(dialog);
    labeling.show();
    edit(labeling);
    OwnChild<QPushButton>(labeling, "okButton")->click();
    return labeling.result();
}

// Text box 9 is a cell text box, so the change resets the named preset and renders again, but
// brings no custom-spacing message.
TEST_F(LayoutDialogsTest, LabelingWithAChangeResetsThePresetAndRenders) {
    Model().AddPreset(QStringLiteral("Album"), std::nullopt);
    const int renders = renders_;
    answer = [](QDialog& d) {
        return AnswerLabeling(
            d, [](TSettingsForm& f) { Child<QLineEdit>(f, "textEdit", 9)->setText("\\w"); });
    };
    Child<QPushButton>(*form_, "labelingButton")->click();
    EXPECT_EQ(Model().Settings().TextCF1, QStringLiteral("\\w"));
    EXPECT_EQ(Model().Presets().CurrentPreset(), NonePreset);
    EXPECT_GT(renders_, renders);
    EXPECT_TRUE(messages_.isEmpty());
}

// Two runs of the dialog: OK with nothing edited, then text typed and the dialog rejected. Neither
// run may reset the preset, render or keep the typed text.
TEST_F(LayoutDialogsTest, LabelingWithoutAChangeOrCancelledDoesNothing) {
    Model().AddPreset(QStringLiteral("Album"), std::nullopt);
    const int renders = renders_;
    answer = [](QDialog& d) { return AnswerLabeling(d, [](TSettingsForm&) {}); };
    Child<QPushButton>(*form_, "labelingButton")->click();
    answer = [](QDialog& d) {
        auto& f = dynamic_cast<TSettingsForm&>(d);
        f.show();
        Child<QLineEdit>(f, "textEdit", 0)->setText(QStringLiteral("typed"));
        f.reject();
        return f.result();
    };
    Child<QPushButton>(*form_, "labelingButton")->click();
    EXPECT_EQ(opened_, 2);
    EXPECT_EQ(Model().Presets().CurrentPreset(), QStringLiteral("Album"));
    EXPECT_EQ(renders_, renders);
    EXPECT_TRUE(Model().Settings().TextPH1.isEmpty());
}

// Each case starts from custom spacing on, no header and "&f" as the first footer text. A header
// text that appears, or a footer group emptied through boxes 3 to 5, cancels custom spacing with
// exactly one message; a changed footer or cell text cancels nothing.
TEST_F(LayoutDialogsTest, APageBandThatComesOrGoesCancelsCustomSpacing) {
    const struct {
        const char* name;
        int box;          // text box edited
        const char* text; // its new text
        bool cancels;
    } cases[] = {
        {"header appears", 1, "Holiday", true},
        {"footer goes", -1, "", true},
        {"footer text changes", 3, "&d", false},
        {"cell text changes", 6, "\\f", false},
    };
    for (const auto& c : cases) {
        Model().SettingsForDialogs().CustomSpacing = true;
        Model().SettingsForDialogs().TextPH1 = Model().SettingsForDialogs().TextPH2 =
            Model().SettingsForDialogs().TextPH3 = "";
        Model().SettingsForDialogs().TextPF1 = QStringLiteral("&f");
        messages_.clear();
        // c is captured by reference; this is safe here because the dialog runs inside the click
        // below, while c is still alive.
        answer = [&c](QDialog& d) {
            return AnswerLabeling(d, [&c](TSettingsForm& f) {
                if (c.box >= 0) {
                    Child<QLineEdit>(f, "textEdit", size_t(c.box))
                        ->setText(QString::fromLatin1(c.text));
                } else {
                    for (size_t i = 3; i < 6; ++i)
                        Child<QLineEdit>(f, "textEdit", i)->clear();
                }
            });
        };
        Child<QPushButton>(*form_, "labelingButton")->click();
        EXPECT_EQ(!Model().Settings().CustomSpacing, c.cancels) << c.name;
        EXPECT_EQ(messages_.size(), c.cancels ? 1 : 0) << c.name;
    }
}

// The answer only notes which tab is in front and rejects, so nothing changes between the clicks.
TEST_F(LayoutDialogsTest, AClickInAPageBandOpensLabelingWithThatTabInFront) {
    int tabInFront = -1;
    answer = [&](QDialog& d) {
        tabInFront = Child<QTabWidget>(d, "tabs")->currentIndex();
        return int(QDialog::Rejected);
    };
    // The mouse leaves every cell: below the grid, above it, then between two cells.
    const QPoint footer(50, Model().Measure().FooterZoneTop + 1);
    Model().MouseMove(footer);
    ASSERT_EQ(Model().State().SelectedHit, -1);
    ASSERT_TRUE(Model().InFooterZone());
    ClickPreview(footer);
    EXPECT_EQ(tabInFront, int(TLabelBand::PageFooter));
    const QPoint header(50, Model().Measure().HeaderZoneBottom - 1);
    Model().MouseMove(header);
    ASSERT_TRUE(Model().InHeaderZone());
    ClickPreview(header);
    EXPECT_EQ(tabInFront, int(TLabelBand::PageHeader));
    const TRect a = Model().State().HitList[0].CellRect;
    const TRect b = Model().State().HitList[1].CellRect;
    // Midway between the right edge of cell 0 and the left edge of cell 1, at cell 0's middle
    // height, which lies in no cell and in no band.
    const QPoint between((a.Right + b.Left) / 2, (a.Top + a.Bottom) / 2);
    Model().MouseMove(between);
    ASSERT_FALSE(Model().InHeaderZone() || Model().InFooterZone());
    ClickPreview(between);
    EXPECT_EQ(opened_, 2) << "outside the cells and the bands nothing opens";
}

// The second cell is clicked at its centre, and its record index is taken from the hit list, not
// assumed to be 1.
TEST_F(LayoutDialogsTest, AClickOnAPictureEditsItsOwnLabelsAndOnlyRenders) {
    const QPoint second = Model().State().HitList[1].CellRect.toQRect().center();
    const int picture = Model().State().HitList[1].PictureIndex;
    Model().AddPreset(QStringLiteral("Album"), std::nullopt);
    const int renders = renders_;
    const int paginations = paginations_;
    QString footer3;
    answer = [&](QDialog& d) {
        auto& f = dynamic_cast<TPictureLabelingForm&>(d);
        f.show();
        // Box 5 shows the template's text with its macros resolved, here the picture's file name,
        // yet it does not become the picture's own text unless it is edited.
        footer3 = Child<QLineEdit>(f, "edit", 5)->text();
        Child<QLineEdit>(f, "edit", 3)->setText(QStringLiteral("Beach"));
        Child<QPushButton>(f, "okButton")->click();
        return f.result();
    };
    ClickPreview(second);
    EXPECT_EQ(footer3, QFileInfo(list_[picture].FileName).fileName()) << "the template's text";
    EXPECT_EQ(list_[picture].LabelTexts[3], QStringLiteral("Beach"));
    EXPECT_TRUE(list_[picture].LabelTexts[5].isEmpty());
    EXPECT_GT(renders_, renders);
    // Own label texts change only the picture, so the list is rendered again without being
    // paginated, and the preset stays.
    EXPECT_EQ(paginations_, paginations);
    EXPECT_EQ(Model().Presets().CurrentPreset(), QStringLiteral("Album"));

    // The pop-up menu's "Picture labeling" on the same cell, once the preview is drawn again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Model().MouseDown(second));
    // aboutToShow is emitted by hand, so the menu sets up its actions for the pressed cell without
    // popping up; its default action is the labeling command.
    emit Child<QMenu>(*form_, "gridMenu")->aboutToShow();
    QAction* labeling = Child<QMenu>(*form_, "gridMenu")->defaultAction();
    ASSERT_NE(labeling, nullptr);
    ASSERT_TRUE(labeling->isEnabled());
    answer = [&](QDialog& d) {
        auto& f = dynamic_cast<TPictureLabelingForm&>(d);
        f.show();
        Child<QLineEdit>(f, "edit", 3)->clear();
        Child<QPushButton>(f, "okButton")->click();
        return f.result();
    };
    labeling->trigger();
    // Clearing the box in the dialog removes the picture's own text again.
    EXPECT_TRUE(list_[picture].LabelTexts[3].isEmpty());
}

TEST_F(LayoutDialogsTest, TheDimensionWizardSetsTheGridAndCustomSpacing) {
    // Precondition: the page has width, so a cell size can fit on it.
    ASSERT_GT(Model().Measure().AvailWidth, 0);
    Model().AddPreset(QStringLiteral("Album"), std::nullopt);
    // Numbers in the wizard are read with a dot as decimal separator, which makes "1.5" valid
    // whatever the system locale.
    const InCLocale numbers; // the wizard is made at its first use
    answer = [](QDialog& d) {
        auto& f = dynamic_cast<TDimensionForm&>(d);
        f.show();
        Child<QLineEdit>(f, "widthEdit")->setText(QStringLiteral("1"));
        Child<QLineEdit>(f, "heightEdit")->setText(QStringLiteral("1.5"));
        // An enabled OK button shows that a 1 x 1.5 cell fits on the page.
        EXPECT_TRUE(Child<QPushButton>(f, "okButton")->isEnabled());
        f.accept();
        return f.result();
    };
    Child<QPushButton>(*form_, "dimensionWizardButton")->click();
    const TLayoutSettings& s = Model().Settings();
    const int dpiX = Model().Geometry().Page.DpiX;
    ASSERT_GT(dpiX, 0);
    EXPECT_TRUE(s.CustomSpacing);
    // The spin boxes must show the grid and spacing the wizard wrote, not the values they held
    // before.
    EXPECT_EQ(Child<TSpinEdit>(*form_, "columnsEdit")->value(), s.Columns);
    EXPECT_EQ(Child<TSpinEdit>(*form_, "rowsEdit")->value(), s.Rows);
    EXPECT_EQ(Child<TSpinEdit>(*form_, "spacingEdit")->value(), s.Spacing);
    EXPECT_EQ(Model().Presets().CurrentPreset(), NonePreset);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(LayoutDialogsTest, AWizardClosedWithoutAFittingSizeChangesNothing) {
    // A copy, compared at the end through the settings' equality.
    const TLayoutSettings before = Model().Settings();
    // A width of 999 cannot fit. The window is told Accepted after the dialog was only hidden, and
    // the settings must still not change; the second run is an honest Cancel.
    answer = [](QDialog& d) {
        d.show();
        Child<QLineEdit>(d, "widthEdit")->setText(QStringLiteral("999"));
        d.hide();
        return int(QDialog::Accepted); // as if OK had been pressed regardless
    };
    Child<QPushButton>(*form_, "dimensionWizardButton")->click();
    answer = [](QDialog& d) {
        d.show();
        d.reject();
        return int(QDialog::Rejected);
    };
    Child<QPushButton>(*form_, "dimensionWizardButton")->click();
    EXPECT_EQ(Model().Settings(), before);
}

} // namespace
