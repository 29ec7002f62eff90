/*
 * Checks the translated homepage address and opens it in the browser only when it is an http or
 * https URL with a host.
 */
#include "shell/homepage.h"

#include "platform/i18n.h"
#include "shell/opener.h"

#include <QApplication>
#include <QMessageBox>
#include <QUrl>

bool IsWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void OpenHomepage() {
    const QString address = tr_(HomepageAddress);
    if (!IsWebAddress(address)) {
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             tr_("Could not open Browser"));
        return;
    }
    OpenOrWarn(QUrl(address), tr_("Could not open Browser"));
}
