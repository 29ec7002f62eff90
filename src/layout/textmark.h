#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

// Yellow behind a text box marks text that the program put there (or, in the labeling
// dialog, the box a macro is about to go into); otherwise the box has the window colour.
inline void MarkTextBox(QLineEdit* box, bool marked) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, marked
                                         ? QColor(255, 255, 0)
                                         : box->style()->standardPalette().color(QPalette::Base));
    box->setPalette(palette);
}

inline bool TextBoxMarked(const QLineEdit* box) {
    return box->palette().color(QPalette::Base) == QColor(255, 255, 0);
}
