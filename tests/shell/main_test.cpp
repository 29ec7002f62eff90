#include "shell/main.h"

#include "platform/i18n.h"
#include "core/options.h"
#include "core/picturerec.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/picturelist.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// -- Rules the main window computes ---------------------------------------------------------

TEST(MainFormRules, DefaultGeometryFollowsThePrimaryScreen) {
    const struct {
        int screenWidth, screenHeight;
        QRect expected; // left, top, width, height
    } cases[] = {
        {1280, 1024, QRect(128, 113, 1024, 768)},
        {800, 600, QRect(5, 5, 790, 560)},
        {1024, 768, QRect(5, 5, 1014, 728)},
        {1921, 1001, QRect(448, 101, 1024, 768)}, // odd halves truncate
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultWindowGeometry(c.screenWidth, c.screenHeight), c.expected)
            << c.screenWidth << "x" << c.screenHeight;
}

TEST(MainFormRules, PlaceOffEveryScreenMovesOntoTheNearest) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        const char* what;
        QRect stored;
        QRect expected;
    } cases[] = {
        {"on the first screen", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"across both screens", QRect(1500, 100, 800, 600), QRect(1500, 100, 800, 600)},
        {"partly off a screen", QRect(-200, -50, 800, 600), QRect(-200, -50, 800, 600)},
        {"right of the second screen", QRect(4000, 200, 800, 600), QRect(2400, 200, 800, 600)},
        {"left of the first screen", QRect(-3000, 900, 800, 600), QRect(0, 480, 800, 600)},
        {"below, larger than the nearest screen", QRect(2000, 3000, 1600, 1200),
         QRect(320, 0, 1600, 1080)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.stored, screens), c.expected) << c.what;
    EXPECT_EQ(PlaceOnScreens(QRect(5000, 5000, 10, 10), {}), QRect(5000, 5000, 10, 10))
        << "no screen known: kept";
}

TEST(MainFormRules, SliderHeightRoundsHalvesToEven) {
    const struct {
        int width;
        double aspect;
        int height;
    } cases[] = {
        {200, 1.144, 229}, {80, 1.144, 92}, {125, 1.144, 143},
        {500, 1.144, 572}, {81, 1.5, 122},  {83, 1.5, 124}, // 121.5 up, 124.5 down: ties go to even
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbHeightFor(c.width, c.aspect), c.height) << c.width << " x " << c.aspect;
}

TEST(MainFormRules, CommandLineDispatch) {
    using R = TCommandLineRequest;
    const struct {
        QStringList arguments;
        R expected;
    } cases[] = {
        {{}, {}},
        {{"-p", "/photos"}, {R::PrintFolder, "/photos"}},
        {{"-P", "/photos"}, {}}, // case matters
        {{"-p", "/photos", "more"}, {}},
        {{"-p"}, {}},
        {{"/x/A.QLY"}, {R::OpenLayout, "/x/A.QLY"}},
        {{"layout.qly"}, {R::OpenLayout, "layout.qly"}},
        {{"/x/a.qly.jpg"}, {}},
        {{"/x/dir.qly/file"}, {}}, // the extension of the last path component only
        {{"/x/qly"}, {}},
        {{"a.qly", "b.qly"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DispatchCommandLine(c.arguments), c.expected)
            << c.arguments.join(' ').toStdString();
}

TEST(MainFormRules, StartFolder) {
    TempFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("last")));
    const QString last = folder.file(QStringLiteral("last"));
    const QString pictures = QStringLiteral("/my/pictures");
    const QStringList none;
    const QStringList print = {QStringLiteral("-p"), QStringLiteral("/print/me")};
    const auto block = [](const QString& path) { return std::optional(path.toUtf8()); };

    EXPECT_EQ(ChooseStartFolder(print, true, "/startup", block(last), pictures), "/print/me")
        << "the -p folder comes first, even when it does not exist";
    EXPECT_EQ(ChooseStartFolder(none, true, "/startup", block(last), pictures), "/startup");
    EXPECT_EQ(ChooseStartFolder(none, false, "/startup", block(last), pictures), last);
    EXPECT_EQ(ChooseStartFolder(none, false, "", std::nullopt, pictures), pictures)
        << "nothing stored";
    EXPECT_EQ(ChooseStartFolder(none, false, "", QByteArray(), pictures), QDir::homePath())
        << "an empty block stands for the top of the tree";
    EXPECT_EQ(ChooseStartFolder(none, false, "", block(folder.file("gone")), pictures), pictures)
        << "a last folder removed since";
    EXPECT_EQ(ChooseStartFolder({"-P", "/x"}, false, "", block(last), pictures), last);
}

// -- The window itself, in a temporary home --------------------------------------------------

// Points the home and the user's configuration, cache and data folders at a temporary folder,
// so that no test reads or writes the real user's settings, and resets the options.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root()));
        BuildPictureExtensions();
    }
    QString Home() const { return home_.home(); }

    // Answers the next message box with OK and returns its text through the given string.
    static void AnswerMessageBox(QString* text) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, text] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    *text = box->text();
                    box->accept();
                    timer->deleteLater();
                }
            }
        });
        timer->start();
    }

    TemporaryUserFolders home_;
};

