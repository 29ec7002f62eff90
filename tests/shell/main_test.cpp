/*
 * Tests TMainForm in a temporary home: the defaults of a first start, clamping of hand-edited
 * thumbnail sizes, the start folder, state kept across restarts, the command-line request sent
 * only once, and closing when settings cannot be written. It also tests InitLanguage, which picks
 * the interface language from LANG, the stored choice and the catalogues, and checks the toolbars'
 * widths in each language. Tests build several forms one after another on the shared TSession, and
 * each form reads settings through TSettingsStore files under the temporary home. A form closed
 * inside an inner block has stored its state before the next form in the same test reads it.
 */
#include "shell/main.h"

#include "core/programoptions.h"
#include "core/session.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/picturelist.h"
#include "shell/sortandlanguageactions.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // Stops the test before any form is built if the settings file would not lie under the
    // temporary root, so a failed redirection can never touch the real user's settings.
    void SetUp() override { ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root())); }
    QString Home() const { return home_.home(); }
    // What the window system sends when the window becomes the active one.
    static void Activate(TMainForm& form) {
        // Sending the event directly makes activation happen even in a headless run where no
        // window manager activates anything.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activation);
    }

    // Answers the next message box with OK and returns its text through the given string.
    static void AnswerMessageBox(QString* text) {
        // Polls every 20 ms rather than acting once, because the box runs its own modal loop; the
        // timer fires inside that loop, answers the first visible box, and then deletes itself.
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

    // Members are built in declaration order, so the environment is redirected before session_ and
    // any form exist, and it is restored only after they are destroyed.
    TemporaryUserFolders home_;
    TSession session_;
};

TEST_F(MainFormTest, FirstStartUsesEveryDefault) {
    QDir().mkpath(Home() + QStringLiteral("/Pictures"));
    session_.SetMultiFolderMode(true); // the window switches it off, whatever it was
    TMainForm form(session_, {});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The expected place and size come from the same function applied to the primary screen, so
    // the test holds on any screen size.
    const QRect expected = DefaultWindowGeometry(screen.width(), screen.height());
    EXPECT_EQ(form.pos(), expected.topLeft());
    EXPECT_EQ(form.size(), expected.size());
    EXPECT_EQ(form.ListStyle(), lsThumbnails);
    EXPECT_TRUE(Part<QAction>(form, "thumbnailsStyleAction").isChecked());
    // The cell height is derived from the width: 125 gives 143, as 200 gives 229 below.
    EXPECT_EQ(form.PictureList().ThumbnailSize(), QSize(125, 143));
    EXPECT_EQ(Part<QSlider>(form, "thumbSizeSlider").value(), 125);
    EXPECT_TRUE(Part<QSlider>(form, "thumbSizeSlider").isEnabled());
    EXPECT_TRUE(Part<QAction>(form, "previewAction").isChecked());
    EXPECT_EQ(form.CurrentFolder(), Home() + QStringLiteral("/Pictures/")) << "My Pictures";
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillane 2.6"));
    EXPECT_FALSE(session_.MultiFolderMode());
    EXPECT_TRUE(Part<QAction>(form, "printLayoutAction").isEnabled())
        << "nothing ticked still opens the layout window";
}

