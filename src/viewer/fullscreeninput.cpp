// The viewer window's keys, mouse wheel and context menu: the events become commands of
// input.h, which the window carries out here.

#include "core/programoptions.h"
#include "core/session.h"
#include "platform/widgets/imageview.h"
#include "viewer/fullscreen.h"
#include "viewer/overlaypanels.h"
#include "viewer/printmarkpanel.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

// Each showing brings the three menu checks and the print mark panel's visibility back to the
// session options. It raises that panel above its sibling widgets, sets the image view's auto-fit
// from the Reduce and Magnify options and gives the view the keyboard focus.
void TFullScreenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    actions_.showFilename->setChecked(session_.Options().ShowFilename);
    actions_.showFileData->setChecked(session_.Options().ShowFileData);
    actions_.showPrintMark->setChecked(session_.Options().ShowPrintMark);
    printMarkPanel_->setVisible(session_.Options().ShowPrintMark);
    printMarkPanel_->raise();
    imageView_->SetAutoFit(session_.Options().Reduce, session_.Options().Magnify);
    imageView_->setFocus();
}

void TFullScreenForm::keyPressEvent(QKeyEvent* event) {
    // Auto-fit stays until a rectangle is really zoomed into: Shift also belongs to other
    // keys (Shift+Tab turns the view back and must fit it again, Shift+Delete shows the next
    // picture), and those keep the fit mode in force.
    if (StartsRectangleZoom(event->key(), event->modifiers()) && !rectangleZoom_) {
        // The flag stops auto-repeated Shift presses from setting the interaction and cursor
        // again; only EndRectangleZoom clears it.
        rectangleZoom_ = true;
        imageView_->SetInteraction(TViewInteraction::ZoomRect);
        UpdateViewCursor();
    }
    // Whether a mouse button is down is read at this moment, so Shift+Delete while a button is
    // held gives the plain Delete.
    const TViewerCommand command = KeyCommand(event->key(), event->modifiers(),
                                              QGuiApplication::mouseButtons() != Qt::NoButton);
    if (command == TViewerCommand::None) {
        // Keys with no command are ignored, so Qt passes them on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    Run(command);
}

void TFullScreenForm::keyReleaseEvent(QKeyEvent* event) {
    // Releasing Shift itself, or any key with Shift no longer held, ends the rectangle zoom;
    // releasing, say, Delete while Shift stays down keeps it.
    const bool shiftHeld =
        event->key() != Qt::Key_Shift && event->modifiers().testFlag(Qt::ShiftModifier);
    if (!shiftHeld)
        EndRectangleZoom();
    event->accept();
}

void TFullScreenForm::EndRectangleZoom() {
    // Nothing changes when no rectangle zoom is in progress, so every key release may call this.
    if (!rectangleZoom_)
        return;
    rectangleZoom_ = false;
    imageView_->SetInteraction(TViewInteraction::Scroll);
    UpdateViewCursor();
}

void TFullScreenForm::wheelEvent(QWheelEvent* event) {
    // The wheel event is always accepted, and a turn with no vertical part, such as a sideways
    // tilt, does nothing.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // A negative y, for example -120 for one notch towards the user, gives Next, or ZoomIn when
    // MouseWheelZoom is set.
    Run(WheelCommand(delta < 0, session_.Options().MouseWheelZoom));
}

void TFullScreenForm::contextMenuEvent(QContextMenuEvent* event) {
    // exec blocks until the menu closes, and opens it at the pointer's screen position.
    contextMenu_->exec(event->globalPos());
}

void TFullScreenForm::Run(TViewerCommand command) {
    switch (command) {
    case TViewerCommand::None:
        break;
    case TViewerCommand::Next:
        ShowNext();
        break;
    case TViewerCommand::Previous:
        ShowPrevious();
        break;
    case TViewerCommand::Close:
        CloseViewer();
        break;
    case TViewerCommand::ScrollLeft:
        imageView_->ScrollBy(-ArrowScrollStep, 0);
        break;
    case TViewerCommand::ScrollRight:
        imageView_->ScrollBy(ArrowScrollStep, 0);
        break;
    case TViewerCommand::ScrollUp:
        imageView_->ScrollBy(0, -ArrowScrollStep);
        break;
    case TViewerCommand::ScrollDown:
        imageView_->ScrollBy(0, ArrowScrollStep);
        break;
    case TViewerCommand::Delete:
        DeleteCurrent(false);
        break;
    case TViewerCommand::DeletePermanently:
        DeleteCurrent(true);
        break;
    case TViewerCommand::FitToScreen:
        Zoom(TZoomCommand::FitToScreen);
        break;
    case TViewerCommand::OriginalSize:
        Zoom(TZoomCommand::OriginalSize);
        break;
    case TViewerCommand::ZoomIn:
        Zoom(TZoomCommand::ZoomIn);
        break;
    case TViewerCommand::ZoomOut:
        Zoom(TZoomCommand::ZoomOut);
        break;
    }
}
