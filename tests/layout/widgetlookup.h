#pragma once

#include <QList>
#include <QObject>
#include <QWidget>
#include <stdexcept>
#include <string>

// The child of a window by its object name; a missing, mistyped or ambiguous name (a dialog
// of the window holding a widget of the same name) fails the test that asks for it rather
// than crashing the run or driving the wrong widget.
template <typename T> T* Child(const QObject& parent, const char* name) {
    const QList<T*> found = parent.findChildren<T*>(QLatin1String(name));
    if (found.size() != 1)
        throw std::logic_error(std::to_string(found.size()) + " children named " + name);
    return found.first();
}

// One of a row of like children, named with its index ("textEdit3").
template <typename T> T* Child(const QObject& parent, const char* name, int index) {
    return Child<T>(parent, (std::string(name) + std::to_string(index)).c_str());
}

// A dialog's own child of that name, leaving out those of the dialogs it holds (the labeling
// dialog holds the macro dialog, and both have an "okButton").
template <typename T> T* OwnChild(const QWidget& dialog, const char* name) {
    QList<T*> own;
    for (T* found : dialog.findChildren<T*>(QLatin1String(name)))
        if (found->window() == &dialog)
            own << found;
    if (own.size() != 1)
        throw std::logic_error(std::to_string(own.size()) + " own children named " + name);
    return own.first();
}