// A settings file edited by hand: a thumbnail size no control gives reaches the picture list
// only within the size boxes' range, not as a width that overflows its column fitting.
TEST_F(MainFormTest, HostileThumbnailSizesComeBackInRange) {
    const struct {
        const char* stored;
        QSize cell;
    } cases[] = {
        {"ThumbsWidth=-2147483648\nThumbsHeight=-2147483648\n", QSize(80, 92)},
        {"ThumbsWidth=2147483647\nThumbsHeight=2147483647\n", QSize(500, 572)},
        {"ThumbsWidth=wide\nThumbsHeight=\n", QSize(125, 143)},
    };
    QDir().mkpath(Home() + QStringLiteral("/Pictures"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The fresh home may lack the settings folder, so it is made before the file is written by
        // hand.
        QDir().mkpath(QFileInfo(TSettingsStore::StorePath()).absolutePath());
        QFile file(TSettingsStore::StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncated on each pass, so only this case's values are read.
        file.write(QByteArray("[Options]\n") + c.stored);
        file.close();
        TMainForm form(session_, {});
        form.show();
        EXPECT_EQ(form.PictureList().ThumbnailSize(), c.cell);
        // The slider shows the clamped width too, so it and the list agree.
        EXPECT_EQ(Part<QSlider>(form, "thumbSizeSlider").value(), c.cell.width());
    }
}

TEST_F(MainFormTest, WithoutAPicturesFolderStartsAtHome) {
    TMainForm form(session_, {});
    // No Pictures folder is made in this test, so the start falls back to the home, with a
    // trailing slash.
    EXPECT_EQ(form.CurrentFolder(), Home() + u'/');
}

TEST_F(MainFormTest, PrintArgumentOpensItsFolder) {
    TempFolder photos;
    TMainForm form(session_, {QStringLiteral("-p"), photos.path()});
    // The folder given with -p becomes the current folder with a trailing slash added.
    EXPECT_EQ(form.CurrentFolder(), photos.path() + u'/');
    TMainForm missing(session_, {QStringLiteral("-p"), photos.file(QStringLiteral("gone"))});
    EXPECT_TRUE(missing.CurrentFolder().isEmpty()) << "an unknown folder leaves the list empty";
}

TEST_F(MainFormTest, StateSurvivesARestart) {
    TempFolder photos;
    {
        TMainForm form(session_, {QStringLiteral("-p"), photos.path()});
        form.move(40, 30);
        form.resize(700, 500);
        // After a round trip through the details style, the slider must still drive the thumbnail
        // size set next.
        Part<QAction>(form, "detailsStyleAction").trigger();
        Part<QAction>(form, "thumbnailsStyleAction").trigger();
        Part<QSlider>(form, "thumbSizeSlider").setValue(200);
        EXPECT_EQ(form.PictureList().ThumbnailSize(), QSize(200, 229));
        Part<QAction>(form, "previewAction").trigger();
        EXPECT_FALSE(session_.Options().ShowPicture);
        // The list style is chosen last, so the list style is stored while the thumbnail size of
        // 200 is stored too.
        Part<QAction>(form, "listStyleAction").trigger();
        form.close();
    }
    // Turning the session's preview back on before the restart shows that the unchecked preview
    // below comes from the stored settings, not from the shared session.
    session_.SetShowPicture(true);
    TMainForm again(session_, {});
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.ListStyle(), lsList);
    EXPECT_TRUE(Part<QAction>(again, "listStyleAction").isChecked());
    EXPECT_FALSE(Part<QSlider>(again, "thumbSizeSlider").isEnabled())
        << "the slider serves thumbnails only";
    EXPECT_EQ(again.PictureList().ThumbnailSize(), QSize(200, 229));
    EXPECT_EQ(Part<QSlider>(again, "thumbSizeSlider").value(), 200);
    EXPECT_FALSE(Part<QAction>(again, "previewAction").isChecked());
    EXPECT_TRUE(Part<QFrame>(again, "previewPane").isHidden());
    EXPECT_EQ(again.CurrentFolder(), photos.path() + u'/') << "the last folder";
}

TEST_F(MainFormTest, ClosingMaximizedKeepsTheNormalGeometry) {
    {
        TMainForm form(session_, {});
        form.move(50, 60);
        form.resize(640, 480);
        form.close();
    }
    {
        TMainForm form(session_, {});
        // No move or resize here: the stored normal geometry must stay the first form's 50, 60,
        // 640 by 480, with only the maximized flag added.
        form.setWindowState(Qt::WindowMaximized);
        form.close();
    }
    const TSettingsStore store;
    EXPECT_TRUE(store.ReadBool("Restore", "Maximized", false));
    EXPECT_EQ(store.ReadInteger("Restore", "Left", 0), 50);
    EXPECT_EQ(store.ReadInteger("Restore", "Top", 0), 60);
    EXPECT_EQ(store.ReadInteger("Restore", "Width", 0), 640);
    EXPECT_EQ(store.ReadInteger("Restore", "Height", 0), 480);
    TMainForm again(session_, {});
    // The third form reopens maximized from the stored flag.
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, SpecificFolderDeletesTheLastFolder) {
    TempFolder startup;
    {
        TMainForm form(session_, {});
        form.close();
    }
    // A plain close records the last folder, which the next form must remove.
    ASSERT_TRUE(TSettingsStore().ValueExists("Restore", "LastFolder"));
    {
        TSettingsStore store;
        // With a specific startup folder, the window starts there and, on closing, deletes the
        // stored last folder.
        store.WriteBool("Options", "SpecificFolder", true);
        store.WriteString("Options", "StartupFolder", startup.path());
    }
    {
        TMainForm form(session_, {});
        EXPECT_EQ(form.CurrentFolder(), startup.path() + u'/');
        form.close();
    }
    EXPECT_FALSE(TSettingsStore().ValueExists("Restore", "LastFolder"));
}

TEST_F(MainFormTest, StoredPlaceOffEveryScreenIsMovedOnto) {
    {
        TSettingsStore store;
        // A place far beyond any screen; the form must be moved onto the primary screen while
        // keeping the stored size.
        store.WriteInteger("Restore", "Left", 30000);
        store.WriteInteger("Restore", "Top", 20000);
        store.WriteInteger("Restore", "Width", 400);
        store.WriteInteger("Restore", "Height", 300);
    }
    TMainForm form(session_, {});
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->geometry().intersects(QRect(form.pos(), form.size())));
    EXPECT_EQ(form.size(), QSize(400, 300));
}

