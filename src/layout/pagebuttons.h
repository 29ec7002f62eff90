#pragma once

#include <QHBoxLayout>
#include <functional>

class QLabel;
class QPushButton;
class TLayoutModel;

// "&First", "P&rev", the page number ("2 / 5"), "&Next" and "La&st" under the preview. The
// page on view is the model's; the buttons step it and are enabled where a step leads. A row
// of the window's layout, the buttons being the window's own children like its other rows.
class TPageButtons : public QHBoxLayout {
public:
    // step: runs one of the model's page steps (the window guards it).
    TPageButtons(TLayoutModel& model, std::function<void(void (TLayoutModel::*)())> step,
                 QWidget* window);

    // The page number and the enabling, from the model's page on view.
    void ShowPage();

private:
    TLayoutModel& model_;
    QPushButton* firstPageButton_ = nullptr;
    QPushButton* prevPageButton_ = nullptr;
    QLabel* pageNumberLabel_ = nullptr;
    QPushButton* nextPageButton_ = nullptr;
    QPushButton* lastPageButton_ = nullptr;
};
