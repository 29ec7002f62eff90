#pragma once

#include <QDialog>
#include <functional>

// Runs a modal dialog and gives its result. The layout window opens every dialog of its own
// through one, so that a test can answer the dialog instead of waiting in its loop.
using TDialogRunner = std::function<int(QDialog& dialog)>;

inline int ExecDialog(QDialog& dialog) {
    return dialog.exec();
}
