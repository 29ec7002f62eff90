#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves the viewer's panels with the mouse: a press on a panel or on one of its labels, with
// any button, picks it up; it follows the mouse, snapped to a grid of a few pixels, until the
// button comes up. The panels' buttons and edits keep their own clicks. Main thread only.
class TPanelDragger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Watch(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* PanelOf(QObject* watched) const;

    QList<QWidget*> panels_;
    QWidget* dragging_ = nullptr;
    QPoint dragOffset_;
};
