#pragma once

#include "engine/labeling.h"
#include "layout/dialogrunner.h"

#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class TDimensionForm;
class TLayoutModel;
class TMarginsForm;
class TSettingsForm;
class TSpinEdit;

// The setting controls of the layout window's left column: "Layout Options" (columns, rows,
// spacing, borders, shadows, labeling, margins) and the cell panel (the measured size, the
// dimension wizard, rotate for best fit, grow to fill). Each control hands its change to the
// model, which decides what follows; the panel only maps settings to controls and back.
class TSettingsPanel : public QWidget {
public:
    TSettingsPanel(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent);
    ~TSettingsPanel() override;

    // The spin edits and check boxes take the settings, without firing their handlers.
    void ShowSettings();
    // The cell panel shows the model's size title and texts.
    void ShowSizeLabels();
    // Custom spacing was switched off: the spacing edit turns black on white.
    void ShowSpacingColours();
    // A change still settling in a spin edit counts now (before the window saves).
    void Flush();
    // "&Labeling...": the labeling dialog, with the tab of a page band in front when given.
    // A confirmed change cancels custom spacing where a page band came or went, resets the
    // preset choice and renders.
    void ShowLabeling(std::optional<TLabelBand> front = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeLayoutOptions();
    QWidget* MakeCellPanel();
    void ApplyGrid();
    void ApplySpacing();
    void ShowMargins();
    // "Dimension Wizard...": a confirmed wizard sets the grid and custom spacing.
    void ShowDimensionWizard();
    void RecolourSpacing(bool focused);
    template <typename Action> void Guarded(Action action);

    TLayoutModel& model_;
    const TDialogRunner& runDialog_;
    std::unique_ptr<TMarginsForm> margins_;
    std::unique_ptr<TSettingsForm> labeling_;
    std::unique_ptr<TDimensionForm> dimension_;

    TSpinEdit* columnsEdit_ = nullptr;
    TSpinEdit* rowsEdit_ = nullptr;
    TSpinEdit* spacingEdit_ = nullptr;
    QCheckBox* bordersCheck_ = nullptr;
    QCheckBox* shadowsCheck_ = nullptr;
    QPushButton* labelingButton_ = nullptr;
    QPushButton* marginsButton_ = nullptr;
    QLabel* sizeTitleLabel_ = nullptr;
    QLabel* sizeInchLabel_ = nullptr;
    QLabel* sizeMillimetreLabel_ = nullptr;
    QPushButton* dimensionWizardButton_ = nullptr;
    QCheckBox* rotateBestFitCheck_ = nullptr;
    QCheckBox* growToFitCheck_ = nullptr;
};
