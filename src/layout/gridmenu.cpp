/*
 * Builds the cell menu from GridMenuItems and runs each chosen command through Run. Just before
 * the menu shows, EnableItems records the model's selected record in menuIndex_ and enables each
 * item by the model's answer for that record. Run acts on that recorded index, not on whatever is
 * selected when the item is triggered. The multiply and picture labeling dialogs are made on first
 * use and kept for later runs.
 */
#include "layout/gridmenu.h"

#include "layout/guarded.h"
#include "layout/layoutmodel.h"
#include "layout/multiply.h"
#include "layout/picturelabeling.h"
#include "platform/i18n.h"

TGridMenu::TGridMenu(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent)
    : QMenu(parent), model_(model), runDialog_(runDialog) {
    setObjectName(QStringLiteral("gridMenu"));
    for (const TGridMenuItem& item : GridMenuItems) {
        if (item.SeparatorBefore)
            addSeparator();
        QAction* action = addAction(tr_(item.Caption));
        connect(action, &QAction::triggered, this,
                [this, command = item.Command] { Run(command); });
        // Indexed by the command's value, so that EnableItems and the default action find each
        // item's action directly.
        actions_[size_t(item.Command)] = action;
    }
    setDefaultAction(actions_[size_t(TGridCommand::PictureLabeling)]);
    connect(this, &QMenu::aboutToShow, this, &TGridMenu::EnableItems);
}

TGridMenu::~TGridMenu() = default;

void TGridMenu::EnableItems() {
    menuIndex_ = model_.SelectedIndex();
    const TGridEnabling enabled = model_.GridMenuEnabling(menuIndex_);
    for (const TGridMenuItem& item : GridMenuItems)
        actions_[size_t(item.Command)]->setEnabled(enabled[item.Command]);
}

void TGridMenu::Run(TGridCommand command) {
    // Rejects -1, the value left after an earlier run, and any index that no longer names a record
    // because the list shrank since the menu opened.
    if (menuIndex_ < 0 || menuIndex_ >= model_.Pictures().size())
        return;
    // Every command but Multiply edits the grid once.
    int count = 1;
    if (command == TGridCommand::PictureLabeling) {
        ShowPictureLabeling(menuIndex_);
        menuIndex_ = -1;
        return;
    }
    if (command == TGridCommand::Multiply) {
        if (!multiply_)
            multiply_ = std::make_unique<TMultiplyForm>(parentWidget());
        multiply_->SetPicture(model_.Pictures()[menuIndex_].FileName);
        // A cancelled multiply returns without an edit and leaves menuIndex_ as it was.
        if (runDialog_(*multiply_) != QDialog::Accepted)
            return;
        count = multiply_->Count();
    }
    // An exception from the edit becomes a warning over the window instead of leaving the slot.
    Guarded(*parentWidget(), runDialog_, [&] { model_.EditGrid(menuIndex_, command, count); });
    menuIndex_ = -1;
}

void TGridMenu::ShowPictureLabeling(int index) {
    model_.EditPictureLabels(index, [this](TPictureRec& picture, const TLayoutSettings& settings,
                                           const TMacroEnv& env) {
        if (!pictureLabeling_)
            pictureLabeling_ = std::make_unique<TPictureLabelingForm>(parentWidget());
        pictureLabeling_->Prepare(picture, settings, env);
        // The model gets true only when the user pressed OK and the form reports a change; a plain
        // OK gives false.
        return runDialog_(*pictureLabeling_) == QDialog::Accepted && pictureLabeling_->Modified();
    });
}
