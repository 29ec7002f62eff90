/*
 * Window-free rules for the main window: the default and centred place, moving a stored rectangle
 * onto the connected screens, the thumbnail height from the width, reading the command line,
 * choosing the start folder, trimming a trailing slash and deciding whether the list follows the
 * viewer. Each takes plain values and uses no widget, so its result follows from its arguments
 * alone. DefaultWindowGeometry builds on CentredWindowPlace, and ChooseStartFolder on
 * DispatchCommandLine.
 */
#include "shell/model/mainwindowrules.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Distance between two rectangles (0 when they touch or overlap), for finding the nearest
// screen.
int64_t Distance(const QRect& a, const QRect& b) {
    // QRect's right() is inclusive, so a spanning x 0 to 99 and b starting at 150 gives dx 51;
    // overlapping spans give 0.
    const int64_t dx =
        std::max<int64_t>({0, int64_t(b.left()) - a.right(), int64_t(a.left()) - b.right()});
    const int64_t dy =
        std::max<int64_t>({0, int64_t(b.top()) - a.bottom(), int64_t(a.top()) - b.bottom()});
    // The squared distance is enough for comparing, and 64 bits keep large coordinates from
    // overflowing.
    return dx * dx + dy * dy;
}

} // namespace

QRect DefaultWindowGeometry(int screenWidth, int screenHeight) {
    // A 1920 x 1080 screen gives 1024 x 768; an 800 x 600 screen gives 790 x 560.
    const QSize size(std::min(screenWidth - 10, 1024), std::min(screenHeight - 40, 768));
    return QRect(CentredWindowPlace(QSize(screenWidth, screenHeight), size), size);
}

QPoint CentredWindowPlace(QSize screen, QSize window) {
    // The extra 30 taken off the height raises the window: a 1920 x 1080 screen and a 1024 x 768
    // window give (448, 141).
    return QPoint((screen.width() - window.width()) / 2,
                  (screen.height() - 30 - window.height()) / 2);
}

QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return stored;
    // desktop is the bounding rectangle of all screens, and the window is first shrunk to fit it.
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    const QRect window(stored.topLeft(), stored.size().boundedTo(desktop.size()));
    const QRect* nearest = &screens.front();
    // The first screen the window touches keeps it where it is; otherwise the nearest screen is
    // tracked, and on a tie the earlier screen wins.
    for (const QRect& screen : screens) {
        if (screen.intersects(window))
            return window;
        if (Distance(window, screen) < Distance(window, *nearest))
            nearest = &screen;
    }
    // The window is shrunk to the nearest screen and then clamped so it lies wholly on it: on
    // screen 0,0 to 1919,1079, a window at x 3000 with width 800 moves to x 1120.
    QRect placed(window.topLeft(), window.size().boundedTo(nearest->size()));
    placed.moveLeft(
        std::clamp(placed.left(), nearest->left(), nearest->right() - placed.width() + 1));
    placed.moveTop(
        std::clamp(placed.top(), nearest->top(), nearest->bottom() - placed.height() + 1));
    return placed;
}

// Width 5 with aspect 0.5 gives 2.5, which rounds to 2; width 7 gives 3.5, which rounds to 4.
int ThumbHeightFor(int width, double aspect) {
    // nearbyint rounds in the current rounding mode, which is to nearest with ties to even.
    return static_cast<int>(std::nearbyint(width * aspect));
}

TCommandLineRequest DispatchCommandLine(const QStringList& arguments) {
    // The folder goes into the print list, saved layouts and the footers' folder name, which
    // must name it from any working folder.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("-p"))
        return {TCommandLineRequest::PrintFolder,
                arguments[1].isEmpty()
                    ? arguments[1]
                    : QDir::cleanPath(QFileInfo(arguments[1]).absoluteFilePath())};
    // The comparison expects LowerExtension to return the extension with its dot, lower-cased.
    if (arguments.size() == 1 && LowerExtension(arguments[0]) == QLatin1String(".qly"))
        return {TCommandLineRequest::OpenLayout, arguments[0]};
    // Any other pattern, such as "-p" alone or extra arguments, asks for nothing.
    return {};
}

QString MyPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString ChooseStartFolder(const QStringList& arguments, bool specificFolder,
                          const QString& startupFolder, const std::optional<QByteArray>& lastFolder,
                          const QString& myPictures) {
    // A "-p" folder takes precedence over every other rule, even when it is empty.
    if (const TCommandLineRequest request = DispatchCommandLine(arguments);
        request.Action == TCommandLineRequest::PrintFolder)
        return request.Argument;
    if (specificFolder)
        return startupFolder;
    if (!lastFolder)
        return myPictures;
    if (lastFolder->isEmpty())
        return QDir::homePath();
    const QString last = QString::fromUtf8(*lastFolder);
    // A stored last folder that no longer exists falls back to the pictures folder.
    return QFileInfo(last).isDir() ? last : myPictures;
}

QString WithoutTrailingSlash(const QString& folder) {
    // "/" alone keeps its slash; "/a/b/" becomes "/a/b".
    if (folder.size() > 1 && folder.endsWith(u'/'))
        return folder.chopped(1);
    return folder;
}

bool ListFollowsViewer(int start, int ended, int itemCount, int selectedCount) {
    return ended >= 0 && ended != start && ended < itemCount && selectedCount <= 1;
}
