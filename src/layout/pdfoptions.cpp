#include "layout/pdfoptions.h"

#include "layout/engine/geometry.h"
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

    acbPaperSize = new QComboBox(this);
    for (const TPageSize& size : PageSizes)
        acbPaperSize->addItem(QString::fromLatin1(size.Name));

    acbResolution = new QComboBox(this);
    for (int32_t dpi : TOutputSettings::PdfDpiChoices) {
        acbResolution->addItem(dpi == TOutputSettings{}.PdfDpi
                                   ? QStringLiteral("%1 (%2)").arg(dpi).arg(tr_("Default"))
                                   : QString::number(dpi));
    }

    rgOrientation = new QGroupBox(tr_(" Orientation "), this);
    rbVertical = new QRadioButton(tr_("Vertical"), rgOrientation);
    rbHorizontal = new QRadioButton(tr_("Horizontal"), rgOrientation);
    auto* orientationLayout = new QVBoxLayout(rgOrientation);
    orientationLayout->addWidget(rbVertical);
    orientationLayout->addWidget(rbHorizontal);

    auto* buttons = new QDialogButtonBox(this);
    bbOK = buttons->addButton(QDialogButtonBox::Ok);
    bbCancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(bbOK, &QPushButton::clicked, this, &TPDFOptionsForm::bbOKClick);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr_("Paper Size:"), acbPaperSize);
    form->addRow(tr_("Resolution (DPI):"), acbResolution);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addWidget(rgOrientation);
    layoutBox->addWidget(buttons);
    layoutBox->setSizeConstraint(QLayout::SetFixedSize);
}

void TPDFOptionsForm::showEvent(QShowEvent* event) {
    const TOutputSettings stored = ClampOutputSettings(output_);
    acbPaperSize->setCurrentIndex(stored.PDFSizeIndex);
    const auto& choices = TOutputSettings::PdfDpiChoices;
    acbResolution->setCurrentIndex(
        int(std::ranges::find(choices, stored.PdfDpi) - choices.begin()));
    (layout_.Landscape ? rbHorizontal : rbVertical)->setChecked(true);
    QDialog::showEvent(event);
}

void TPDFOptionsForm::bbOKClick() {
    output_.PDFSizeIndex = acbPaperSize->currentIndex();
    const int resolution = acbResolution->currentIndex();
    if (resolution >= 0)
        output_.PdfDpi = TOutputSettings::PdfDpiChoices[resolution];
    layout_.Landscape = !rbVertical->isChecked();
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
