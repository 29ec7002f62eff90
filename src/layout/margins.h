#pragma once

#include "layout/engine/layoutsettings.h"

#include <QDialog>

class TSpinEdit;

// "Page Margins": the four margins in percent of the printable area. Every showing takes
// the settings' values; OK writes them back, Cancel nothing.
class TMarginsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMarginsForm(TLayoutSettings& settings, QWidget* parent = nullptr);

    TSpinEdit* RxED_Left;
    TSpinEdit* RxED_Top;
    TSpinEdit* RxED_Right;
    TSpinEdit* RxED_Bottom;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();

    TLayoutSettings& settings_;
};