TEST_F(MainFormTest, FirstStartUsesEveryDefault) {
    QDir().mkpath(Home() + QStringLiteral("/Pictures"));
    TMainForm form({});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect expected = DefaultWindowGeometry(screen.width(), screen.height());
    EXPECT_EQ(form.pos(), expected.topLeft());
    EXPECT_EQ(form.size(), expected.size());
    EXPECT_EQ(form.ListStyle, lsThumbnails);
    EXPECT_TRUE(form.acThumbnails->isChecked());
    EXPECT_EQ(form.ShellList->ThumbnailSize(), QSize(125, 143));
    EXPECT_EQ(form.tbThumbsize->value(), 125);
    EXPECT_TRUE(form.tbThumbsize->isEnabled());
    EXPECT_TRUE(form.acPicturePreview->isChecked());
    EXPECT_EQ(form.CurrentFolder, Home() + QStringLiteral("/Pictures/")) << "My Pictures";
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillane 2.6"));
    EXPECT_FALSE(MultiFolderMode);
    EXPECT_FALSE(form.acPrintLayout->isEnabled()) << "no layout window yet: never pretend";
}

TEST_F(MainFormTest, WithoutAPicturesFolderStartsAtHome) {
    TMainForm form({});
    EXPECT_EQ(form.CurrentFolder, Home() + u'/');
}

TEST_F(MainFormTest, PrintArgumentOpensItsFolder) {
    TempFolder photos;
    TMainForm form({QStringLiteral("-p"), photos.path()});
    EXPECT_EQ(form.CurrentFolder, photos.path() + u'/');
    TMainForm missing({QStringLiteral("-p"), photos.file(QStringLiteral("gone"))});
    EXPECT_TRUE(missing.CurrentFolder.isEmpty()) << "an unknown folder leaves the list empty";
}

TEST_F(MainFormTest, StateSurvivesARestart) {
    TempFolder photos;
    {
        TMainForm form({QStringLiteral("-p"), photos.path()});
        form.move(40, 30);
        form.resize(700, 500);
        form.acFileDetails->trigger();
        form.acThumbnails->trigger();
        form.tbThumbsize->setValue(200);
        EXPECT_EQ(form.ShellList->ThumbnailSize(), QSize(200, 229));
        form.acPicturePreview->trigger();
        EXPECT_FALSE(ShowPicture);
        form.acList->trigger();
        form.close();
    }
    ShowPicture = true;
    TMainForm again({});
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.ListStyle, lsList);
    EXPECT_TRUE(again.acList->isChecked());
    EXPECT_FALSE(again.tbThumbsize->isEnabled()) << "the slider serves thumbnails only";
    EXPECT_EQ(again.ShellList->ThumbnailSize(), QSize(200, 229));
    EXPECT_EQ(again.tbThumbsize->value(), 200);
    EXPECT_FALSE(again.acPicturePreview->isChecked());
    EXPECT_TRUE(again.paPreviewPane->isHidden());
    EXPECT_EQ(again.CurrentFolder, photos.path() + u'/') << "the last folder";
}

TEST_F(MainFormTest, ClosingMaximizedKeepsTheNormalGeometry) {
    {
        TMainForm form({});
        form.move(50, 60);
        form.resize(640, 480);
        form.close();
    }
    {
        TMainForm form({});
        form.setWindowState(Qt::WindowMaximized);
        form.close();
    }
    const TSettingsStore store;
    EXPECT_TRUE(store.ReadBool("Restore", "Maximized", false));
    EXPECT_EQ(store.ReadInteger("Restore", "Left", 0), 50);
    EXPECT_EQ(store.ReadInteger("Restore", "Top", 0), 60);
    EXPECT_EQ(store.ReadInteger("Restore", "Width", 0), 640);
    EXPECT_EQ(store.ReadInteger("Restore", "Height", 0), 480);
    TMainForm again({});
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, SpecificFolderDeletesTheLastFolder) {
    TempFolder startup;
    {
        TMainForm form({});
        form.close();
    }
    ASSERT_TRUE(TSettingsStore().ValueExists("Restore", "LastFolder"));
    {
        TSettingsStore store;
        store.WriteBool("Options", "SpecificFolder", true);
        store.WriteString("Options", "StartupFolder", startup.path());
    }
    {
        TMainForm form({});
        EXPECT_EQ(form.CurrentFolder, startup.path() + u'/');
        form.close();
    }
    EXPECT_FALSE(TSettingsStore().ValueExists("Restore", "LastFolder"));
}

TEST_F(MainFormTest, StoredPlaceOffEveryScreenIsMovedOnto) {
    {
        TSettingsStore store;
        store.WriteInteger("Restore", "Left", 30000);
        store.WriteInteger("Restore", "Top", 20000);
        store.WriteInteger("Restore", "Width", 400);
        store.WriteInteger("Restore", "Height", 300);
    }
    TMainForm form({});
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->geometry().intersects(QRect(form.pos(), form.size())));
    EXPECT_EQ(form.size(), QSize(400, 300));
}

