#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Starts the real program on a virtual X display in a language, with a temporary home holding
// a small pictures folder, and lets it report its captions and pictures of its main window and
// of the slide show on its first picture and of its layout window over every picture of that
// folder (the interface report of tests/uireport.cpp, which runs the real program), and of the dialogs of both windows. The
// pictures are kept in the build folder as test-artifacts/main-<lang><kind>.png,
// viewer-<lang><kind>.png, layout-<lang><kind>.png and <dialog>-<lang><kind>.png. The
// pictures have short and long names, and one is
// damaged.
class Screenshot : public testing::Test {
protected:
    void SetUp() override {
        xvfbRun_ = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun_.isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth); "
                            "the screenshot test needs a virtual X display";
        program_ = QDir::cleanPath(buildFolder_ + QStringLiteral("/quillane-uireport"));
        ASSERT_TRUE(QFileInfo(program_).isExecutable()) << program_.toStdString();
    }

    // Runs the program in the language; gives its captions, one a line, trimmed.
    QStringList Run(const QString& lang, const QString& kind = QString()) {
        const QString report = home_.file(QStringLiteral("report-") + lang + kind);
        // A pictures folder with a few pictures, which the first start opens in thumbnails.
        QDir().mkpath(home_.file(QStringLiteral("Pictures")));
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
            EXPECT_TRUE(picture.save(home_.file(QStringLiteral("Pictures/") + names[i]), "JPEG"));
        }
        home_.write(QStringLiteral("Pictures/beschädigt.jpg"), QByteArray("\xff\xd8\xff\xe0", 4));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_QPA_PLATFORM", "DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), lang + QStringLiteral(".UTF-8"));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.file(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.file(QStringLiteral("data")));
        environment.insert(QStringLiteral("QUILLANE_UI_REPORT"), report);

        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(xvfbRun_, {QStringLiteral("-a"), QStringLiteral("-s"),
                             QStringLiteral("-screen 0 1280x1024x24"), program_});
        EXPECT_TRUE(run.waitForStarted(10000));
        EXPECT_TRUE(run.waitForFinished(90000)) << "the program did not close by itself";
        EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

        QFile captionsFile(report + QStringLiteral("/captions.txt"));
        EXPECT_TRUE(captionsFile.open(QIODevice::ReadOnly)) << run.readAll().toStdString();
        QStringList captions;
        for (const QString& line : QString::fromUtf8(captionsFile.readAll()).split(u'\n'))
            captions.append(line.trimmed());

        const QString code = lang.left(2);
        for (const char* name : {"main", "viewer", "layout", "options", "labeling",
                                 "picturelabeling", "dimension", "macro"}) {
            const QString window = QString::fromLatin1(name);
            const QString shot = report + u'/' + window + QStringLiteral(".png");
            const QImage picture(shot);
            EXPECT_FALSE(picture.isNull()) << window.toStdString();
            if (window == QStringLiteral("main") || window == QStringLiteral("viewer") ||
                window == QStringLiteral("layout")) {
                EXPECT_GE(picture.width(), 640) << window.toStdString();
            }
            const QString artifacts = buildFolder_ + QStringLiteral("/test-artifacts");
            QDir().mkpath(artifacts);
            const QString kept =
                artifacts + u'/' + window + u'-' + code + kind + QStringLiteral(".png");
            // Two tests may keep the same picture at once: each copies beside it under its own
            // name and renames over it, which replaces the file in one step.
            const QString part = kept + u'.' + QString::number(QCoreApplication::applicationPid());
            QFile::remove(part);
            EXPECT_TRUE(QFile::copy(shot, part)) << part.toStdString();
            std::error_code renamed;
            std::filesystem::rename(part.toStdString(), kept.toStdString(), renamed);
            EXPECT_FALSE(renamed) << kept.toStdString() << ": " << renamed.message();
        }
        // The slide show on the first item: its picture (or, for the damaged file, why it
        // cannot be read) in the middle of a black screen, with the file name, the file data,
        // the print mark and the control panel.
        const QImage viewer(report + QStringLiteral("/viewer.png"));
        EXPECT_EQ(viewer.size(), QSize(1280, 1024)) << "the viewer fills the screen";
        if (!viewer.isNull()) {
            EXPECT_EQ(viewer.pixelColor(2, viewer.height() / 2), QColor(Qt::black));
            bool drawn = false;
            for (int y = viewer.height() / 2 - 30; y < viewer.height() / 2 + 30 && !drawn; ++y) {
                for (int x = viewer.width() / 2 - 200; x < viewer.width() / 2 + 200; ++x)
                    drawn = drawn || viewer.pixelColor(x, y) != QColor(Qt::black);
            }
            EXPECT_TRUE(drawn) << "something shows in the middle of the screen";
        }
        return captions;
    }

    const QString buildFolder_ = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    QString xvfbRun_;
    QString program_;
    TempFolder home_;
};

