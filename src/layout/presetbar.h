#pragma once

#include "layout/dialogrunner.h"

#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class TLayoutModel;
class TdlgAddPreset;

// The "Preset" toolbar: the combo of presets ("<None>" shown translated for the working
// settings), "Add/Save preset" and "Remove preset". The choice itself lives in the model's
// presets; this bar shows it and hands the user's choices to it.
class TPresetBar : public QToolBar {
    Q_OBJECT
public:
    // printerLandscape: the printer's orientation, or nothing without a printer; runDialog is
    // the window's, read at each use.
    TPresetBar(TLayoutModel& model, const TDialogRunner& runDialog,
               std::function<std::optional<bool>()> printerLandscape, QWidget* parent);
    ~TPresetBar() override;

    // The presets and the current choice; "Remove preset" only for a named preset.
    void ShowPresets();
    // Tells the user, once, what changes of the presets file had to repair on the way.
    void ShowPresetWarnings();

signals:
    // A preset was chosen or removed: the window shows the settings now in use.
    void PresetApplied();

private:
    void ChoosePreset(int index);
    void AddOrSavePreset();
    void RemovePreset();

    TLayoutModel& model_;
    const TDialogRunner& runDialog_;
    std::function<std::optional<bool>()> printerLandscape_;
    QComboBox* presetCombo_ = nullptr;
    QAction* addPresetAction_ = nullptr;
    QAction* removePresetAction_ = nullptr;
    std::unique_ptr<TdlgAddPreset> addPreset_;
};
