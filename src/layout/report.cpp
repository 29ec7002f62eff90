#include "layout/report.h"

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
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setGeometry(8, 8, 449, 257);
    bbClose = new QPushButton(tr_("&Close"), this);
    bbClose->setGeometry(368, 272, 91, 25);
    bbClose->setEnabled(false);
    connect(bbClose, &QPushButton::clicked, this, &TReportForm::bbCloseClick);
}

void TReportForm::ShowMissing(const QStringList& missing) {
    Memo1->clear();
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
    Memo1->appendPlainText(count + u':');
    for (const QString& path : missing)
        Memo1->appendPlainText(path);
    bbClose->setEnabled(true);
    raise();
}

void TReportForm::bbCloseClick() {
    close();
}
