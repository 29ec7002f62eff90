#include "shell/help.h"

#include "platform/datafolders.h"
#include "platform/i18n.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

QString HelpTopicPath(const QString& topic) {
    for (const QString& folder : DataFolders(QStringLiteral("help"))) {
        const QString path = folder + u'/' + topic;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void ShowHelpTopic(const QString& topic) {
    const QString path = HelpTopicPath(topic);
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             tr_("Could not open Browser"));
}
