/*
 * Builds the splash window: a frameless, always-on-top dialog painted black with white text,
 * holding in a raised bevel the logo above the program's name at two and a half times the font
 * size. A one-shot timer closes it, which ends a modal exec without any input.
 */
#include "shell/splash.h"

#include "platform/widgets/bevel.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TSplashForm::TSplashForm(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    QFrame* bevel = FillWithRaisedBevel(this);

    auto* logo = new QLabel(bevel);
    logo->setPixmap(QIcon(QStringLiteral(":/quillane/quillane.svg")).pixmap(192, 192));
    logo->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Quillane"), bevel);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.5);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(bevel);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->addWidget(logo);
    layout->addWidget(name);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Counted from construction, so any time spent before the window is shown shortens the visible
    // second.
    QTimer::singleShot(1000, this, &QDialog::close);
}
