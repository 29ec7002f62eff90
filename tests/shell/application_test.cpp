#include "shell/application.h"

#include <QApplication>
#include <gtest/gtest.h>

// The window system appends a display name that was set to every window's title; the
// program's own set-up leaves it unset, so it follows the application's name.
TEST(SetUpApplication, SetsNoDisplayNameThatWouldBeAppendedToTitles) {
    const QString name = QCoreApplication::applicationName();
    SetUpApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quillane"));
    QCoreApplication::setApplicationName(QStringLiteral("Other"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Other"));
    QCoreApplication::setApplicationName(name);
}
