#pragma once

#include "layout/dialogrunner.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <exception>

// The layout window's one way with errors: an action that raises ends with a warning over the
// window, shown through the window's dialog runner, and nothing escapes the event handler.
inline void ShowLayoutError(QWidget& widget, const TDialogRunner& runDialog, const QString& text) {
    QWidget* window = widget.window();
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::Ok, window);
    runDialog(box);
}

template <typename Action>
void Guarded(QWidget& widget, const TDialogRunner& runDialog, Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        ShowLayoutError(widget, runDialog, QString::fromStdString(e.what()));
    }
}
