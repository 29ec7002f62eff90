/*
 * Tests the small dialogs of the layout window. For the add/save preset dialog, it covers the
 * choice between a new name and an existing preset, refusals, focus and width. It also covers the
 * multiply dialog's count, the shared window flags and fixed size, and how typed margins are
 * brought into range. Dialogs are shown without a modal loop and driven through named child
 * widgets, so the tests depend on those object names. The add/save dialog's state is set by
 * Prepare, which takes the existing names and the last preset and runs before each show.
 */
#include "inlanguage.h"
#include "layout/addpreset.h"
#include "layout/macro.h"
#include "layout/margins.h"
#include "layout/multiply.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "layout/widgetlookup.h"
#include "platform/widgets/smalldialog.h"
#include "platform/widgets/spinedit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The add/save dialog prepared and shown without a modal loop; refusals are collected.
struct AddPresetDialog {
    // Filled by the refusal callback, one message per refused name, so a test can count refusals
    // without a message box appearing.
    QStringList refusals;
    // Declared after refusals: members are built in declaration order, so the list exists before
    // the dialog whose callback captures this.
    TdlgAddPreset dialog{nullptr,
                         [this](QWidget&, const QString& message) { refusals.append(message); }};

    // Prepare runs before show, so the dialog opens in the state that the names and last preset
    // decide.
    AddPresetDialog(const QStringList& named, const QString& lastPreset) {
        dialog.Prepare(named, lastPreset);
        dialog.show();
    }
    // OK, as the user presses it.
    void Confirm() { Child<QPushButton>(dialog, "okButton")->click(); }
};

} // namespace

TEST(AddPresetDialog, WithoutALastPresetOffersANewName) {
    // An empty last preset starts on a new name. OK waits for text and turns off again when the
    // text is cleared.
    AddPresetDialog d({"Album", "Trip"}, {});
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "addNewRadio")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "newNameEdit")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(d.dialog, "existingList")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(d.dialog, "existingList")->count(), 2);

    Child<QLineEdit>(d.dialog, "newNameEdit")->setText("Holiday");
    EXPECT_TRUE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
    Child<QLineEdit>(d.dialog, "newNameEdit")->clear();
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
}

TEST(AddPresetDialog, LastPresetPreselectsSaveExistingIgnoringLetterCase) {
    // "trip" matches "Trip" without regard to case, and PresetName returns the list's own
    // spelling.
    AddPresetDialog d({"Album", "Trip"}, "trip");
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "saveExistingRadio")->isChecked());
    EXPECT_EQ(Child<QComboBox>(d.dialog, "existingList")->currentText(), "Trip");
    EXPECT_TRUE(Child<QComboBox>(d.dialog, "existingList")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(d.dialog, "newNameEdit")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());

    d.Confirm();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.PresetName(), "Trip");
}

TEST(AddPresetDialog, LastPresetThatIsGoneSelectsNothing) {
    // The save choice stays selected, but no list entry matches the gone name. The index is -1, so
    // OK stays off.
    AddPresetDialog d({"Album"}, "Removed");
    EXPECT_TRUE(Child<QRadioButton>(d.dialog, "saveExistingRadio")->isChecked());
    EXPECT_EQ(Child<QComboBox>(d.dialog, "existingList")->currentIndex(), -1);
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
}

TEST(AddPresetDialog, SwitchingChoiceClearsTheOtherAndWaitsForAText) {
    AddPresetDialog d({"Album", "Trip"}, "Album");
    // Choosing a new name drops the list selection and disables the list until text is typed.
    Child<QRadioButton>(d.dialog, "addNewRadio")->click();
    EXPECT_EQ(Child<QComboBox>(d.dialog, "existingList")->currentIndex(), -1);
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "newNameEdit")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(d.dialog, "existingList")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());

    Child<QLineEdit>(d.dialog, "newNameEdit")->setText("New");
    // Switching back to saving clears the typed name. OK returns only once a list entry is picked.
    Child<QRadioButton>(d.dialog, "saveExistingRadio")->click();
    EXPECT_TRUE(Child<QLineEdit>(d.dialog, "newNameEdit")->text().isEmpty());
    EXPECT_FALSE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
    Child<QComboBox>(d.dialog, "existingList")->setCurrentIndex(1);
    EXPECT_TRUE(Child<QPushButton>(d.dialog, "okButton")->isEnabled());
}

