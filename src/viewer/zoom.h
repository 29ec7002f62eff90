#pragma once

#include <QSize>
#include <optional>

// The zoom and fit commands of the viewer.
enum class TZoomCommand {
    ZoomIn,
    ZoomOut,
    FitToScreen,
    OriginalSize,
    FitToWidth,
    FitToHeight,
    Stretch
};

// What a zoom command does to the view.
struct TZoomPlan {
    // Fit to Screen: shrink and stretch to fit, for this picture and the following ones.
    // Every other command switches that off and sets the zoom below.
    bool autoFit = false;
    double zoomX = 100.0;
    double zoomY = 100.0;
    bool aboutCentre = false; // the picture point in the middle of the view stays there
    bool centre = false;      // the picture is centred afterwards
};

// The zoom limits: Zoom In acts only below this, Zoom Out only above the other.
inline constexpr double ZoomInLimit = 400.0;
inline constexpr double ZoomOutLimit = 10.0;

// The plan for a command on a view of size view showing a picture of size picture (its own
// pixels) at zoom percent; nothing when the command does nothing: no picture (or no view), or
// a zoom already at its limit.
std::optional<TZoomPlan> PlanZoom(TZoomCommand command, double zoom, QSize view, QSize picture);
