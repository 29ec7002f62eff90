#pragma once

#include <QByteArray>
#include <QString>

// Whether a PDF file was written to its end. Qt's print engine writes a PDF by file name and
// does not look at what its writes return, so a full disk leaves a file cut short, or with a
// piece missing where a write failed and a later one found room again. Either breaks the
// file's own index: the trailer at its end is missing, or the cross-reference table no longer
// points at the start of each object. Only the index is checked, not what the objects hold.
bool IsCompletePdf(const QByteArray& bytes);

// The same for a file; false when it cannot be read.
bool IsCompletePdfFile(const QString& path);
