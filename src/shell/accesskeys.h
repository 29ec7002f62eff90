#pragma once

#include <QStringList>

class QMenuBar;

// Gives each title an access key (Alt + the letter) of its own: the first letter of the title
// that no title before it has taken, else the first letter that is free at all. A title that
// has an access key already keeps it. Works on translated titles, so that every language gets
// keys that match its own words.
QStringList WithAccessKeys(const QStringList& titles);

// The same for the titles of a menu bar.
void ApplyAccessKeys(QMenuBar* bar);