TEST_F(MainFormTest, FirstActivationActsOnTheCommandLineOnce) {
    QList<TCommandLineRequest> requests;
    const auto record = [&requests](const TCommandLineRequest& r) { requests.append(r); };
    TMainForm form(session_, {QStringLiteral("/x/A.QLY")});
    QObject::connect(&form, &TMainForm::CommandLineRequested, record);
    Activate(form);
    // The second activation checks that the request is sent only on the first.
    Activate(form);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (TCommandLineRequest{TCommandLineRequest::OpenLayout, "/x/A.QLY"}));

    requests.clear();
    // Without arguments, activation sends no request at all.
    TMainForm plain(session_, {});
    QObject::connect(&plain, &TMainForm::CommandLineRequested, record);
    Activate(plain);
    EXPECT_TRUE(requests.isEmpty());
}

// Without a window manager (or with focus-stealing prevention) the window is shown but never
// activated; the command line is still acted on, once, when the event loop has run.
TEST_F(MainFormTest, AWindowNeverActivatedActsOnTheCommandLineOnce) {
    // Swallows every activation, as an X server without a window manager gives none.
    struct NoActivation : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            // Returning true for both event types filters them out, so the form never learns it
            // became active.
            return event->type() == QEvent::WindowActivate ||
                   event->type() == QEvent::ActivationChange;
        }
    } noActivation;
    TempFolder photos;
    TMainForm form(session_, {QStringLiteral("-p"), photos.path()});
    form.installEventFilter(&noActivation);
    QList<TCommandLineRequest> requests;
    QObject::connect(&form, &TMainForm::CommandLineRequested,
                     [&requests](const TCommandLineRequest& r) { requests.append(r); });
    form.show();
    // Checked right after showing, so the request must come from a queued step, not from show
    // itself.
    EXPECT_TRUE(requests.isEmpty()) << "not before the event loop has run";
    QApplication::processEvents();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (TCommandLineRequest{TCommandLineRequest::PrintFolder, photos.path()}));

    // With the filter gone, a new showing, a real activation and a direct activation event must
    // all leave the single request alone.
    form.removeEventFilter(&noActivation);
    form.hide();
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    Activate(form);
    EXPECT_EQ(requests.size(), 1) << "a later showing or activation does nothing";
}

TEST_F(MainFormTest, UnwritableSettingsAreReportedAndTheWindowStillCloses) {
    TMainForm form(session_, {});
    form.show();
    // A marked picture gives close a print list to free.
    session_.AppendToMarkedPictures(TPictureRec{});
    // A folder where the settings file should be: no write can succeed, not even as root.
    QDir().mkpath(TSettingsStore::StorePath());
    QString shown;
    // Armed before closing, because close shows a modal box that would otherwise block the test.
    AnswerMessageBox(&shown);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(shown.contains(TSettingsStore::StorePath())) << shown.toStdString();
    EXPECT_TRUE(session_.MarkedPictures().isEmpty()) << "the print list is freed all the same";
}

