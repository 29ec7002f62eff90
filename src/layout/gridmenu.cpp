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
    if (menuIndex_ < 0 || menuIndex_ >= model_.Pictures.size())
        return;
    int count = 1;
    if (command == TGridCommand::PictureLabeling) {
        ShowPictureLabeling(menuIndex_);
        menuIndex_ = -1;
        return;
    }
    if (command == TGridCommand::Multiply) {
        if (!multiply_)
            multiply_ = std::make_unique<TMultiplyForm>(parentWidget());
        multiply_->SetPicture(model_.Pictures[menuIndex_].FileName);
        if (runDialog_(*multiply_) != QDialog::Accepted)
            return;
        count = multiply_->Count();
    }
    Guarded(*parentWidget(), runDialog_, [&] { model_.EditGrid(menuIndex_, command, count); });
    menuIndex_ = -1;
}

void TGridMenu::ShowPictureLabeling(int index) {
    if (index < 0 || index >= model_.Pictures.size() || model_.Pictures[index].isBlank())
        return;
    if (!pictureLabeling_)
        pictureLabeling_ = std::make_unique<TPictureLabelingForm>(parentWidget());
    TMacroEnv env;
    env.LastPage = model_.State.LastPage;
    env.CurrentDir = model_.CurrentDir;
    env.Pictures = &model_.Pictures;
    pictureLabeling_->Prepare(model_.Pictures[index], model_.Settings(), env);
    // Own texts belong to the picture, not to the settings: no preset reset, no new pages.
    if (runDialog_(*pictureLabeling_) == QDialog::Accepted && pictureLabeling_->Modified())
        model_.RequestRender();
}
