/*
 * A dialog that asks for a layout preset name, either typed in as a new name or picked from the
 * existing presets. Prepare fills the list before showing, and every showing runs FormShow, which
 * clears the typed name and enables and focuses only the control of the checked choice. OK is
 * enabled only while the active control holds text. Confirm checks the name with
 * PresetNameRefusal; a refusal goes to the callback given at construction and keeps the dialog
 * open, otherwise the name is stored and the dialog accepted.
 */
#include "layout/addpreset.h"
#include "layout/named.h"

#include "engine/presets.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A refusal report that shows the message in a warning box carrying the dialog's title.
void TdlgAddPreset::ShowRefusalBox(QWidget& dialog, const QString& message) {
    QMessageBox::warning(&dialog, dialog.windowTitle(), message);
}

TdlgAddPreset::TdlgAddPreset(QWidget* parent, TRefusalReport showRefusal)
    : QDialog(parent), showRefusal_(std::move(showRefusal)) {
    setWindowTitle(tr_("Add/Save Layout Preset"));
    setWindowFlags(SmallDialogFlags);

    addNewRadio_ = Named(new QRadioButton(tr_("Add new preset"), this), "addNewRadio");
    addNewRadio_->setChecked(true);
    newNameEdit_ = Named(new QLineEdit(this), "newNameEdit");
    saveExistingRadio_ =
        Named(new QRadioButton(tr_("Save existing preset"), this), "saveExistingRadio");
    existingList_ = Named(new QComboBox(this), "existingList");
    existingList_->setMinimumContentsLength(PresetNameMaxLength / 2);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton_ = Named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    okButton_->setDefault(true);

    connect(addNewRadio_, &QRadioButton::clicked, this, &TdlgAddPreset::ChoiceClicked);
    connect(saveExistingRadio_, &QRadioButton::clicked, this, &TdlgAddPreset::ChoiceClicked);
    // Both handlers check their radio button, so clearing the inactive control in ChoiceClicked
    // cannot re-enable OK.
    connect(newNameEdit_, &QLineEdit::textChanged, this, [this] {
        if (addNewRadio_->isChecked())
            okButton_->setEnabled(!newNameEdit_->text().isEmpty());
    });
    connect(existingList_, &QComboBox::currentIndexChanged, this, [this] {
        if (saveExistingRadio_->isChecked())
            okButton_->setEnabled(!existingList_->currentText().isEmpty());
    });
    connect(okButton_, &QPushButton::clicked, this, &TdlgAddPreset::Confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addNewRadio_);
    layout->addWidget(newNameEdit_);
    layout->addWidget(saveExistingRadio_);
    layout->addWidget(existingList_);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough for the caption in every language, which is longer than the controls.
    const QMargins margins = layout->contentsMargins();
    newNameEdit_->setMinimumWidth(CaptionWidth(*this) - margins.left() - margins.right());
}

void TdlgAddPreset::Prepare(const QStringList& namedPresets, const QString& lastPreset) {
    existingList_->clear();
    existingList_->addItems(namedPresets);
    // With no last preset, nothing in the list is selected and the new-name choice is checked.
    if (lastPreset.isEmpty()) {
        existingList_->setCurrentIndex(-1);
        addNewRadio_->setChecked(true);
        return;
    }
    saveExistingRadio_->setChecked(true);
    // The first case-insensitive match is chosen: with the list "Holiday", "Work" and the last
    // preset "work", entry 1 is selected. With no match the list has no selection, so OK starts
    // disabled.
    int match = -1;
    for (int i = 0; i < namedPresets.size() && match < 0; ++i)
        if (QString::compare(namedPresets[i], lastPreset, Qt::CaseInsensitive) == 0)
            match = i;
    existingList_->setCurrentIndex(match);
}

void TdlgAddPreset::showEvent(QShowEvent* event) {
    // Resets the controls before the dialog appears.
    FormShow();
    QDialog::showEvent(event);
}

void TdlgAddPreset::FormShow() {
    newNameEdit_->clear();
    UpdateEnabling();
    // For example, after Prepare matched the last preset, OK is enabled at once.
    okButton_->setEnabled(!ActiveText().isEmpty());
    // On every opening, so that the first keys typed go into the name, not to the control
    // that had the focus when the dialog last closed.
    (addNewRadio_->isChecked() ? static_cast<QWidget*>(newNameEdit_) : existingList_)->setFocus();
}

void TdlgAddPreset::ChoiceClicked() {
    UpdateEnabling();
    if (addNewRadio_->isChecked())
        existingList_->setCurrentIndex(-1);
    else
        newNameEdit_->clear();
    // OK stays off until a name is typed or another entry is chosen, because the handlers react
    // only to changes.
    okButton_->setEnabled(false);
}

void TdlgAddPreset::UpdateEnabling() {
    newNameEdit_->setEnabled(addNewRadio_->isChecked());
    existingList_->setEnabled(saveExistingRadio_->isChecked());
}

QString TdlgAddPreset::ActiveText() const {
    return addNewRadio_->isChecked() ? newNameEdit_->text() : existingList_->currentText();
}

void TdlgAddPreset::Confirm() {
    const QString name = ActiveText();
    // A non-empty message is a refusal: the dialog stays open and presetName_ keeps its old value.
    if (const QString refusal = PresetNameRefusal(name); !refusal.isEmpty()) {
        showRefusal_(*this, refusal);
        return;
    }
    // The chosen name is stored only here, when the dialog is accepted.
    presetName_ = name;
    accept();
}
