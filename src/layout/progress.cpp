#include "layout/progress.h"
#include "layout/named.h"

#include "platform/i18n.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(tr_("Printing"));
    progressLabel = Named(new QLabel(tr_("Printing page 1"), this), "progressLabel");
    progressBar = Named(new QProgressBar(this), "progressBar");
    progressBar->setRange(0, 10);
    progressBar->setTextVisible(false);
    abortButton = Named(new QPushButton(tr_("&Abort"), this), "abortButton");
    connect(abortButton, &QPushButton::clicked, this, &TProgressForm::Abort);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressLabel);
    layout->addWidget(progressBar);
    layout->addWidget(abortButton, 0, Qt::AlignHCenter);
    setMinimumWidth(300);
}

void TProgressForm::showEvent(QShowEvent* event) {
    abortButton->setEnabled(true);
    aborted = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void TProgressForm::Abort() {
    abortButton->setEnabled(false);
    aborted = true;
}

void TProgressForm::Start(int maximum) {
    progressBar->setRange(0, maximum);
    progressBar->setValue(1);
    progressLabel->clear();
    // Showing an already visible window runs no show handler; the flag must still start clear.
    if (isVisible()) {
        abortButton->setEnabled(true);
        aborted = false;
    } else {
        show();
    }
    PaintNow();
}

void TProgressForm::PaintNow() {
    // The outputs let events through only between pages, so a window left to paint itself
    // would show nothing (or what the print dialog left behind) until the first page is
    // drawn, and no Abort button to press. A window just shown reaches the screen only once
    // the window system has exposed it: wait for that, briefly, and paint it whole at once.
    // Waiting lets the window below repaint where a dialog closed, too; the user's own
    // input waits for the loop.
    QWindow* window = windowHandle();
    QTimer wake;
    wake.start(10);
    QElapsedTimer clock;
    clock.start();
    while (window && !window->isExposed() && clock.elapsed() < ExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TProgressForm::SetText(const QString& text) {
    progressLabel->setText(text);
}

void TProgressForm::Step() {
    if (progressBar->value() < progressBar->maximum())
        progressBar->setValue(progressBar->value() + 1);
}

void TProgressForm::Finish() {
    close();
}
