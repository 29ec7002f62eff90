#pragma once

#include <Qt>

// What a key or the mouse wheel asks of the viewer.
enum class TViewerCommand {
    None,
    Next,
    Previous,
    Close,
    ScrollLeft,
    ScrollRight,
    ScrollUp,
    ScrollDown,
    Delete,            // to the trash
    DeletePermanently, // for good
    FitToScreen,
    OriginalSize,
    ZoomIn,
    ZoomOut,
};

// The key handler's command for a key that is not a menu shortcut (those act through the
// menu only). Delete deletes for good exactly when Shift alone is held, with no mouse button.
TViewerCommand KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool mouseButtonDown);

// Shift held with any key, or Shift itself going down, starts the rectangle zoom.
bool StartsRectangleZoom(int key, Qt::KeyboardModifiers modifiers);

// The wheel turned towards the user (down) or away (up).
TViewerCommand WheelCommand(bool towardsUser, bool mouseWheelZoom);

// "Next" and "Previous" zoom out and in instead while Ctrl is held; every other command stays.
TViewerCommand WithCtrlRule(TViewerCommand command, bool ctrlHeld);

// How far an arrow key scrolls, in pixels.
inline constexpr int ArrowScrollStep = 20;
