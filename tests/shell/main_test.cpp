#include "shell/main.h"

#include "core/options.h"
#include "core/picturerec.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "shell/generalactions.h"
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

// -- The window itself, in a temporary home --------------------------------------------------

// Points the home and the user's configuration, cache and data folders at a temporary folder,
// so that no test reads or writes the real user's settings, and resets the options.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root())); }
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
    EXPECT_TRUE(form.acPrintLayout->isEnabled()) << "nothing ticked still opens the layout window";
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
        EXPECT_FALSE(Options.ShowPicture);
        form.acList->trigger();
        form.close();
    }
    Options.ShowPicture = true;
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

// Without a window manager (or with focus-stealing prevention) the window is shown but never
// activated; the command line is still acted on, once, when the event loop has run.
TEST_F(MainFormTest, AWindowNeverActivatedActsOnTheCommandLineOnce) {
    // Swallows every activation, as an X server without a window manager gives none.
    struct NoActivation : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            return event->type() == QEvent::WindowActivate ||
                   event->type() == QEvent::ActivationChange;
        }
    } noActivation;
    TempFolder photos;
    TMainForm form({QStringLiteral("-p"), photos.path()});
    form.installEventFilter(&noActivation);
    QList<TCommandLineRequest> requests;
    QObject::connect(&form, &TMainForm::CommandLineRequested,
                     [&requests](const TCommandLineRequest& r) { requests.append(r); });
    form.show();
    EXPECT_TRUE(requests.isEmpty()) << "not before the event loop has run";
    QApplication::processEvents();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (TCommandLineRequest{TCommandLineRequest::PrintFolder, photos.path()}));

    form.removeEventFilter(&noActivation);
    form.hide();
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    form.FormActivate();
    EXPECT_EQ(requests.size(), 1) << "a later showing or activation does nothing";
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
        const char* checked; // the language action checked
    } cases[] = {
        {"de_DE.UTF-8", nullptr, "Datei", "de", "de"},
        {"de_DE.UTF-8", "es", "Archivo", "de", "es"},
        {"de_DE.UTF-8", "en", "File", "de", "en"},
        {"es_ES.UTF-8", "fr", "File", "es", "en"},    // no catalogue for the stored language
        {"fr_FR.UTF-8", nullptr, "File", "fr", "en"}, // no catalogue: the built-in English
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
        TGeneralActionsModul module;
        module.CheckLanguageAction();
        const std::pair<const char*, QAction*> actions[] = {{"en", module.acLanguageEnglish},
                                                            {"de", module.acLanguageGerman},
                                                            {"es", module.acLanguageSpanish}};
        for (const auto& [code, action] : actions)
            EXPECT_EQ(action->isChecked(), qstrcmp(code, c.checked) == 0)
                << c.lang << " / " << c.stored << ": " << code;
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
                EXPECT_FALSE(action->icon().isNull())
                    << lang << " " << action->text().toStdString();
            }
        }
    }
}

} // namespace
