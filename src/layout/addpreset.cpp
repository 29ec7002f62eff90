#include "layout/addpreset.h"

#include "layout/engine/presets.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgAddPreset::TdlgAddPreset(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Add/Save Layout Preset"));
    setWindowFlags(SmallDialogFlags);

    rbAddNew = new QRadioButton(tr_("Add new preset"), this);
    rbAddNew->setChecked(true);
    edNew = new QLineEdit(this);
    rbSaveExisting = new QRadioButton(tr_("Save existing preset"), this);
    cbExisting = new QComboBox(this);
    cbExisting->setMinimumContentsLength(PresetNameMaxLength / 2);

    auto* buttons = new QDialogButtonBox(this);
    bbOK = buttons->addButton(QDialogButtonBox::Ok);
    bbCancel = buttons->addButton(QDialogButtonBox::Cancel);
    bbOK->setDefault(true);

    connect(rbAddNew, &QRadioButton::clicked, this, &TdlgAddPreset::rbAddNewClick);
    connect(rbSaveExisting, &QRadioButton::clicked, this, &TdlgAddPreset::rbAddNewClick);
    connect(edNew, &QLineEdit::textChanged, this, [this] {
        if (rbAddNew->isChecked())
            bbOK->setEnabled(!edNew->text().isEmpty());
    });
    connect(cbExisting, &QComboBox::currentIndexChanged, this, [this] {
        if (rbSaveExisting->isChecked())
            bbOK->setEnabled(!cbExisting->currentText().isEmpty());
    });
    connect(bbOK, &QPushButton::clicked, this, &TdlgAddPreset::bbOKClick);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbAddNew);
    layout->addWidget(edNew);
    layout->addWidget(rbSaveExisting);
    layout->addWidget(cbExisting);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough for the caption in every language, which is longer than the controls.
    const QMargins margins = layout->contentsMargins();
    edNew->setMinimumWidth(CaptionWidth(*this) - margins.left() - margins.right());

    ShowRefusal = [this](const QString& message) {
        QMessageBox::warning(this, windowTitle(), message);
    };
}

void TdlgAddPreset::Prepare(const QStringList& namedPresets, const QString& lastPreset) {
    cbExisting->clear();
    cbExisting->addItems(namedPresets);
    if (lastPreset.isEmpty()) {
        cbExisting->setCurrentIndex(-1);
        rbAddNew->setChecked(true);
        return;
    }
    rbSaveExisting->setChecked(true);
    int match = -1;
    for (int i = 0; i < namedPresets.size() && match < 0; ++i)
        if (QString::compare(namedPresets[i], lastPreset, Qt::CaseInsensitive) == 0)
            match = i;
    cbExisting->setCurrentIndex(match);
}

void TdlgAddPreset::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TdlgAddPreset::FormShow() {
    edNew->clear();
    UpdateEnabling();
    bbOK->setEnabled(!ActiveText().isEmpty());
    // On every opening, so that the first keys typed go into the name, not to the control
    // that had the focus when the dialog last closed.
    (rbAddNew->isChecked() ? static_cast<QWidget*>(edNew) : cbExisting)->setFocus();
}

void TdlgAddPreset::rbAddNewClick() {
    UpdateEnabling();
    if (rbAddNew->isChecked())
        cbExisting->setCurrentIndex(-1);
    else
        edNew->clear();
    bbOK->setEnabled(false);
}

void TdlgAddPreset::UpdateEnabling() {
    edNew->setEnabled(rbAddNew->isChecked());
    cbExisting->setEnabled(rbSaveExisting->isChecked());
}

QString TdlgAddPreset::ActiveText() const {
    return rbAddNew->isChecked() ? edNew->text() : cbExisting->currentText();
}

void TdlgAddPreset::bbOKClick() {
    const QString name = ActiveText();
    if (const QString refusal = PresetNameRefusal(name); !refusal.isEmpty()) {
        ShowRefusal(refusal);
        return;
    }
    PresetName = name;
    accept();
}
