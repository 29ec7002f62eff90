#include "viewer/overlays.h"

#include "platform/translation.h"

#include <cmath>

namespace {

int Snapped(double value) {
    return int(std::lround(value / DragSnap)) * DragSnap;
}

// The locale's long time format without its zone ("h:mm:ss AP t" gives "h:mm:ss AP", and
// "H:mm:ss (t)" gives "H:mm:ss"): a file's time is shown as local time, where a zone name
// only adds noise. Quoted literals stay as they are.
QString TimeFormatWithoutZone(const QString& format) {
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            kept.append(c);
    }
    kept.remove(QStringLiteral("()"));
    return kept.simplified();
}

// Qt 6.4 leaves the separator out of the leftmost group when the locale groups only from five
// digits on: Spanish gets "1572.864" for 1,572,864, where "1.572.864" is right. The leftmost
// group is split again at the size of the locale's higher groups, which a long number shows.
QString GroupedCount(int64_t count, const QLocale& locale) {
    QString text = locale.toString(qlonglong(count));
    const QString separator = locale.groupSeparator();
    const qsizetype leftmost = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (count < 0 || leftmost < 0)
        return text;
    const QStringList groups = locale.toString(Q_INT64_C(1000000000000000000)).split(separator);
    if (groups.size() < 3)
        return text;
    const qsizetype higher = groups[groups.size() - 2].size();
    for (qsizetype at = leftmost - higher; at > 0; at -= higher)
        text.insert(at, separator);
    return text;
}

} // namespace

QLocale InterfaceLocale(const QString& language, const QLocale& system) {
    const QString spoken =
        SupportedLanguages().contains(language) ? language : QStringLiteral("en");
    const QLocale own(spoken);
    return system.language() == own.language() ? system : own;
}

TFileDataTexts FileDataTexts(int64_t size, const QDateTime& modified, const QLocale& locale) {
    TFileDataTexts texts;
    if (size >= 0)
        texts.size = GroupedCount(size, locale);
    if (modified.isValid()) {
        const QDateTime local = modified.toLocalTime();
        texts.date = locale.toString(local.date(), QLocale::LongFormat);
        texts.time = locale.toString(local.time(),
                                     TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    }
    return texts;
}

QPoint DragOffset(QPoint panelPosition, QPoint screenPoint) {
    return panelPosition - QPoint(Snapped(screenPoint.x()), Snapped(screenPoint.y()));
}

QPoint DraggedPosition(QPoint offset, QPoint screenPoint) {
    return QPoint(Snapped(offset.x() + screenPoint.x()), Snapped(offset.y() + screenPoint.y()));
}
