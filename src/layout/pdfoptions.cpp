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

    paperSizeCombo = Named(new QComboBox(this), "paperSizeCombo");
    for (const TPageSize& size : PageSizes)
        paperSizeCombo->addItem(QString::fromLatin1(size.Name));

    resolutionCombo = Named(new QComboBox(this), "resolutionCombo");
    for (int32_t dpi : TOutputSettings::PdfDpiChoices) {
        resolutionCombo->addItem(dpi == TOutputSettings{}.PdfDpi
                                     ? QStringLiteral("%1 (%2)").arg(dpi).arg(tr_("Default"))
                                     : QString::number(dpi));
    }

    orientationGroup = Named(new QGroupBox(tr_(" Orientation "), this), "orientationGroup");
    portraitRadio = Named(new QRadioButton(tr_("Vertical"), orientationGroup), "portraitRadio");
    landscapeRadio = Named(new QRadioButton(tr_("Horizontal"), orientationGroup), "landscapeRadio");
    auto* orientationLayout = new QVBoxLayout(orientationGroup);
    orientationLayout->addWidget(portraitRadio);
    orientationLayout->addWidget(landscapeRadio);

    auto* buttons = new QDialogButtonBox(this);
    okButton = Named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton = Named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    connect(okButton, &QPushButton::clicked, this, &TPDFOptionsForm::Confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr_("Paper Size:"), paperSizeCombo);
    form->addRow(tr_("Resolution (DPI):"), resolutionCombo);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addWidget(orientationGroup);
    layoutBox->addWidget(buttons);
    layoutBox->setSizeConstraint(QLayout::SetFixedSize);
}

void TPDFOptionsForm::showEvent(QShowEvent* event) {
    const TOutputSettings stored = ClampOutputSettings(output_);
    paperSizeCombo->setCurrentIndex(stored.PDFSizeIndex);
    const auto& choices = TOutputSettings::PdfDpiChoices;
    resolutionCombo->setCurrentIndex(
        int(std::ranges::find(choices, stored.PdfDpi) - choices.begin()));
    (layout_.Landscape ? landscapeRadio : portraitRadio)->setChecked(true);
    QDialog::showEvent(event);
}

void TPDFOptionsForm::Confirm() {
    output_.PDFSizeIndex = paperSizeCombo->currentIndex();
    const int resolution = resolutionCombo->currentIndex();
    if (resolution >= 0)
        output_.PdfDpi = TOutputSettings::PdfDpiChoices[resolution];
    layout_.Landscape = !portraitRadio->isChecked();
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
