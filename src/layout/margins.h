#pragma once

#include "engine/layoutsettings.h"

#include <QDialog>

class TSpinEdit;

// "Page Margins": the four margins in percent of the printable area. Every showing takes
// the settings' values; OK writes them back, Cancel nothing.
class TMarginsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMarginsForm(TLayoutSettings& settings, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSpinEdit* leftEdit_ = nullptr;
    TSpinEdit* topEdit_ = nullptr;
    TSpinEdit* rightEdit_ = nullptr;
    TSpinEdit* bottomEdit_ = nullptr;

    void Confirm();

    TLayoutSettings& settings_;
};
