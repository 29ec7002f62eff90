#pragma once

#include "viewer/overlays.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QWidget;
struct TViewerSettings;

// The two information overlays over the picture: the file name, and the file data (date, time
// and size). Each has its own colour and may be transparent, showing the picture behind its
// texts; a right click on it opens its menu of both. Main thread only.
class TOverlayPanels : public QObject {
    Q_OBJECT
public:
    enum class TOverlay { FileName, FileData };

    // The panels are children of view; chooseColour asks the user for a colour, starting from
    // the one given, and gives nothing when the user cancels.
    using TColourChooser = std::function<std::optional<QColor>(const QColor& initial)>;
    TOverlayPanels(QWidget* view, TColourChooser chooseColour);

    QFrame* Panel(TOverlay overlay) const;

    void ShowFileName(const QString& name);
    void ShowFileData(const TFileDataTexts& texts);
    void SetVisible(TOverlay overlay, bool visible);

    // The stored places, colours and transparency, and back.
    void Apply(const TViewerSettings& settings);
    void Store(TViewerSettings& settings) const;
    // Back to their places of a first run; colours and transparency stay.
    void RestoreDefaultPositions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void ChooseColour(TOverlay overlay);
    void SetTransparent(TOverlay overlay, bool transparent);
    std::optional<TOverlay> OverlayOf(QObject* watched) const;

    TColourChooser chooseColour_;
    QFrame* fileNamePanel_ = nullptr;
    QLabel* fileNameLabel_ = nullptr;
    QFrame* fileDataPanel_ = nullptr;
    QLabel* fileDateLabel_ = nullptr;
    QLabel* fileTimeLabel_ = nullptr;
    QLabel* fileSizeLabel_ = nullptr;
    QMenu* fileNameMenu_ = nullptr;
    QMenu* fileDataMenu_ = nullptr;
    QAction* fileNameTransparentAction_ = nullptr;
    QAction* fileDataTransparentAction_ = nullptr;
};
