#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Runs the real program on a virtual X display in German with the home's settings, lets it
// report its captions and a picture of its main window (the program's QUILLANE_UI_REPORT
// hook) into the report folder, and gives the captions, one per line.
QStringList RunInGerman(const QString& xvfbRun, const QString& program, const TempFolder& home,
                        const QString& report) {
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
    EXPECT_TRUE(run.waitForStarted(10000));
    EXPECT_TRUE(run.waitForFinished(90000)) << "the program did not close by itself";
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    QFile captionsFile(report + QStringLiteral("/captions.txt"));
    EXPECT_TRUE(captionsFile.open(QIODevice::ReadOnly)) << run.readAll().toStdString();
    QStringList captions;
    for (const QString& line : QString::fromUtf8(captionsFile.readAll()).split(u'\n'))
        captions.append(line.trimmed());
    return captions;
}

// Keeps the picture of the main window in the build folder as test-artifacts/<name>.
void KeepPicture(const QString& buildFolder, const QString& report, const QString& name) {
    const QImage picture(report + QStringLiteral("/main.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 640);
    const QString artifacts = buildFolder + QStringLiteral("/test-artifacts");
    QDir().mkpath(artifacts);
    QFile::remove(artifacts + u'/' + name);
    EXPECT_TRUE(QFile::copy(report + QStringLiteral("/main.png"), artifacts + u'/' + name));
}

// Starts the real program in German, with a temporary home whose pictures have short and
// long names, once in each list style. The pictures of its main window are kept in the build
// folder as test-artifacts/main-de.png (thumbnails), main-de-list.png and main-de-details.png.
TEST(Screenshot, MainWindowSpeaksGermanOnARealDisplay) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth); "
                        "the screenshot test needs a virtual X display";
    const QString buildFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString program = QDir::cleanPath(buildFolder + QStringLiteral("/quillane"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    TempFolder home;
    // A pictures folder with a few pictures, which the first start opens in thumbnails.
    QDir().mkpath(home.file(QStringLiteral("Pictures")));
    const QStringList names = {
        QStringLiteral("picture0.jpg"),
        QStringLiteral("IMG_20230704_181512.jpg"),
        QStringLiteral("Geburtstagsfeier_bei_Großmutter_im_Garten.jpg"),
        QStringLiteral("Sommerurlaub an der Ostsee - Strandkörbe am Abend.jpg"),
        QStringLiteral("picture4.jpg"),
        QStringLiteral("Weihnachtsmarkt_Nürnberg_2022_mit_Familie_und_Freunden.jpg"),
    };
    for (int i = 0; i < names.size(); ++i) {
        QImage picture(i % 2 ? 300 : 400, i % 2 ? 400 : 300, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 60, 160, 220));
        for (int y = 0; y < picture.height(); y += 40)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(40, 40, 40));
        ASSERT_TRUE(picture.save(home.file(QStringLiteral("Pictures/") + names[i]), "JPEG"));
    }
    // A damaged picture shows the broken-picture mark.
    home.write(QStringLiteral("Pictures/beschädigt.jpg"), QByteArray("\xff\xd8\xff\xe0", 4));
    const QString report = home.file(QStringLiteral("report"));
    const QStringList captions = RunInGerman(xvfbRun, program, home, report);
    for (const char* german :
         {"Quillane 2.6", "&Datei", "&Bearbeiten", "&Ansicht", "&Hilfe", "Neuer Ordner...",
          "Bildvorschau", "Aktualisieren", "Info...", "Drucken", "Deutsch", "Anordnen nach",
          "Aufsteigend"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(german))) << german;
    for (const char* english : {"&File", "&Edit", "&Help", "Picture Preview", "Refresh"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(english))) << english;
    KeepPicture(buildFolder, report, QStringLiteral("main-de.png"));

    const QString settings = home.file(QStringLiteral("config/Quillane/quillane.ini"));
    ASSERT_TRUE(QFileInfo::exists(settings)) << "closing saved the window's state";
    // The next starts restore the list style that the settings name.
    for (const auto& [style, picture] :
         {std::pair{2, QStringLiteral("main-de-list.png")},
          std::pair{3, QStringLiteral("main-de-details.png")}}) {
        {
            QSettings ini(settings, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Restore/ListStyle"), QString::number(style));
        }
        const QString styleReport = report + QString::number(style);
        RunInGerman(xvfbRun, program, home, styleReport);
        KeepPicture(buildFolder, styleReport, picture);
    }
}

} // namespace
