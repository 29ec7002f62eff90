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

    // What a showing does: the available area, the starting size, the grid; OK disabled.
    void FormShow();
    void UnitClicked();

    // The result, as computed for the size on view.
    int ColCount() const { return Wizard.ColCount; }
    int RowCount() const { return Wizard.RowCount; }
    double SpacingX() const { return Wizard.SpacingX; }
    double SpacingY() const { return Wizard.SpacingY; }

    TDimensionWizard Wizard;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* availableWidthInch = nullptr;
    QLabel* availableHeightInch = nullptr;
    QLabel* availableWidthMillimetre = nullptr;
    QLabel* availableHeightMillimetre = nullptr;
    QLabel* marginNote = nullptr;
    QLabel* widthLabel = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLabel* widthUnitLabel = nullptr;
    QLabel* heightLabel = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLabel* heightUnitLabel = nullptr;
    QRadioButton* inchesRadio = nullptr;
    QRadioButton* millimetresRadio = nullptr;
    QLabel* columnsLabel = nullptr;
    QLabel* rowsLabel = nullptr;
    QLabel* spacingXLabel = nullptr;
    QLabel* spacingYLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QWidget* MakeAreaGroup();
    QWidget* MakeCellGroup();
    QWidget* MakeUnitsGroup();
    QWidget* MakeResultPanel();
    void SizeChange(TCellSide side);
    void ShowSizes();
    void ShowUnit();
    void ShowGrid();

    TDimensionInput input_;
    bool* inches_ = nullptr;
    bool maximumArea_ = false;
};
