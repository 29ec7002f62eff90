#include "viewer/overlays.h"

#include <QLocale>
#include <cmath>

namespace {

int Snapped(double value) {
    return int(std::lround(value / DragSnap)) * DragSnap;
}

} // namespace

TFileDataTexts FileDataTexts(int64_t size, const QDateTime& modified) {
    const QLocale locale;
    TFileDataTexts texts;
    if (size >= 0)
        texts.size = locale.toString(qlonglong(size));
    if (modified.isValid()) {
        texts.date = locale.toString(modified.date(), QLocale::LongFormat);
        texts.time = locale.toString(modified.time(), QLocale::LongFormat);
    }
    return texts;
}

QPoint DragOffset(QPoint panelPosition, QPoint screenPoint) {
    return panelPosition - QPoint(Snapped(screenPoint.x()), Snapped(screenPoint.y()));
}

QPoint DraggedPosition(QPoint offset, QPoint screenPoint) {
    return QPoint(Snapped(offset.x() + screenPoint.x()), Snapped(offset.y() + screenPoint.y()));
}