TEST_F(Screenshot, MainWindowSpeaksGermanOnARealDisplay) {
    const QStringList captions = Run(QStringLiteral("de_DE"));
    for (const char* german : {"Quillane 2.6", "&Datei", "&Bearbeiten", "&Ansicht", "&Hilfe",
                               "Neuer Ordner...", "Bildvorschau", "Aktualisieren", "Info...",
                               "Drucken", "Deutsch", "Anordnen nach", "Aufsteigend"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(german))) << german;
    for (const char* dialog :
         {"Optionen", "Beschriftung", "Maß-Assistent", "Textmakro einfügen <Zelle>"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(dialog))) << dialog;
    EXPECT_FALSE(captions.filter(QStringLiteral("Bildbeschriftung <")).isEmpty());
    for (const char* english : {"&File", "&Edit", "&Help", "Picture Preview", "Refresh", "Labeling",
                                "Dimension Wizard", "Options"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(english))) << english;

    EXPECT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("config/Quillane/quillane.ini"))))
        << "closing saved the window's state";
}

TEST_F(Screenshot, LayoutWindowInEnglish) {
    const QStringList captions = Run(QStringLiteral("en_GB"));
    EXPECT_TRUE(captions.contains(QStringLiteral("&File")));
    QFile settings(home_.file(QStringLiteral("config/Quillane/quillane.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("LayoutMaximized"))
        << "closing the layout window saved its state";
}

// The slide show as Spanish users meet it, kept as viewer-es.png for a person to look at: the
// file data in Spanish formats and the control panel with its glyphs.
TEST_F(Screenshot, SlideShowInSpanish) {
    const QStringList captions = Run(QStringLiteral("es_ES"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Vista previa")));
}

// The next starts restore the list style that the settings name: the list and the details in
// German, kept as main-de-list.png and main-de-details.png.
TEST_F(Screenshot, ListAndDetailsInGerman) {
    Run(QStringLiteral("de_DE"));
    const QString settings = home_.file(QStringLiteral("config/Quillane/quillane.ini"));
    ASSERT_TRUE(QFileInfo::exists(settings));
    for (const auto& [style, kind] :
         {std::pair{2, QStringLiteral("-list")}, std::pair{3, QStringLiteral("-details")}}) {
        {
            QSettings ini(settings, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Restore/ListStyle"), QString::number(style));
        }
        const QStringList captions = Run(QStringLiteral("de_DE"), kind);
        EXPECT_TRUE(captions.contains(QStringLiteral("&Datei"))) << kind.toStdString();
    }
}

// The layout window at its first size, 880 x 660, rather than maximised, where long Spanish and
// German texts are tightest: kept as layout-es-880.png and layout-de-880.png for a person to
// look at (every toolbar item, the output tabs, the cell panel's units).
TEST_F(Screenshot, LayoutWindowAtItsFirstSizeInSpanishAndGerman) {
    const QString settings = home_.file(QStringLiteral("config/Quillane/quillane.ini"));
    for (const char* lang : {"es_ES", "de_DE"}) {
        {
            QSettings ini(settings, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Restore/LayoutMaximized"), QStringLiteral("0"));
            ini.setValue(QStringLiteral("Restore/LayoutWidth"), QStringLiteral("880"));
            ini.setValue(QStringLiteral("Restore/LayoutHeight"), QStringLiteral("660"));
        }
        Run(QString::fromLatin1(lang), QStringLiteral("-880"));
        const QString code = QString::fromLatin1(lang).left(2);
        const QImage layout(buildFolder_ + QStringLiteral("/test-artifacts/layout-") + code +
                            QStringLiteral("-880.png"));
        EXPECT_EQ(layout.size(), QSize(880, 660)) << lang;
    }
}

} // namespace
