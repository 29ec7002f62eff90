/*
 * Finds a help page in the program's data folders and hands it to the desktop opener, warning the
 * user when the page is not found.
 */
#include "shell/help.h"

#include "platform/datafolders.h"
#include "platform/i18n.h"
#include "shell/opener.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

QString HelpTopicPath(const QString& topic) {
    // Folders are tried in the order DataFolders returns them. The first one that holds the topic
    // as a regular file wins, so a directory with that name is passed over.
    for (const QString& folder : DataFolders(QStringLiteral("help"))) {
        const QString path = folder + u'/' + topic;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void ShowHelpTopic(const QString& topic) {
    const QString path = HelpTopicPath(topic);
    // A missing page gets the same message as a failed opener.
    if (path.isEmpty()) {
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             tr_("Could not open Browser"));
        return;
    }
    OpenOrWarn(QUrl::fromLocalFile(path), tr_("Could not open Browser"));
}