TEST(AddPresetDialog, RefusedNamesKeepTheDialogOpen) {
    // The reserved none name in any letter case, and a name of 36 characters, are each refused
    // exactly once through the callback, and the dialog is not accepted.
    for (const QString& name : QStringList{"<None>", "<nOnE>", QString(36, QChar(u'n'))}) {
        AddPresetDialog d({}, {});
        Child<QLineEdit>(d.dialog, "newNameEdit")->setText(name);
        d.Confirm();
        EXPECT_EQ(d.refusals.size(), 1) << name.toStdString();
        EXPECT_NE(d.dialog.result(), QDialog::Accepted) << name.toStdString();
        EXPECT_TRUE(d.dialog.PresetName().isEmpty());
    }
}

TEST(AddPresetDialog, NameIsTakenAsTyped) {
    AddPresetDialog d({}, {});
    // Leading and trailing spaces survive: the name is returned exactly as typed.
    Child<QLineEdit>(d.dialog, "newNameEdit")->setText(" Holiday 2026 ");
    d.Confirm();
    EXPECT_TRUE(d.refusals.isEmpty());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.PresetName(), " Holiday 2026 ");
}

TEST(MultiplyDialog, ShowsTheFileNameAndOffersOneToAHundred) {
    TMultiplyForm form;
    form.SetPicture("/home/user/pictures/beach.jpg");
    // Only the file name is shown, without its folder. An empty path shows an empty label.
    EXPECT_EQ(Child<QLabel>(form, "pictureLabel")->text(), "beach.jpg");
    form.SetPicture({});
    EXPECT_TRUE(Child<QLabel>(form, "pictureLabel")->text().isEmpty());
    EXPECT_EQ(Child<QSpinBox>(form, "countEdit")->minimum(), 1);
    EXPECT_EQ(Child<QSpinBox>(form, "countEdit")->maximum(), 100);
}

TEST(MultiplyDialog, OffersTheLastNumberAgainForTheNextPicture) {
    TMultiplyForm form;
    // The count starts at 1. An accepted count is kept by the form and offered again for the next
    // picture.
    EXPECT_EQ(form.Count(), 1);
    form.SetPicture("/home/user/pictures/beach.jpg");
    Child<QSpinBox>(form, "countEdit")->setValue(7);
    form.accept();
    form.SetPicture("/home/user/pictures/dune.jpg");
    EXPECT_EQ(form.Count(), 7);
}

// Opened again after the user had moved the focus elsewhere, the dialog still puts the first
// typed keys into the name (or, saving an existing preset, into its list).
TEST(AddPresetDialog, EveryOpeningFocusesTheActiveChoice) {
    TdlgAddPreset dialog;
    // Four openings of one dialog in a row, alternating the last preset, so focus left elsewhere
    // by one opening must not carry into the next.
    const struct {
        const char* lastPreset;
        bool nameBox;
    } openings[] = {{"", true}, {"", true}, {"Album", false}, {"", true}};
    for (const auto& opening : openings) {
        dialog.Prepare({"Album"}, QString::fromLatin1(opening.lastPreset));
        dialog.show();
        QCoreApplication::processEvents();
        // The cast gives both branches of the conditional the same QWidget pointer type.
        const QWidget* expected =
            opening.nameBox ? static_cast<QWidget*>(Child<QLineEdit>(dialog, "newNameEdit"))
                            : Child<QComboBox>(dialog, "existingList");
        EXPECT_EQ(dialog.focusWidget(), expected) << opening.lastPreset;
        Child<QPushButton>(dialog, "cancelButton")->setFocus(); // the user tabs away, then cancels
        dialog.hide();
    }
}

