#pragma once

#include "engine/layoutsettings.h"
#include "engine/outputsettings.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "PDF Settings": paper size, resolution and orientation of the PDF pages. Every showing
// takes the values in force, so a choice left by Cancel never comes back; OK writes the
// page size and resolution into the output settings and the settings store, and the
// orientation into the layout setting "Landscape" (which travels with the layout settings).
class TPDFOptionsForm : public QDialog {
    Q_OBJECT
public:
    TPDFOptionsForm(TOutputSettings& output, TLayoutSettings& layout, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* paperSizeCombo_ = nullptr;
    QComboBox* resolutionCombo_ = nullptr;
    QGroupBox* orientationGroup_ = nullptr;
    QRadioButton* portraitRadio_ = nullptr;
    QRadioButton* landscapeRadio_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    void Confirm();

    TOutputSettings& output_;
    TLayoutSettings& layout_;
};
