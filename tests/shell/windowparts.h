#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// A window's widget or action by the object name it was given where it was made. A part that
// is missing ends the test with its name, instead of a crash.
template <typename T> T& Part(const QObject& window, const char* name) {
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part)
        throw std::logic_error(std::string("no part named ") + name);
    return *part;
}
