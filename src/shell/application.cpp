#include "shell/application.h"

#include <QApplication>
#include <QIcon>

void SetUpApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Quillane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillane/quillane.svg")));
    // Outside a desktop that names its icon theme, the glyphs come from the Debian default
    // theme; what that lacks, our own drawings stand in for.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}
