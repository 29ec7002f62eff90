#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Edits the text of an INI file in QSettings' own form, one key at a time, so that the
// settings store can write the file through our checked writer (QSettings' own write does
// not notice a full disk) while QSettings still reads it.
//
// Returns text with the key section/name set to value (a QString or a QByteArray, written
// as QSettings writes them), or removed when value is empty. Every other line, hand-written
// ones and comments included, stays as it stands. A key that is new goes at the end of its
// section's first block, a new section at the end of the file.
QByteArray SetIniValue(const QByteArray& text, const QString& section, const QString& name,
                       const std::optional<QVariant>& value);
