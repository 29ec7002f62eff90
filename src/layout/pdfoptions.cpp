/*
 * Dialog for the PDF page size, resolution and orientation, editing the output and layout settings
 * it holds by reference. Each time the dialog is shown, showEvent loads the controls from the
 * current values brought into range. Confirm copies the controls back, writes the PDF values to
 * the settings store and accepts. Cancel leaves both settings as they were.
 */
#include "layout/pdfoptions.h"
#include "layout/named.h"

#include "engine/geometry.h"
#include "layout/outputsettingsio.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TPDFOptionsForm::TPDFOptionsForm(TOutputSettings& output, TLayoutSettings& layout, QWidget* parent)
    : QDialog(parent), output_(output), layout_(layout) {
    setWindowTitle(tr_("PDF Settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    paperSizeCombo_ = Named(new QComboBox(this), "paperSizeCombo");
    for (const TPageSize& size : PageSizes)
        paperSizeCombo_->addItem(QString::fromLatin1(size.Name));

    resolutionCombo_ = Named(new QComboBox(this), "resolutionCombo");
    for (int32_t dpi : TOutputSettings::PdfDpiChoices) {
        // The default resolution comes from a default-constructed TOutputSettings and is marked in
        // its entry.
        resolutionCombo_->addItem(dpi == TOutputSettings{}.PdfDpi
                                      ? QStringLiteral("%1 (%2)").arg(dpi).arg(tr_("Default"))
                                      : QString::number(dpi));
    }

    orientationGroup_ = Named(new QGroupBox(tr_(" Orientation "), this), "orientationGroup");
    portraitRadio_ = Named(new QRadioButton(tr_("Vertical"), orientationGroup_), "portraitRadio");
    landscapeRadio_ =
        Named(new QRadioButton(tr_("Horizontal"), orientationGroup_), "landscapeRadio");
    auto* orientationLayout = new QVBoxLayout(orientationGroup_);
    orientationLayout->addWidget(portraitRadio_);
    orientationLayout->addWidget(landscapeRadio_);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton_ = Named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    connect(okButton_, &QPushButton::clicked, this, &TPDFOptionsForm::Confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr_("Paper Size:"), paperSizeCombo_);
    form->addRow(tr_("Resolution (DPI):"), resolutionCombo_);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addWidget(orientationGroup_);
    layoutBox->addWidget(buttons);
    layoutBox->setSizeConstraint(QLayout::SetFixedSize);
}

void TPDFOptionsForm::showEvent(QShowEvent* event) {
    // Clamping first keeps both indexes usable: a size row outside the table or a resolution that
    // is not offered falls back to its default, so the find below lands on an entry.
    const TOutputSettings stored = ClampOutputSettings(output_);
    paperSizeCombo_->setCurrentIndex(stored.PDFSizeIndex);
    const auto& choices = TOutputSettings::PdfDpiChoices;
    resolutionCombo_->setCurrentIndex(
        int(std::ranges::find(choices, stored.PdfDpi) - choices.begin()));
    (layout_.Landscape ? landscapeRadio_ : portraitRadio_)->setChecked(true);
    QDialog::showEvent(event);
}

void TPDFOptionsForm::Confirm() {
    output_.PDFSizeIndex = paperSizeCombo_->currentIndex();
    const int resolution = resolutionCombo_->currentIndex();
    // currentIndex is -1 only for an empty combo, and the old resolution is then kept.
    if (resolution >= 0)
        output_.PdfDpi = TOutputSettings::PdfDpiChoices[resolution];
    // Orientation goes into the layout settings and is not among the values that
    // WritePdfOutputSettings stores.
    layout_.Landscape = !portraitRadio_->isChecked();
    try {
        TSettingsStore store;
        WritePdfOutputSettings(store, output_);
    } catch (const SettingsWriteError& e) {
        // The choice is in force for this run all the same; the user learns that it will not
        // outlast it.
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
    accept();
}
