/*
 * Derives a path's extension and a one-line form of a name for display.
 */
#include "platform/filenames.h"

QString FileExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot only in a folder ("a.d/f") or none at all gives empty.
    return dot > slash ? path.mid(dot) : QString();
}

QString LowerExtension(const QString& path) {
    return FileExtension(path).toLower();
}

QString OneLineName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return shown;
}
