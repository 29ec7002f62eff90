/*
 * Puts one raised two-pixel panel frame into a margin-free vertical layout on the window, and
 * hands the frame back to receive the content.
 */
#include "platform/widgets/bevel.h"

#include <QVBoxLayout>

QFrame* FillWithRaisedBevel(QWidget* window) {
    auto* bevel = new QFrame(window);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(2);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bevel);
    return bevel;
}
