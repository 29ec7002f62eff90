#pragma once

class QAction;
class QMenu;
class QWidget;

// The viewer's commands. Each is an action of the window, so that its shortcut works while the
// context menu is closed; the window connects them to what they do.
struct TViewerActions {
    QAction* next;
    QAction* previous;
    QAction* startStop;
    QAction* pause;
    QAction* showControlPanel;
    QAction* zoomIn;
    QAction* zoomOut;
    QAction* fitToScreen;
    QAction* originalSize;
    QAction* fitToWidth;
    QAction* fitToHeight;
    QAction* stretch;
    QAction* rotateLeft;
    QAction* rotateRight;
    QAction* showFilename;
    QAction* showFileData;
    QAction* showPrintMark;
    QAction* restoreDefaultPosition;
    QAction* markForPrinting;
    QAction* deleteFile;
    QAction* close;
};

// Makes the actions with their captions and shortcuts and adds them to window.
TViewerActions CreateViewerActions(QWidget* window);

// The window's context menu over the actions, in their sub-menus.
QMenu* CreateViewerMenu(const TViewerActions& actions, QWidget* window);
