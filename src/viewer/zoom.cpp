/*
 * Turns a zoom command into a plan without touching any widget: both fit percentages are computed
 * up front, and each command fills only the fields it needs, leaving the rest as TZoomPlan holds
 * them by default. An empty view or picture gives no plan.
 */
#include "viewer/zoom.h"

std::optional<TZoomPlan> PlanZoom(TZoomCommand command, double zoom, QSize view, QSize picture) {
    if (picture.isEmpty() || view.isEmpty())
        return std::nullopt;
    TZoomPlan plan;
    // For a 1000×500 view and a 2000×2000 picture, widthFit is 50 and heightFit 25.
    const double widthFit = double(view.width()) / picture.width() * 100.0;
    const double heightFit = double(view.height()) / picture.height() * 100.0;
    switch (command) {
    case TZoomCommand::ZoomIn:
        // The limit is tested before multiplying, so the zoom may end a little above it.
        if (zoom >= ZoomInLimit)
            return std::nullopt;
        plan.zoomX = plan.zoomY = zoom * 1.1;
        plan.aboutCentre = true;
        break;
    case TZoomCommand::ZoomOut:
        // As with zooming in, the limit is tested before multiplying, so a 0.9 step may end a
        // little below it.
        if (zoom <= ZoomOutLimit)
            return std::nullopt;
        plan.zoomX = plan.zoomY = zoom * 0.9;
        plan.aboutCentre = true;
        break;
    case TZoomCommand::FitToScreen:
        plan.autoFit = true;
        break;
    case TZoomCommand::OriginalSize:
        plan.centre = true;
        break;
    case TZoomCommand::FitToWidth:
        plan.zoomX = plan.zoomY = widthFit;
        plan.centre = true;
        break;
    case TZoomCommand::FitToHeight:
        plan.zoomX = plan.zoomY = heightFit;
        plan.centre = true;
        break;
    case TZoomCommand::Stretch:
        plan.zoomX = widthFit;
        plan.zoomY = heightFit;
        break;
    }
    return plan;
}
