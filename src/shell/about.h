#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: logo, version, web and support addresses, legal notice. Created once at
// start and shown modally by "About...".
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* LA_Version;
    QLabel* LA_Website2;
    QLabel* LA_Support2;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void LA_Website2Click();
};

extern TAboutBox* AboutBox;
