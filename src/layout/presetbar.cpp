/*
 * Builds the Preset toolbar, hands the user's actions on it to the model's presets, and then
 * redraws the combo from the model. Each action runs its model call through Guarded with the
 * window's dialog runner, shows any warnings the model collected, and refills the combo. Choosing
 * or removing a preset also emits PresetApplied, so the window can show the settings now in force.
 * The printer's orientation is asked for at each choice or save rather than stored.
 */
#include "layout/presetbar.h"

#include "layout/addpreset.h"
#include "layout/guarded.h"
#include "layout/layoutmodel.h"
#include "layout/named.h"
#include "platform/i18n.h"

#include <QComboBox>
#include <QLabel>
#include <QStyle>

namespace {

// The same translated caption is given to the model both when listing and when choosing, so the
// two agree in whatever language is in use.
QString NoneCaption() {
    return tr_("<None>");
}

} // namespace

TPresetBar::TPresetBar(TLayoutModel& model, const TDialogRunner& runDialog,
                       std::function<std::optional<bool>()> printerLandscape, QWidget* parent)
    : QToolBar(tr_("Preset"), parent), model_(model), runDialog_(runDialog),
      printerLandscape_(std::move(printerLandscape)) {
    setObjectName(QStringLiteral("presetBar"));
    addWidget(new QLabel(tr_("Preset") + QLatin1Char(' '), this));
    presetCombo_ = Named(new QComboBox(this), "presetCombo");
    presetCombo_->setToolTip(tr_("List of presets"));
    presetCombo_->setMinimumContentsLength(12);
    addWidget(presetCombo_);
    connect(presetCombo_, &QComboBox::activated, this, &TPresetBar::ChoosePreset);
    // Icons only, so that both bars fit beside each other; the captions are the hints.
    addPresetAction_ =
        Named(addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr_("Add/Save preset")),
              "addPresetAction");
    removePresetAction_ =
        Named(addAction(style()->standardIcon(QStyle::SP_TrashIcon), tr_("Remove preset")),
              "removePresetAction");
    removePresetAction_->setToolTip(tr_("Remove current preset"));
    connect(addPresetAction_, &QAction::triggered, this, &TPresetBar::AddOrSavePreset);
    connect(removePresetAction_, &QAction::triggered, this, &TPresetBar::RemovePreset);
}

TPresetBar::~TPresetBar() = default;

void TPresetBar::ShowPresets() {
    // The combo's signals are blocked while it is cleared and refilled, so rebuilding it emits
    // none of them.
    const QSignalBlocker blocker(presetCombo_);
    presetCombo_->clear();
    presetCombo_->addItems(model_.Presets().ComboEntries(NoneCaption()));
    presetCombo_->setCurrentIndex(model_.Presets().ComboIndexOfCurrent());
    removePresetAction_->setEnabled(model_.Presets().CanRemove());
}

void TPresetBar::ShowPresetWarnings() {
    for (const QString& warning : model_.TakePresetWarnings())
        ShowLayoutError(*this, runDialog_, warning);
}

void TPresetBar::ChoosePreset(int index) {
    Guarded(*this, runDialog_, [&] {
        // The entry's text, not its index, is what names the preset to the model.
        model_.ChoosePreset(presetCombo_->itemText(index), NoneCaption(), printerLandscape_());
    });
    ShowPresetWarnings();
    // The combo is refilled even when the choice failed, so it shows the model's current preset
    // rather than the entry the user picked.
    ShowPresets();
    emit PresetApplied();
}

void TPresetBar::AddOrSavePreset() {
    // The dialog is made on first use, parented to the window, and reused for later adds.
    if (!addPreset_)
        addPreset_ = std::make_unique<TdlgAddPreset>(window());
    addPreset_->Prepare(model_.Presets().NamedPresets(), model_.Presets().LastPreset());
    // Cancelling the name dialog leaves the presets untouched.
    if (runDialog_(*addPreset_) != QDialog::Accepted)
        return;
    Guarded(*this, runDialog_,
            [&] { model_.AddPreset(addPreset_->PresetName(), printerLandscape_()); });
    ShowPresetWarnings();
    ShowPresets();
}

void TPresetBar::RemovePreset() {
    bool removed = false;
    Guarded(*this, runDialog_, [&] { removed = model_.RemoveCurrentPreset(); });
    // Warnings are shown even when nothing was removed; the combo is refilled and PresetApplied is
    // sent only after a removal.
    ShowPresetWarnings();
    if (!removed)
        return;
    ShowPresets();
    emit PresetApplied();
}
