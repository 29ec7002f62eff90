#pragma once

#include <QString>

// The extension of a path's file name (the part after the last "/"), from its last "." with
// the dot, as the name spells it (".JPG"); empty when the file name has no dot.
QString FileExtension(const QString& path);

// The same in lower case (".jpg"), the form in which extensions are compared.
QString LowerExtension(const QString& path);

// A file name as one line of text: the control characters that a name may hold (a newline, a
// tab) shown as U+FFFD, so that the name keeps to its line in a list, a caption or an overlay.
QString OneLineName(const QString& name);
