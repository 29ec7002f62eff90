/*
 * Builds the fixed 31×30 print-mark frame around one checkable tool button whose check is the
 * mark; user clicks go out as Clicked, while SetMarked checks the button without emitting clicked.
 */
#include "viewer/printmarkpanel.h"

#include "platform/i18n.h"

#include <QStyle>
#include <QToolButton>

TPrintMarkPanel::TPrintMarkPanel(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("printMarkPanel"));
    setFixedSize(31, 30);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("printMarkButton"));
    button_->setGeometry(4, 4, 23, 22);
    button_->setAutoRaise(true);
    button_->setCheckable(true);
    button_->setFocusPolicy(Qt::NoFocus);
    // The theme's print icon is used where the theme has one, else the style's apply icon.
    button_->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                      style()->standardIcon(QStyle::SP_DialogApplyButton)));
    button_->setToolTip(tr_("Mark for printing"));
    connect(button_, &QToolButton::clicked, this, &TPrintMarkPanel::Clicked);
}

bool TPrintMarkPanel::Marked() const {
    return button_->isChecked();
}

void TPrintMarkPanel::SetMarked(bool marked) {
    button_->setChecked(marked);
}
