#pragma once

class QAction;
class QMenu;
class QWidget;

// The viewer's commands. Each is an action of the window, so that its shortcut works while the
// context menu is closed; the window connects them to what they do.
struct TViewerActions {
    QAction* next = nullptr;
    QAction* previous = nullptr;
    QAction* startStop = nullptr;
    QAction* pause = nullptr;
    QAction* showControlPanel = nullptr;
    QAction* zoomIn = nullptr;
    QAction* zoomOut = nullptr;
    QAction* fitToScreen = nullptr;
    QAction* originalSize = nullptr;
    QAction* fitToWidth = nullptr;
    QAction* fitToHeight = nullptr;
    QAction* stretch = nullptr;
    QAction* rotateLeft = nullptr;
    QAction* rotateRight = nullptr;
    QAction* showFilename = nullptr;
    QAction* showFileData = nullptr;
    QAction* showPrintMark = nullptr;
    QAction* restoreDefaultPosition = nullptr;
    QAction* markForPrinting = nullptr;
    QAction* deleteFile = nullptr;
    QAction* close = nullptr;
};

// Makes the actions with their captions and shortcuts and adds them to window.
TViewerActions CreateViewerActions(QWidget* window);

// The window's context menu over the actions, in their sub-menus.
QMenu* CreateViewerMenu(const TViewerActions& actions, QWidget* window);
