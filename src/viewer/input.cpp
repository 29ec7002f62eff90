/*
 * Turns key codes with their modifiers, and wheel turns, into viewer commands through plain
 * functions without state; the window's event handlers ask them and then run the result. Digits
 * and plus act only from the keypad, and Delete picks its kind from the modifiers and mouse
 * buttons.
 */
#include "viewer/input.h"

TViewerCommand KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool mouseButtonDown) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Backspace:
        return TViewerCommand::Previous;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TViewerCommand::Close;
    case Qt::Key_Space:
        return TViewerCommand::Next;
    case Qt::Key_Left:
        return TViewerCommand::ScrollLeft;
    case Qt::Key_Right:
        return TViewerCommand::ScrollRight;
    case Qt::Key_Up:
        return TViewerCommand::ScrollUp;
    case Qt::Key_Down:
        return TViewerCommand::ScrollDown;
    case Qt::Key_Delete: {
        // The keypad flag is dropped first, so keypad Delete with Shift still counts as Shift
        // alone; adding Ctrl, or holding a mouse button, gives the plain Delete.
        const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
        return held == Qt::ShiftModifier && !mouseButtonDown ? TViewerCommand::DeletePermanently
                                                             : TViewerCommand::Delete;
    }
    case Qt::Key_0:
        return keypad ? TViewerCommand::FitToScreen : TViewerCommand::None;
    case Qt::Key_1:
        return keypad ? TViewerCommand::OriginalSize : TViewerCommand::None;
    case Qt::Key_Plus:
        return keypad ? TViewerCommand::ZoomIn : TViewerCommand::None;
    case Qt::Key_Equal:
        return TViewerCommand::ZoomIn;
    // Equal and minus act from either part of the keyboard, unlike 0, 1 and plus.
    case Qt::Key_Minus:
        return TViewerCommand::ZoomOut;
    default:
        return TViewerCommand::None;
    }
}

bool StartsRectangleZoom(int key, Qt::KeyboardModifiers modifiers) {
    return key == Qt::Key_Shift || modifiers.testFlag(Qt::ShiftModifier);
}

TViewerCommand WheelCommand(bool towardsUser, bool mouseWheelZoom) {
    if (mouseWheelZoom)
        return towardsUser ? TViewerCommand::ZoomIn : TViewerCommand::ZoomOut;
    return towardsUser ? TViewerCommand::Next : TViewerCommand::Previous;
}

TViewerCommand WithCtrlRule(TViewerCommand command, bool ctrlHeld) {
    if (!ctrlHeld)
        return command;
    // For example Next with Ctrl gives ZoomOut, and ScrollUp with Ctrl stays ScrollUp.
    if (command == TViewerCommand::Next)
        return TViewerCommand::ZoomOut;
    if (command == TViewerCommand::Previous)
        return TViewerCommand::ZoomIn;
    return command;
}