TEST_F(MainFormTest, FirstActivationActsOnTheCommandLineOnce) {
    QList<TCommandLineRequest> requests;
    const auto record = [&requests](const TCommandLineRequest& r) { requests.append(r); };
    TMainForm form({QStringLiteral("/x/A.QLY")});
    QObject::connect(&form, &TMainForm::CommandLineRequested, record);
    form.FormActivate();
    form.FormActivate();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (TCommandLineRequest{TCommandLineRequest::OpenLayout, "/x/A.QLY"}));

    requests.clear();
    TMainForm plain({});
    QObject::connect(&plain, &TMainForm::CommandLineRequested, record);
    plain.FormActivate();
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(MainFormTest, UnwritableSettingsAreReportedAndTheWindowStillCloses) {
    TMainForm form({});
    form.show();
    MarkedPictures.append(TPictureRec{});
    // A folder where the settings file should be: no write can succeed, not even as root.
    QDir().mkpath(TSettingsStore::StorePath());
    QString shown;
    AnswerMessageBox(&shown);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(shown.contains(TSettingsStore::StorePath())) << shown.toStdString();
    EXPECT_TRUE(MarkedPictures.isEmpty()) << "the print list is freed all the same";
}

// -- Interface language at start -----------------------------------------------------------

class InitLanguageTest : public MainFormTest {
protected:
    void TearDown() override {
        UseLanguage(QStringLiteral("en"));
        MainFormTest::TearDown();
    }
    // The catalogues that the build compiled beside the program.
    static QStringList BuiltCatalogues() {
        return {QCoreApplication::applicationDirPath() + QStringLiteral("/../locale")};
    }
    void SetLang(const char* value) { home_.environment().set("LANG", value); }
};

TEST_F(InitLanguageTest, LangStoredAndInvalidChoices) {
    const struct {
        const char* lang;
        const char* stored; // nullptr: nothing stored
        const char* file;   // how the interface says "File"
        const char* defaultLanguage;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, "Datei", "de"},
        {"de_DE.UTF-8", "es", "Archivo", "de"},
        {"de_DE.UTF-8", "en", "File", "de"},
        {"es_ES.UTF-8", "fr", "Archivo", "es"}, // an unknown stored language is ignored
        {"fr_FR.UTF-8", nullptr, "File", "fr"}, // no catalogue: the built-in English
    };
    for (const auto& c : cases) {
        SetLang(c.lang);
        {
            TSettingsStore store;
            if (c.stored)
                store.WriteString("Options", "Language", QString::fromLatin1(c.stored));
            else
                store.DeleteValue("Options", "Language");
        }
        InitLanguage(BuiltCatalogues());
        EXPECT_EQ(tr_("File"), QString::fromUtf8(c.file)) << c.lang << " / " << c.stored;
        EXPECT_EQ(DefaultLanguage, QLatin1String(c.defaultLanguage)) << c.lang;
    }
}

TEST_F(InitLanguageTest, DamagedCatalogueGivesEnglish) {
    TempFolder catalogues;
    catalogues.write(QStringLiteral("de/LC_MESSAGES/default.mo"),
                     QByteArray::fromHex("de120495000000000500000010000000"));
    SetLang("de_DE.UTF-8");
    InitLanguage({catalogues.path()});
    EXPECT_EQ(tr_("File"), QStringLiteral("File"));
    EXPECT_EQ(tr_("Could not create folder!"), QStringLiteral("Could not create folder!"));
}

TEST_F(InitLanguageTest, MainWindowSpeaksTheLanguage) {
    SetLang("es_ES.UTF-8");
    InitLanguage(BuiltCatalogues());
    TMainForm form({});
    EXPECT_EQ(form.acPicturePreview->text(), QStringLiteral("Vista previa"));
    EXPECT_EQ(form.acAddNewFolder->text(), QStringLiteral("Carpeta nueva..."));
}

// Only "Print Layout" and "Viewer" carry their captions beside their glyphs; the other
// commands show glyphs, so both toolbars fit a 1024-pixel window in every language.
TEST_F(InitLanguageTest, ToolbarsFitA1024PixelWindowInEveryLanguage) {
    for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"}) {
        SetLang(lang);
        InitLanguage(BuiltCatalogues());
        TMainForm form({});
        form.resize(1024, 768);
        form.show();
        QApplication::processEvents();
        for (const QToolBar* bar : {form.tbPrint, form.tbView}) {
            EXPECT_LE(bar->sizeHint().width(), form.width()) << lang;
            for (QAction* action : bar->actions()) {
                const QWidget* widget = bar->widgetForAction(action);
                if (action->isSeparator() || widget->inherits("QLabel") ||
                    widget->inherits("QSlider"))
                    continue;
                EXPECT_FALSE(action->icon().isNull()) << lang << " " << action->text().toStdString();
            }
        }
    }
}

} // namespace
