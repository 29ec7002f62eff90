#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// The main window's rules that need no window: where it opens, how large its thumbnail cells
// are, what the command line asks for and which folder it shows first.

// The main window's place and size when nothing is stored, on a primary screen of the given
// size: at most 1024 x 768, centred, a little above the middle.
QRect DefaultWindowGeometry(int screenWidth, int screenHeight);

// The top-left corner that centres a window of the given size on a primary screen of the
// given size, a little above the middle (halves truncated).
QPoint CentredWindowPlace(QSize screen, QSize window);

// A stored window place that lies on no connected screen (a monitor since removed) is moved
// onto the nearest screen, keeping its size as far as the screen allows; a place that lies on
// some screen is kept as it is. A window larger than all screens together shrinks to them.
QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens);

// The thumbnail cell height for a width: width x aspect, rounded to the nearest integer with
// halves going to the even neighbour.
int ThumbHeightFor(int width, double aspect);

// What the command line asks for at the first activation: "-p" (exactly) followed by a folder
// prints that folder (a relative one taken in the working folder, made absolute and clean);
// a single argument ending in ".qly" (any letter case) opens that layout file; anything else,
// nothing.
struct TCommandLineRequest {
    enum Kind { None, PrintFolder, OpenLayout };
    Kind Action = None;
    QString Argument;
    bool operator==(const TCommandLineRequest&) const = default;
};
TCommandLineRequest DispatchCommandLine(const QStringList& arguments);

// The user's pictures folder when it exists, else the home folder.
QString MyPicturesFolder();

// The folder the list opens at start, first rule that applies: the "-p" folder; the stored
// start folder when a specific folder is chosen; the last folder (an empty stored block
// stands for the top of the tree, the home folder); the pictures folder when no last folder
// is stored or it no longer exists. The result may name no folder: then the list stays empty.
QString ChooseStartFolder(const QStringList& arguments, bool specificFolder,
                          const QString& startupFolder, const std::optional<QByteArray>& lastFolder,
                          const QString& myPictures);

// A folder path without its trailing "/", except the root, which keeps it.
QString WithoutTrailingSlash(const QString& folder);

// Whether the list moves to the picture the viewer ended on, opened at start: only when it
// ended on another item still in the list and the user had not chosen several pictures,
// which stay chosen.
bool ListFollowsViewer(int start, int ended, int itemCount, int selectedCount);
