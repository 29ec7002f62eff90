#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>

// Gives a widget (or action) the object name by which findChild reaches it; the windows keep
// their widgets private, and tests find the ones they drive by these names.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// One of a row of like widgets: the name followed by its index ("textEdit3").
template <typename T> T* Named(T* object, const char* name, int index) {
    object->setObjectName(QLatin1String(name) + QString::number(index));
    return object;
}
