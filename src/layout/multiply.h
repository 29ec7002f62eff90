#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;

// "Multiply Picture": how many times the chosen picture is to be printed. The layout window
// keeps one for the run, so the number entered last is offered again at every opening.
class TMultiplyForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultiplyForm(QWidget* parent = nullptr);

    // Shows the picture's file name without its folder (empty for a blank cell).
    void SetPicture(const QString& fileName);
    // The number of pictures to be printed, 1 to 100 (MultiplyMin, MultiplyMax).
    int Count() const;

private:
    QLabel* pictureLabel_ = nullptr;
    QSpinBox* countEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
