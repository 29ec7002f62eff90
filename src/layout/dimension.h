#pragma once

#include "engine/dimensionwizard.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Dimension Wizard": a wanted picture size per cell, in inches or millimetres, becomes
// columns, rows and custom spacing. Every showing starts from Prepare's values; on OK the
// caller takes ColCount, RowCount, SpacingX and SpacingY. The unit choice is written into
// the settings at once, also when the wizard is then cancelled.
class TDimensionForm : public QDialog {
    Q_OBJECT
public:
    explicit TDimensionForm(QWidget* parent = nullptr);

    // Before each showing: what the last preview pass measured, the unit setting ("Inches",
    // which the wizard writes) and whether the margins and page texts leave the whole page.
    void Prepare(const TDimensionInput& input, bool& inches, bool maximumArea);

    // The result, as computed for the size on view.
    const TDimensionWizard& Wizard() const { return wizard_; }
    int ColCount() const { return wizard_.ColCount; }
    int RowCount() const { return wizard_.RowCount; }
    double SpacingX() const { return wizard_.SpacingX; }
    double SpacingY() const { return wizard_.SpacingY; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* availableWidthInch_ = nullptr;
    QLabel* availableHeightInch_ = nullptr;
    QLabel* availableWidthMillimetre_ = nullptr;
    QLabel* availableHeightMillimetre_ = nullptr;
    QLabel* marginNote_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLabel* widthUnitLabel_ = nullptr;
    QLabel* heightLabel_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QLabel* heightUnitLabel_ = nullptr;
    QRadioButton* inchesRadio_ = nullptr;
    QRadioButton* millimetresRadio_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    QLabel* rowsLabel_ = nullptr;
    QLabel* spacingXLabel_ = nullptr;
    QLabel* spacingYLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    // What a showing does: the available area, the starting size, the grid; OK disabled.
    void FormShow();
    void UnitClicked();
    QWidget* MakeAreaGroup();
    QWidget* MakeCellGroup();
    QWidget* MakeUnitsGroup();
    QWidget* MakeResultPanel();
    void SizeChange(TCellSide side);
    void ShowSizes();
    void ShowUnit();
    void ShowGrid();

    // Numbers are shown and read in the locale in force when the dialog is made.
    TDimensionWizard wizard_;
    TDimensionInput input_;
    bool* inches_ = nullptr;
    bool maximumArea_ = false;
};
