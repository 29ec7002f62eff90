#pragma once

#include <QDialog>

class QLabel;

// The about box: logo, version, web and support addresses, legal notice. Created once at
// start and shown modally by "About...".
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* versionLabel_ = nullptr;
};
