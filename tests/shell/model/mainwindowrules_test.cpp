/*
 * Checks the main window's pure rules, each as a table of cases run through one function: the
 * first-start window geometry for a screen size, moving a stored rectangle back onto the screens,
 * the thumbnail slider's height, reading the command line, choosing the start folder, dropping a
 * trailing slash, and when the list follows the viewer. Only ThePrintFolderIsAbsolute and
 * StartFolder touch the file system, in temporary folders. ThePrintFolderIsAbsolute also changes
 * the working folder and restores it when it ends.
 */
#include "shell/model/mainwindowrules.h"
#include "testsupport.h"

#include <QDir>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// The two larger screens get a 1024 by 768 window, centred across the width and, in the height,
// within the screen less 30: 1280x1024 gives left (1280-1024)/2=128 and top (1024-30-768)/2=113,
// and 1921x1001 gives 897/2 and 203/2, cut by integer division to 448 and 101. The 800x600 and
// 1024x768 screens expect instead a 5 pixel margin, the width less 10 and the height less 40.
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

// The screens sit side by side, 0..1920 and 1920..3200 across, 1080 and 1024 high. A rectangle
// that meets a screen is kept even where it hangs off. One that meets none is moved: from 4000 it
// ends against the second screen's right edge, 3200-800=2400; from -3000,900 it goes to 0 and
// 1080-600=480; the 1600x1200 one below goes to 1920-1600=320, 0 and is cut to 1080 high. A width
// of 16777215 comes back as 3200, both screens together.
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
        {"wider than both screens", QRect(0, 100, 16777215, 600), QRect(0, 100, 3200, 600)},
        {"higher than every screen", QRect(100, 0, 800, 16777215), QRect(100, 0, 800, 1080)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.stored, screens), c.expected) << c.what;
    // With an empty screen list there is nothing to place against, so the rectangle comes back
    // unchanged.
    EXPECT_EQ(PlaceOnScreens(QRect(5000, 5000, 10, 10), {}), QRect(5000, 5000, 10, 10))
        << "no screen known: kept";
}

// The height is width times aspect rounded to the nearest integer, with halves going to the even
// one: 200*1.144=228.8 gives 229, 81*1.5=121.5 gives 122 and 83*1.5=124.5 gives 124.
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

// Two forms are recognized. Exactly "-p" followed by a folder gives PrintFolder. Exactly one
// argument whose last path component ends in ".qly", in any letter case, gives OpenLayout with the
// argument as typed. Anything else gives the default-constructed request, including "-P", an extra
// argument, a lone "-p" or a bare "qly".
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

// A relative "-p" folder is made absolute in the folder the program was started in: it went
// as it was typed into the print list, saved layouts and the footers' folder name ("../pics/"),
// and a layout saved so could not be opened from another working folder.
TEST(MainFormRules, ThePrintFolderIsAbsolute) {
    // The working folder becomes start/here, so each relative -p folder resolves to a known
    // absolute path under start.
    TempFolder start;
    QDir().mkpath(start.file(QStringLiteral("here")));
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start.file(QStringLiteral("here"))));
    // Puts the working folder back even when an assertion ends the test early, so later tests do
    // not run from inside this temporary folder.
    const auto back = qScopeGuard([&] { QDir::setCurrent(was); });
    // The expected paths are cleaned: "." and ".." steps are resolved and a trailing slash goes,
    // except on the root.
    const struct {
        const char* folder;
        QString expected;
    } cases[] = {
        {"../pics", start.file(QStringLiteral("pics"))},
        {"pics/", start.file(QStringLiteral("here/pics"))},
        {".", start.file(QStringLiteral("here"))},
        {"/photos/./2024/../all/", QStringLiteral("/photos/all")},
        {"/", QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        const QStringList arguments = {QStringLiteral("-p"), QString::fromUtf8(c.folder)};
        EXPECT_EQ(DispatchCommandLine(arguments).Argument, c.expected) << c.folder;
        // With -p present, ChooseStartFolder must give the same absolute folder as
        // DispatchCommandLine.
        EXPECT_EQ(ChooseStartFolder(arguments, false, QString(), std::nullopt, QString()),
                  c.expected)
            << c.folder;
    }
}

// The order is: the -p folder as it stands, then the startup folder when the specific-folder
// switch is on, then the stored last folder if it still exists, then the pictures folder. A stored
// empty block means the home folder, unlike no block at all, which falls to the pictures folder.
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
    // "-P" is no print request, so the stored last folder wins.
    EXPECT_EQ(ChooseStartFolder({"-P", "/x"}, false, "", block(last), pictures), last);
}

// One trailing slash is dropped; the root "/" and the empty string come back as they are.
TEST(MainFormRules, TrailingSlashGoesExceptOnTheRoot) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {{"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"/", "/"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(WithoutTrailingSlash(QString::fromLatin1(c.folder)), c.expected) << c.folder;
}

// The list follows only when three things hold: the viewer ended on a row that exists (0 to
// itemCount-1), that row differs from the start row, and at most one item was selected.
TEST(MainFormRules, ListFollowsTheViewerOnlyToAnotherItemOfASingleChoice) {
    const struct {
        int start, ended, itemCount, selectedCount;
        bool follows;
        const char* what;
    } cases[] = {
        {0, 2, 5, 1, true, "ended on another item"},
        {0, 2, 5, 0, true, "nothing was selected"},
        {2, 2, 5, 1, false, "ended where it started"},
        {0, -1, 5, 1, false, "nothing to show"},
        {0, 5, 5, 1, false, "the item is gone from the list"},
        {0, 2, 5, 2, false, "several pictures were chosen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListFollowsViewer(c.start, c.ended, c.itemCount, c.selectedCount), c.follows)
            << c.what;
}

} // namespace
