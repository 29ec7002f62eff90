#pragma once

#include <QDialog>

// The splash window: shown modally at start and closed by its own timer one second after it
// was created.
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
};
