/*
 * Builds the viewer's commands once as window actions, then lays the same actions out in the
 * context menu. CreateViewerActions must run first: CreateViewerMenu only places the pointers it
 * is given, and each action is a child of the window and added to it, so its shortcut works
 * whether the menu is open or not. Captions pass through tr_ as each action is made.
 */
#include "viewer/viewermenu.h"

#include "platform/i18n.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

QAction* MakeAction(QWidget* window, const char* name, const char* caption,
                    const QList<QKeySequence>& shortcuts = {}) {
    // The window is the action's parent, so the action lives as long as the window.
    auto* action = new QAction(tr_(caption), window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    // Adding the action to the window makes its shortcut active without the menu; with the default
    // window context it fires while the window is active.
    window->addAction(action);
    return action;
}

QAction* MakeToggle(QWidget* window, const char* name, const char* caption,
                    const QList<QKeySequence>& shortcuts = {}) {
    // A toggle is a plain action made checkable, so each trigger flips its check.
    QAction* action = MakeAction(window, name, caption, shortcuts);
    action->setCheckable(true);
    return action;
}

} // namespace

TViewerActions CreateViewerActions(QWidget* window) {
    TViewerActions a;
    a.next = MakeAction(window, "nextAction", N_("Next"), {Qt::Key_PageDown});
    a.previous = MakeAction(window, "previousAction", N_("Previous"), {Qt::Key_PageUp});
    a.startStop = MakeAction(window, "startStopAction", N_("Start/Stop"), {Qt::Key_F8});
    a.pause = MakeAction(window, "pauseAction", N_("Pause"), {Qt::Key_P});
    a.showControlPanel = MakeToggle(window, "showControlPanelAction", N_("Show Control Panel"));
    // Checked at start, matching TSlideShow, whose control-panel switch is on by default.
    a.showControlPanel->setChecked(true);
    // The "=" and "-" keys zoom through the key handler; the menu names the keypad's keys.
    a.zoomIn = MakeAction(window, "zoomInAction", N_("Zoom In 10%"),
                          {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    // The ampersand makes O the menu mnemonic of Zoom Out.
    a.zoomOut = MakeAction(window, "zoomOutAction", N_("Zoom &Out 10%"),
                           {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    a.fitToScreen = MakeAction(window, "fitToScreenAction", N_("Fit to Screen"), {Qt::Key_0});
    a.originalSize = MakeAction(window, "originalSizeAction", N_("Original Size"), {Qt::Key_1});
    // Fit to Width, Fit to Height and Stretch have no shortcut of their own.
    a.fitToWidth = MakeAction(window, "fitToWidthAction", N_("Fit to Width"));
    a.fitToHeight = MakeAction(window, "fitToHeightAction", N_("Fit to Height"));
    a.stretch = MakeAction(window, "stretchAction", N_("Stretch"));
    // The keyboard sends Shift+Tab as Shift+Backtab, which the shortcut map also matches
    // against Shift+Tab; the menu names the key as printed on it.
    a.rotateLeft = MakeAction(window, "rotateLeftAction", N_("Rotate View Left"),
                              {QKeySequence(Qt::SHIFT | Qt::Key_Tab)});
    a.rotateRight = MakeAction(window, "rotateRightAction", N_("Rotate View Right"), {Qt::Key_Tab});
    a.showFilename = MakeToggle(window, "showFilenameAction", N_("Show Filename"), {Qt::Key_F1});
    a.showFileData = MakeToggle(window, "showFileDataAction", N_("Show File Data"), {Qt::Key_F2});
    a.showPrintMark =
        MakeToggle(window, "showPrintMarkAction", N_("Show Print Mark"), {Qt::Key_F5});
    a.restoreDefaultPosition =
        MakeAction(window, "restoreDefaultPositionAction", N_("Restore Default Position"));
    a.markForPrinting =
        MakeAction(window, "markForPrintingAction", N_("Mark for Printing"), {Qt::Key_F12});
    // Delete and Shift+Delete belong to the key handler, which tells the two apart.
    a.deleteFile = MakeAction(window, "deleteAction", N_("Delete"));
    a.close = MakeAction(window, "closeAction", N_("Close"), {Qt::Key_Escape});
    return a;
}

QMenu* CreateViewerMenu(const TViewerActions& a, QWidget* window) {
    // The menu is a child of the window and owns none of the actions; each sub-menu made by
    // addMenu belongs to its parent menu.
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("viewerMenu"));
    menu->addActions({a.next, a.previous});
    menu->addSeparator();
    // Sub-menu titles are translated here, as the menu is built.
    QMenu* slideShow = menu->addMenu(tr_("Slide Show"));
    slideShow->addActions({a.startStop, a.pause});
    slideShow->addSeparator();
    slideShow->addAction(a.showControlPanel);
    QMenu* view = menu->addMenu(tr_("View"));
    view->addActions({a.zoomIn, a.zoomOut});
    view->addSeparator();
    view->addActions({a.fitToScreen, a.originalSize, a.fitToWidth, a.fitToHeight, a.stretch});
    view->addSeparator();
    view->addActions({a.rotateLeft, a.rotateRight});
    QMenu* options = menu->addMenu(tr_("Options"));
    options->addActions({a.showFilename, a.showFileData, a.showPrintMark});
    options->addSeparator();
    options->addAction(a.restoreDefaultPosition);
    menu->addSeparator();
    menu->addActions({a.markForPrinting, a.deleteFile});
    menu->addSeparator();
    menu->addAction(a.close);
    return menu;
}
