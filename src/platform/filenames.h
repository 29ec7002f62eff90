#pragma once

#include <QString>

// The extension of a path's file name (the part after the last "/"), from its last "." with
// the dot, as the name spells it (".JPG"); empty when the file name has no dot.
QString FileExtension(const QString& path);

// The same in lower case (".jpg"), the form in which extensions are compared.
QString LowerExtension(const QString& path);
