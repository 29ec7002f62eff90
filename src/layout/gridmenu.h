#pragma once

#include "layout/dialogrunner.h"
#include "engine/gridedit.h"

#include <QMenu>
#include <array>
#include <memory>

class TLayoutModel;
class TMultiplyForm;
class TPictureLabelingForm;

// The cell menu of the preview, opened by a right click on a cell: picture labeling, the
// spans, the order, the rotation, "Multiply...", "Insert blank cell" and "Remove". Which items
// apply and what each does are the model's; the menu acts on the cell it was opened on.
class TGridMenu : public QMenu {
public:
    TGridMenu(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent);
    ~TGridMenu() override;

    // The picture labeling dialog for the record at index; nothing for a blank cell. A
    // confirmed change renders the preview again.
    void ShowPictureLabeling(int index);

private:
    void EnableItems();
    void Run(TGridCommand command);

    TLayoutModel& model_;
    const TDialogRunner& runDialog_;
    std::array<QAction*, GridCommandCount> actions_{};
    int menuIndex_ = -1; // the record the menu was opened on
    std::unique_ptr<TMultiplyForm> multiply_;
    std::unique_ptr<TPictureLabelingForm> pictureLabeling_;
};
