#pragma once

#include "platform/outcome.h"
#include "viewer/input.h"
#include "viewer/loadsequence.h"
#include "viewer/overlaypanels.h"
#include "viewer/viewermenu.h"
#include "viewer/viewersettings.h"
#include "viewer/zoom.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QMenu;
class TImageView;
class TPictureSource;
class TPrintMarkPanel;
class TSession;
class TTranslator;
class TSlideShowPanel;

// What the viewer asks of the user, the keyboard and the file system. Without one of its own
// the viewer asks the user in message boxes and the colour dialog and deletes real files;
// tests answer in their place and never wait in a modal box.
class TViewerPrompts {
public:
    virtual ~TViewerPrompts() = default;
    // A yes-or-no question; true for yes.
    virtual bool Confirm(QWidget& parent, const QString& text) = 0;
    virtual void ReportError(QWidget& parent, const QString& text) = 0;
    // The colour chosen, starting at initial; none when cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget& parent, const QColor& initial) = 0;
    // Whether Ctrl is held at this moment (the keyboard's state, not an event's).
    virtual bool CtrlHeld() = 0;
    // The file operation of a deletion: to the trash, or for good.
    virtual TOutcome RemoveFile(const QString& path, bool permanent) = 0;
};

// The full-screen viewer: shows the pictures of the main window's list one at a time, or as a
// timed slide show, with movable file-name and file-data overlays and a mark that ticks the
// shown picture for printing. It keeps no list of its own: it holds the index of the item it
// shows and reads the list whenever it needs an item. Created once at start, after the main
// window; it reads its own settings then and writes them when it is destroyed.
class TFullScreenForm : public QDialog, private TLoadClient {
    Q_OBJECT
public:
    // The session's options say how pictures are fitted and what is shown; the viewer's menu
    // switches the overlays and the print mark there. The file data is written the way the
    // translator's language writes dates and numbers. The loader reads pictures in the
    // background; without one, worker threads read them through the picture file layer.
    // Questions and the file operation go through prompts (the user's by default).
    TFullScreenForm(TSession& session, const TTranslator& translator, TPictureSource& list,
                    std::unique_ptr<TPictureLoader> loader = nullptr,
                    std::unique_ptr<TViewerPrompts> prompts = nullptr, QWidget* parent = nullptr);
    ~TFullScreenForm() override;

    // The hand-over from the main window: shows the item at start (or the nearest picture in
    // the last direction), waits until it is on screen (a picture that takes longer than
    // FirstPictureWait goes on loading in the open viewer), starts the slide show when asked,
    // and shows the window until it closes. Returns the item it ended on, or -1 when there was
    // nothing to show (the window did not open).
    int Open(int start, bool slideShow);
    // A read this quick never shows the viewer's empty screen, and a slower one never leaves
    // the main window deaf to the user for longer.
    static constexpr std::chrono::milliseconds FirstPictureWait{200};

    // The direction of the last step, +1 or -1; it outlasts closing the window.
    int Direction() const { return direction_; }

    // Shows the item at index, or the nearest picture in Direction. False when there is
    // nothing to show; the viewer has then closed.
    bool ShowItem(int index);
    // Returns once the shown picture is on screen (or could not be read), or once the
    // deadline has passed. The user's input waits meanwhile.
    void WaitForShown(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // "Next" and "Previous": a step through the list, or a zoom while Ctrl is held.
    void ShowNext();
    void ShowPrevious();
    // "Start/Stop" of the slide show.
    void StartStopSlideShow();
    void Zoom(TZoomCommand command);
    // "Close": stops the slide show and drops every read; also for a window not shown.
    void CloseViewer();

    const TLoadSequence& Loads() const { return loads_; }
    // The file of the picture on screen (or being read for it).
    const QString& ShownPath() const { return shownPath_; }
    // The values written when the window is destroyed, as they stand now.
    TViewerSettings CurrentSettings() const;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Shows the item at currentIndex_, or the nearest picture in Direction (see ShowItem).
    bool ShowCurrent();
    void CreateView();
    void CreatePanels();
    void ConnectActions();
    void ApplySettings(const TViewerSettings& settings);

    // What the load sequence tells the window.
    void Display(const TLoadedPicture& picture) override;
    void Blank() override;
    QString NextPath() override;
    void PendingChanged() override;
    void FullSize(const TLoadedPicture& picture) override;
    void ViewChanged();
    void UpdateViewCursor();
    void UpdateOverlays();
    void Step(int direction);
    void ShowNextSlide();
    void DeleteCurrent(bool permanent);
    void Rotate(int quarterTurns);
    void Run(TViewerCommand command);
    void EndRectangleZoom();

    // "Show Filename", "Show File Data" and "Show Print Mark".
    void SwitchOverlay(TOverlayPanels::TOverlay overlay, bool on);
    void SwitchPrintMark(bool on);
    void RestoreDefaultPositions();
    void MarkForPrinting();
    void TickShown(bool ticked);
    QSize ScreenSize() const;

    TSession& session_;
    const TTranslator& translator_;
    TPictureSource& list_;
    std::unique_ptr<TPictureLoader> loader_;
    std::unique_ptr<TViewerPrompts> prompts_;
    TLoadSequence loads_;
    // The item shown or about to be shown, in the list's order.
    int currentIndex_ = 0;
    int direction_ = 1;
    QString shownPath_;
    bool rectangleZoom_ = false;

    TImageView* imageView_ = nullptr;
    TOverlayPanels* overlays_ = nullptr;
    TPrintMarkPanel* printMarkPanel_ = nullptr;
    TSlideShowPanel* slideShowPanel_ = nullptr;
    TViewerActions actions_{};
    QMenu* contextMenu_ = nullptr;
};
