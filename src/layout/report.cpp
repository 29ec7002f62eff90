/*
 * Builds the non-modal report of missing pictures and fills it. ShowMissing replaces the text each
 * time, centres and shows the window only while it is hidden, writes the count line and then the
 * paths, and enables Close.
 */
#include "layout/report.h"
#include "layout/named.h"

#include "platform/i18n.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

TReportForm::TReportForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr_("Report"));
    setModal(false);
    // Fixed size with absolute child geometry: the list and the button are placed by these
    // numbers, not by a layout.
    setFixedSize(466, 305);
    missingList_ = Named(new QPlainTextEdit(this), "missingList");
    missingList_->setReadOnly(true);
    missingList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    missingList_->setLineWrapMode(QPlainTextEdit::NoWrap);
    missingList_->setGeometry(8, 8, 449, 257);
    closeButton_ = Named(new QPushButton(tr_("&Close"), this), "closeButton");
    closeButton_->setGeometry(368, 272, 91, 25);
    // Close stays disabled until the first report has been written.
    closeButton_->setEnabled(false);
    connect(closeButton_, &QPushButton::clicked, this, &TReportForm::CloseReport);
}

void TReportForm::ShowMissing(const QStringList& missing) {
    missingList_->clear();
    // Only a hidden window is centred, so a window the user moved stays where it is for the next
    // report.
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
    }
    QString count = tr_("%d files could not be found");
    // The count goes in by replacing "%d" in the translated text: three paths give "3 files could
    // not be found".
    count.replace(QLatin1String("%d"), QString::number(missing.size()));
    missingList_->appendPlainText(count + u':');
    for (const QString& path : missing)
        missingList_->appendPlainText(path);
    closeButton_->setEnabled(true);
    // Brings an already open window to the front for the new report.
    raise();
}

void TReportForm::CloseReport() {
    close();
}
