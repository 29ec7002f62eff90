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

void TdlgAddPreset::ShowRefusalBox(QWidget& dialog, const QString& message) {
    QMessageBox::warning(&dialog, dialog.windowTitle(), message);
}

TdlgAddPreset::TdlgAddPreset(QWidget* parent, TRefusalReport showRefusal)
    : QDialog(parent), showRefusal_(std::move(showRefusal)) {
    setWindowTitle(tr_("Add/Save Layout Preset"));
    setWindowFlags(SmallDialogFlags);

    addNewRadio = Named(new QRadioButton(tr_("Add new preset"), this), "addNewRadio");
    addNewRadio->setChecked(true);
    newNameEdit = Named(new QLineEdit(this), "newNameEdit");
    saveExistingRadio =
        Named(new QRadioButton(tr_("Save existing preset"), this), "saveExistingRadio");
    existingList = Named(new QComboBox(this), "existingList");
    existingList->setMinimumContentsLength(PresetNameMaxLength / 2);

    auto* buttons = new QDialogButtonBox(this);
    okButton = Named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton = Named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    okButton->setDefault(true);

    connect(addNewRadio, &QRadioButton::clicked, this, &TdlgAddPreset::ChoiceClicked);
    connect(saveExistingRadio, &QRadioButton::clicked, this, &TdlgAddPreset::ChoiceClicked);
    connect(newNameEdit, &QLineEdit::textChanged, this, [this] {
        if (addNewRadio->isChecked())
            okButton->setEnabled(!newNameEdit->text().isEmpty());
    });
    connect(existingList, &QComboBox::currentIndexChanged, this, [this] {
        if (saveExistingRadio->isChecked())
            okButton->setEnabled(!existingList->currentText().isEmpty());
    });
    connect(okButton, &QPushButton::clicked, this, &TdlgAddPreset::Confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addNewRadio);
    layout->addWidget(newNameEdit);
    layout->addWidget(saveExistingRadio);
    layout->addWidget(existingList);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough for the caption in every language, which is longer than the controls.
    const QMargins margins = layout->contentsMargins();
    newNameEdit->setMinimumWidth(CaptionWidth(*this) - margins.left() - margins.right());
}

void TdlgAddPreset::Prepare(const QStringList& namedPresets, const QString& lastPreset) {
    existingList->clear();
    existingList->addItems(namedPresets);
    if (lastPreset.isEmpty()) {
        existingList->setCurrentIndex(-1);
        addNewRadio->setChecked(true);
        return;
    }
    saveExistingRadio->setChecked(true);
    int match = -1;
    for (int i = 0; i < namedPresets.size() && match < 0; ++i)
        if (QString::compare(namedPresets[i], lastPreset, Qt::CaseInsensitive) == 0)
            match = i;
    existingList->setCurrentIndex(match);
}

void TdlgAddPreset::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TdlgAddPreset::FormShow() {
    newNameEdit->clear();
    UpdateEnabling();
    okButton->setEnabled(!ActiveText().isEmpty());
    // On every opening, so that the first keys typed go into the name, not to the control
    // that had the focus when the dialog last closed.
    (addNewRadio->isChecked() ? static_cast<QWidget*>(newNameEdit) : existingList)->setFocus();
}

void TdlgAddPreset::ChoiceClicked() {
    UpdateEnabling();
    if (addNewRadio->isChecked())
        existingList->setCurrentIndex(-1);
    else
        newNameEdit->clear();
    okButton->setEnabled(false);
}

void TdlgAddPreset::UpdateEnabling() {
    newNameEdit->setEnabled(addNewRadio->isChecked());
    existingList->setEnabled(saveExistingRadio->isChecked());
}

QString TdlgAddPreset::ActiveText() const {
    return addNewRadio->isChecked() ? newNameEdit->text() : existingList->currentText();
}

void TdlgAddPreset::Confirm() {
    const QString name = ActiveText();
    if (const QString refusal = PresetNameRefusal(name); !refusal.isEmpty()) {
        showRefusal_(*this, refusal);
        return;
    }
    PresetName = name;
    accept();
}
