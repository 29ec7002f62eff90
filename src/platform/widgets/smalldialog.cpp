#include "platform/widgets/smalldialog.h"

#include <QFontMetrics>

int CaptionWidth(const QWidget& window) {
    QFont title = window.font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    // Icon and buttons are squares about as high as a line of the caption, with some padding.
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * button + 24;
}
