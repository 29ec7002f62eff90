#include "layout/addpreset.h"
#include "layout/multiply.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The add/save dialog prepared and "shown" without a modal loop; refusals are collected.
struct AddPresetDialog {
    TdlgAddPreset dialog;
    QStringList refusals;

    AddPresetDialog(const QStringList& named, const QString& lastPreset) {
        dialog.ShowRefusal = [this](const QString& message) { refusals.append(message); };
        dialog.Prepare(named, lastPreset);
        dialog.FormShow();
    }
};

} // namespace

TEST(AddPresetDialog, WithoutALastPresetOffersANewName) {
    AddPresetDialog d({"Album", "Trip"}, {});
    EXPECT_TRUE(d.dialog.rbAddNew->isChecked());
    EXPECT_TRUE(d.dialog.edNew->isEnabled());
    EXPECT_FALSE(d.dialog.cbExisting->isEnabled());
    EXPECT_FALSE(d.dialog.bbOK->isEnabled());
    EXPECT_EQ(d.dialog.cbExisting->count(), 2);

    d.dialog.edNew->setText("Holiday");
    EXPECT_TRUE(d.dialog.bbOK->isEnabled());
    d.dialog.edNew->clear();
    EXPECT_FALSE(d.dialog.bbOK->isEnabled());
}

TEST(AddPresetDialog, LastPresetPreselectsSaveExistingIgnoringLetterCase) {
    AddPresetDialog d({"Album", "Trip"}, "trip");
    EXPECT_TRUE(d.dialog.rbSaveExisting->isChecked());
    EXPECT_EQ(d.dialog.cbExisting->currentText(), "Trip");
    EXPECT_TRUE(d.dialog.cbExisting->isEnabled());
    EXPECT_FALSE(d.dialog.edNew->isEnabled());
    EXPECT_TRUE(d.dialog.bbOK->isEnabled());

    d.dialog.bbOKClick();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.PresetName, "Trip");
}

TEST(AddPresetDialog, LastPresetThatIsGoneSelectsNothing) {
    AddPresetDialog d({"Album"}, "Removed");
    EXPECT_TRUE(d.dialog.rbSaveExisting->isChecked());
    EXPECT_EQ(d.dialog.cbExisting->currentIndex(), -1);
    EXPECT_FALSE(d.dialog.bbOK->isEnabled());
}

TEST(AddPresetDialog, SwitchingChoiceClearsTheOtherAndWaitsForAText) {
    AddPresetDialog d({"Album", "Trip"}, "Album");
    d.dialog.rbAddNew->click();
    EXPECT_EQ(d.dialog.cbExisting->currentIndex(), -1);
    EXPECT_TRUE(d.dialog.edNew->isEnabled());
    EXPECT_FALSE(d.dialog.cbExisting->isEnabled());
    EXPECT_FALSE(d.dialog.bbOK->isEnabled());

    d.dialog.edNew->setText("New");
    d.dialog.rbSaveExisting->click();
    EXPECT_TRUE(d.dialog.edNew->text().isEmpty());
    EXPECT_FALSE(d.dialog.bbOK->isEnabled());
    d.dialog.cbExisting->setCurrentIndex(1);
    EXPECT_TRUE(d.dialog.bbOK->isEnabled());
}

TEST(AddPresetDialog, RefusedNamesKeepTheDialogOpen) {
    for (const QString& name : QStringList{"<None>", "<nOnE>", QString(36, QChar(u'n'))}) {
        AddPresetDialog d({}, {});
        d.dialog.edNew->setText(name);
        d.dialog.bbOKClick();
        EXPECT_EQ(d.refusals.size(), 1) << name.toStdString();
        EXPECT_NE(d.dialog.result(), QDialog::Accepted) << name.toStdString();
        EXPECT_TRUE(d.dialog.PresetName.isEmpty());
    }
}

TEST(AddPresetDialog, NameIsTakenAsTyped) {
    AddPresetDialog d({}, {});
    d.dialog.edNew->setText(" Holiday 2026 ");
    d.dialog.bbOKClick();
    EXPECT_TRUE(d.refusals.isEmpty());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.PresetName, " Holiday 2026 ");
}

TEST(MultiplyDialog, ShowsTheFileNameAndOffersOneToAHundred) {
    TMultiplyForm form;
    form.SetPicture("/home/user/pictures/beach.jpg");
    EXPECT_EQ(form.LA_Picture->text(), "beach.jpg");
    form.SetPicture({});
    EXPECT_TRUE(form.LA_Picture->text().isEmpty());
    EXPECT_EQ(form.RxED_Multiply->minimum(), 1);
    EXPECT_EQ(form.RxED_Multiply->maximum(), 100);
}

TEST(MultiplyDialog, KeepsTheLastNumberForTheRun) {
    {
        TMultiplyForm first;
        first.RxED_Multiply->setValue(7);
        EXPECT_EQ(first.Count(), 7);
    }
    TMultiplyForm second;
    EXPECT_EQ(second.Count(), 7);
}
