/*
 * Moves watched panels through one event filter: Watch registers a panel and its direct labels,
 * PanelOf maps a watched object back to its panel, and press, move and release pick the panel up,
 * move it snapped, and drop it.
 */
#include "viewer/paneldrag.h"

#include "viewer/overlays.h"

#include <QLabel>
#include <QMouseEvent>

void TPanelDragger::Watch(QWidget* panel) {
    panels_.append(panel);
    panel->installEventFilter(this);
    // Only direct child labels are filtered, so the panel's buttons and edits keep their own
    // clicks.
    for (QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->installEventFilter(this);
}

QWidget* TPanelDragger::PanelOf(QObject* watched) const {
    for (QWidget* panel : panels_) {
        if (watched == panel || watched->parent() == panel)
            return panel;
    }
    return nullptr;
}

bool TPanelDragger::eventFilter(QObject* watched, QEvent* event) {
    QWidget* panel = PanelOf(watched);
    if (!panel)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = panel;
        dragOffset_ =
            DragOffset(panel->pos(), static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        // A move with no press on this panel passes on, so hovering never drags.
        if (dragging_ != panel)
            break;
        panel->move(DraggedPosition(dragOffset_,
                                    static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        if (dragging_ != panel)
            break;
        dragging_ = nullptr;
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
