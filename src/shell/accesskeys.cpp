/*
 * Gives menu titles Alt access keys in two passes. The first pass reserves every key a title
 * already marks with "&". The second pass puts "&" before the first letter or digit of each
 * unmarked title whose lowercase form is still free. ApplyAccessKeys reads a menu bar's action
 * texts, runs them through WithAccessKeys and writes them back in the same order.
 */
#include "shell/accesskeys.h"

#include <QAction>
#include <QMenuBar>
#include <QSet>

namespace {

// The letter that follows an "&" (a doubled "&&" is a plain ampersand), or a null character.
QChar ExistingKey(const QString& title) {
    // Stopping one short of the end means a trailing "&" has no letter after it and counts as no
    // key.
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title[i] != u'&')
            continue;
        if (title[i + 1] != u'&')
            return title[i + 1].toLower();
        // This skips the second "&" of a pair, so "A&&B" has no key and "A&&&B" has key "b".
        ++i;
    }
    return QChar();
}

} // namespace

QStringList WithAccessKeys(const QStringList& titles) {
    // All existing keys are reserved before any is assigned, so an earlier unmarked title cannot
    // take a key that a later title already holds.
    QSet<QChar> taken;
    for (const QString& title : titles) {
        if (const QChar key = ExistingKey(title); !key.isNull())
            taken.insert(key);
    }
    QStringList result;
    for (const QString& title : titles) {
        if (!ExistingKey(title).isNull()) {
            result.append(title);
            continue;
        }
        qsizetype at = -1;
        for (qsizetype i = 0; i < title.size() && at < 0; ++i) {
            // Keys are compared in lowercase: with "&Exit" present, "Edit" becomes "E&dit".
            if (title[i].isLetterOrNumber() && !taken.contains(title[i].toLower()))
                at = i;
        }
        // If no letter or digit is free, the title stays without a key.
        if (at < 0) {
            result.append(title);
            continue;
        }
        taken.insert(title[at].toLower());
        result.append(title.left(at) + u'&' + title.mid(at));
    }
    return result;
}

void ApplyAccessKeys(QMenuBar* bar) {
    const QList<QAction*> actions = bar->actions();
    QStringList titles;
    for (const QAction* action : actions)
        titles.append(action->text());
    const QStringList keyed = WithAccessKeys(titles);
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setText(keyed[i]);
}