TEST(AddPresetDialog, IsWideEnoughForItsCaptionInEveryLanguage) {
    for (const char* code : InterfaceLanguages) {
        const InLanguage language(QString::fromLatin1(code));
        TdlgAddPreset dialog;
        dialog.Prepare({}, {});
        dialog.show();
        QCoreApplication::processEvents();
        // The dialog must be at least as wide as its translated title needs, in each interface
        // language.
        EXPECT_GE(dialog.width(), CaptionWidth(dialog))
            << code << ": " << dialog.windowTitle().toStdString();
        dialog.hide();
    }
}

// The small dialogs of the layout window have a caption and a close box, keep their size and
// offer nothing to minimise or maximise.
TEST(SmallDialogs, OfferOnlyACloseBoxAndKeepTheirSize) {
    // The margins and settings forms take these settings by reference, so they must outlive the
    // dialogs.
    TLayoutSettings settings = DefaultLayoutSettings();
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<TdlgAddPreset>());
    dialogs.push_back(std::make_unique<TMultiplyForm>());
    dialogs.push_back(std::make_unique<TMacroForm>());
    dialogs.push_back(std::make_unique<TPictureLabelingForm>());
    dialogs.push_back(std::make_unique<TMarginsForm>(settings));
    dialogs.push_back(std::make_unique<TSettingsForm>(settings));
    for (const auto& dialog : dialogs) {
        const std::string name = dialog->metaObject()->className();
        dialog->show();
        QCoreApplication::processEvents();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name;
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name;
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << name;
        // Qt honours the explicit title-bar hints only with CustomizeWindowHint set. Without it,
        // the window system's default buttons apply.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint)
            << name << ": the buttons are not left to the system";
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << name;
        dialog->hide();
    }
}

// A number typed beyond a box's range is kept while typing and brought within the range when
// the dialog takes it, by OK or by the Enter key.
TEST(MarginsDialog, TypedMarginsAreTakenWithinTheirRange) {
    // 30 lies above the range and is stored as 25. 7 lies within it and is kept. 12 is cancelled
    // with Escape, leaving the previous 3.
    const struct {
        const char* typed;
        Qt::Key confirm; // Enter, or Escape to cancel
        int stored;
    } cases[] = {
        {"30", Qt::Key_Return, 25},
        {"7", Qt::Key_Return, 7},
        {"12", Qt::Key_Escape, 3},
    };
    for (const auto& c : cases) {
        TLayoutSettings settings = DefaultLayoutSettings();
        settings.MarginL = 3;
        TMarginsForm dialog(settings);
        dialog.show();
        QCoreApplication::processEvents();
        TSpinEdit* left = Child<TSpinEdit>(dialog, "leftEdit");
        left->setFocus();
        left->selectAll();
        QTest::keyClicks(left, QString::fromLatin1(c.typed));
        EXPECT_EQ(left->text(), QString::fromLatin1(c.typed)) << "kept while typing";
        QTest::keyClick(left, c.confirm);
        EXPECT_EQ(settings.MarginL, c.stored) << c.typed;
        // The top margin checks that confirming the left box writes no other margin.
        EXPECT_EQ(settings.MarginT, DefaultLayoutSettings().MarginT) << c.typed;
    }
}

TEST(MultiplyDialog, ANumberTypedBeyondAHundredCountsAsAHundred) {
    TMultiplyForm form;
    Child<QSpinBox>(form, "countEdit")->selectAll();
    QTest::keyClicks(Child<QSpinBox>(form, "countEdit"), QStringLiteral("150"));
    EXPECT_EQ(Child<QSpinBox>(form, "countEdit")->text(), QStringLiteral("150"));
    // Count returns the value brought into range, 100, while the box still shows the typed 150.
    EXPECT_EQ(form.Count(), 100);
}
