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
    setFixedSize(466, 305);
    missingList = Named(new QPlainTextEdit(this), "missingList");
    missingList->setReadOnly(true);
    missingList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    missingList->setLineWrapMode(QPlainTextEdit::NoWrap);
    missingList->setGeometry(8, 8, 449, 257);
    closeButton = Named(new QPushButton(tr_("&Close"), this), "closeButton");
    closeButton->setGeometry(368, 272, 91, 25);
    closeButton->setEnabled(false);
    connect(closeButton, &QPushButton::clicked, this, &TReportForm::CloseReport);
}

void TReportForm::ShowMissing(const QStringList& missing) {
    missingList->clear();
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
    }
    QString count = tr_("%d files could not be found");
    count.replace(QLatin1String("%d"), QString::number(missing.size()));
    missingList->appendPlainText(count + u':');
    for (const QString& path : missing)
        missingList->appendPlainText(path);
    closeButton->setEnabled(true);
    raise();
}

void TReportForm::CloseReport() {
    close();
}