// -- Interface language at start -----------------------------------------------------------

class InitLanguageTest : public MainFormTest {
protected:
    void TearDown() override {
        // Resets the translator to the built-in English so the next test starts from untranslated
        // strings.
        translator_.UseLanguage(QStringLiteral("en"));
        MainFormTest::TearDown();
    }
    // The catalogues that the build compiled beside the program.
    static QStringList BuiltCatalogues() {
        // The catalogues are looked up in ../locale next to the test program's folder.
        return {QCoreApplication::applicationDirPath() + QStringLiteral("/../locale")};
    }
    void SetLang(const char* value) { home_.environment().set("LANG", value); }

    TTranslator translator_;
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
            // Written or deleted on every pass, since the store keeps what the previous case left.
            if (c.stored)
                store.WriteString("Options", "Language", QString::fromLatin1(c.stored));
            else
                store.DeleteValue("Options", "Language");
        }
        InitLanguage(translator_, BuiltCatalogues());
        EXPECT_EQ(tr_("File"), QString::fromUtf8(c.file)) << c.lang << " / " << c.stored;
        EXPECT_EQ(translator_.DefaultLanguage(), QLatin1String(c.defaultLanguage)) << c.lang;
        TSortAndLanguageActions module(translator_);
        // The case with an "fr" LANG and nothing stored shows that the default language can stay
        // "fr" while the checked action is English.
        module.CheckLanguageAction();
        const std::pair<const char*, QAction*> actions[] = {
            {"en", &Part<QAction>(module, "englishAction")},
            {"de", &Part<QAction>(module, "germanAction")},
            {"es", &Part<QAction>(module, "spanishAction")}};
        // Each action is compared, so exactly the expected one may be checked.
        for (const auto& [code, action] : actions)
            EXPECT_EQ(action->isChecked(), qstrcmp(code, c.checked) == 0)
                << c.lang << " / " << c.stored << ": " << code;
    }
}

TEST_F(InitLanguageTest, DamagedCatalogueGivesEnglish) {
    TempFolder catalogues;
    // A German catalogue file whose content cannot be used; translation must fall back to the
    // source strings.
    catalogues.write(QStringLiteral("de/LC_MESSAGES/default.mo"),
                     QByteArray::fromHex("de120495000000000500000010000000"));
    SetLang("de_DE.UTF-8");
    InitLanguage(translator_, {catalogues.path()});
    EXPECT_EQ(tr_("File"), QStringLiteral("File"));
    // A second string shows that the fallback is not limited to one key.
    EXPECT_EQ(tr_("Could not create folder!"), QStringLiteral("Could not create folder!"));
}

TEST_F(InitLanguageTest, MainWindowSpeaksTheLanguage) {
    SetLang("es_ES.UTF-8");
    InitLanguage(translator_, BuiltCatalogues());
    TMainForm form(session_, {});
    // The captions are set when the form is built, so they follow the language loaded just before.
    EXPECT_EQ(Part<QAction>(form, "previewAction").text(), QStringLiteral("Vista previa"));
    EXPECT_EQ(Part<QAction>(form, "newFolderAction").text(), QStringLiteral("Carpeta nueva..."));
}

// Only "Print Layout" and "Viewer" carry their captions beside their glyphs; the other
// commands show glyphs, so both toolbars fit a 1024-pixel window in every language.
TEST_F(InitLanguageTest, ToolbarsFitA1024PixelWindowInEveryLanguage) {
    for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"}) {
        SetLang(lang);
        InitLanguage(translator_, BuiltCatalogues());
        TMainForm form(session_, {});
        // Resizing to 1024 pixels and running the event loop lets the layout settle before the
        // size hints are compared.
        form.resize(1024, 768);
        form.show();
        QApplication::processEvents();
        for (const QToolBar* bar :
             {&Part<QToolBar>(form, "printToolBar"), &Part<QToolBar>(form, "viewToolBar")}) {
            EXPECT_LE(bar->sizeHint().width(), form.width()) << lang;
            for (QAction* action : bar->actions()) {
                const QWidget* widget = bar->widgetForAction(action);
                // Labels and sliders carry no glyph, so they are skipped; every other command on
                // both bars must have an icon.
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
