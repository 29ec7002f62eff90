#pragma once

#include <QFrame>

class QToolButton;

// The print mark in the window's corner: a toggle whose state is the shown picture's tick.
class TPrintMarkPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPrintMarkPanel(QWidget* window);

    bool Marked() const;
    // Shows a tick without reporting it as the user's.
    void SetMarked(bool marked);

signals:
    // The user flipped the mark.
    void Clicked(bool marked);

private:
    QToolButton* button_ = nullptr;
};
