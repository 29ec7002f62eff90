#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Starts the real program on a virtual X display in German, with a temporary home, and lets
// it report its captions and pictures of its main window and of the viewer (the program's
// QUILLANE_UI_REPORT hook). The pictures are kept in the build folder as
// test-artifacts/main-de.png and viewer-de.png.
TEST(Screenshot, MainWindowSpeaksGermanOnARealDisplay) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth); "
                        "the screenshot test needs a virtual X display";
    const QString buildFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString program = QDir::cleanPath(buildFolder + QStringLiteral("/quillane"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    TempFolder home;
    const QString report = home.file(QStringLiteral("report"));
    // A pictures folder with a few pictures, which the first start opens in thumbnails.
    QDir().mkpath(home.file(QStringLiteral("Pictures")));
    for (int i = 0; i < 6; ++i) {
        QImage picture(i % 2 ? 300 : 400, i % 2 ? 400 : 300, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 60, 160, 220));
        for (int y = 0; y < picture.height(); y += 40)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(40, 40, 40));
        ASSERT_TRUE(
            picture.save(home.file(QStringLiteral("Pictures/picture%1.jpg").arg(i)), "JPEG"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_QPA_PLATFORM", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.file(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    environment.insert(QStringLiteral("QUILLANE_UI_REPORT"), report);

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                        QStringLiteral("-screen 0 1280x1024x24"), program});
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(run.waitForFinished(90000)) << "the program did not close by itself";
    ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    QFile captionsFile(report + QStringLiteral("/captions.txt"));
    ASSERT_TRUE(captionsFile.open(QIODevice::ReadOnly)) << run.readAll().toStdString();
    QStringList captions;
    for (const QString& line : QString::fromUtf8(captionsFile.readAll()).split(u'\n'))
        captions.append(line.trimmed());
    for (const char* german :
         {"Datei", "Bearbeiten", "Ansicht", "Hilfe", "Neuer Ordner...", "Bildvorschau",
          "Aktualisieren", "Info...", "Drucken", "Deutsch", "Anordnen nach", "Aufsteigend"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(german))) << german;
    for (const char* english : {"File", "Edit", "Help", "Picture Preview", "Refresh"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(english))) << english;

    const QImage picture(report + QStringLiteral("/main.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 640);
    const QString artifacts = buildFolder + QStringLiteral("/test-artifacts");
    QDir().mkpath(artifacts);
    QFile::remove(artifacts + QStringLiteral("/main-de.png"));
    EXPECT_TRUE(QFile::copy(report + QStringLiteral("/main.png"),
                            artifacts + QStringLiteral("/main-de.png")));

    // The slide show on the first picture: shown at its own size in the middle of a black
    // screen, with the file name, the file data, the print mark and the control panel.
    const QImage viewer(report + QStringLiteral("/viewer.png"));
    ASSERT_FALSE(viewer.isNull()) << "the viewer was not shown";
    EXPECT_EQ(viewer.size(), QSize(1280, 1024));
    EXPECT_EQ(viewer.pixelColor(2, viewer.height() / 2), QColor(Qt::black));
    const QColor middle = viewer.pixelColor(viewer.width() / 2, viewer.height() / 2 + 20);
    EXPECT_GT(middle.red(), 150) << "the first picture is red";
    QFile::remove(artifacts + QStringLiteral("/viewer-de.png"));
    EXPECT_TRUE(QFile::copy(report + QStringLiteral("/viewer.png"),
                            artifacts + QStringLiteral("/viewer-de.png")));

    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("config/Quillane/quillane.ini"))))
        << "closing saved the window's state";
}

} // namespace
