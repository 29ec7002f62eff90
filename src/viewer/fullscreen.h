#pragma once

#include "platform/outcome.h"
#include "viewer/input.h"
#include "viewer/loadsequence.h"
#include "viewer/slideshow.h"
#include "viewer/viewersettings.h"
#include "viewer/zoom.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QTimer;
class QToolButton;
class TImageView;
class TPictureSource;

// The full-screen viewer: shows the pictures of the main window's list one at a time, or as a
// timed slide show, with movable file-name and file-data overlays and a mark that ticks the
// shown picture for printing. It keeps no list of its own: it holds the index of the item it
// shows and reads the list whenever it needs an item. Created once at start, after the main
// window; it reads its own settings then and writes them when it is destroyed.
class TFullScreenForm : public QDialog {
    Q_OBJECT
public:
    // The loader reads pictures in the background; without one, worker threads read them
    // through the picture file layer.
    explicit TFullScreenForm(TPictureSource& list, std::unique_ptr<TPictureLoader> loader = nullptr,
                             QWidget* parent = nullptr);
    ~TFullScreenForm() override;

    // The hand-over from the main window: shows the item at start (or the nearest picture in
    // the last direction), waits until it is on screen, starts the slide show when asked, and
    // shows the window until it closes. Returns the item it ended on, or -1 when there was
    // nothing to show (the window did not open).
    int Open(int start, bool slideShow);

    // Components.
    TImageView* ImageEnView1;
    QFrame* paFilename;
    QLabel* LA_filename;
    QFrame* paFiledata;
    QLabel* LA_Filedate;
    QLabel* LA_Filetime;
    QLabel* LA_Size;
    QFrame* paPrint;
    QToolButton* SB_Print;
    QFrame* paSlideshow;
    QToolButton* SB_Start;
    QToolButton* SB_Pause;
    QToolButton* SB_Stop;
    QSpinBox* RxSpinEdit1;
    QTimer* Timer1;
    QMenu* PopupMenu1;
    QMenu* FilenameMenu;
    QMenu* FiledataMenu;

    QAction* Forward1;
    QAction* Back1;
    QAction* StartStop1;
    QAction* Pause1;
    QAction* ShowControlPanel1;
    QAction* ZoomIn1;
    QAction* ZoomOut1;
    QAction* FittoScreen1;
    QAction* OriginalSize1;
    QAction* FittoWidth1;
    QAction* FittoHeight1;
    QAction* Stretch1;
    QAction* RotateView90Left1;
    QAction* RotateView90Right1;
    QAction* ShowFilename1;
    QAction* ShowFileData1;
    QAction* ShowPrintMark1;
    QAction* RestoreDefaultPosition1;
    QAction* Markforprinting1;
    QAction* Delete1;
    QAction* ExitFullscreenMode1;
    QAction* Color1;
    QAction* miFilenameTransparent;
    QAction* Color2;
    QAction* miFiledataTransparent;

    // The item shown or about to be shown, in the list's order.
    int CurrentIndex = 0;
    // The direction of the last step, +1 or -1; it outlasts closing the window.
    int Direction = 1;

    // Shows the item at CurrentIndex, or the nearest picture in Direction. False when there is
    // nothing to show; the viewer has then closed.
    bool ShowCurrent();
    // Returns once the shown picture is on screen (or could not be read).
    void WaitForShown();

    // Stepping, deletion and closing.
    void Forward1Click();
    void Back1Click();
    void DeleteCurrent(bool permanent);
    void ExitFullscreenMode1Click();

    // Zoom, fit and rotation.
    void Zoom(TZoomCommand command);
    void Rotate(int quarterTurns);

    // Overlays and print mark.
    void UpdateOverlays();
    void ShowFilename1Click();
    void ShowFileData1Click();
    void ShowPrintMark1Click();
    void RestoreDefaultPosition1Click();
    void Markforprinting1Click();
    void SB_PrintClick();
    void ChooseOverlayColor(QFrame* panel);
    void SetOverlayTransparent(QFrame* panel, bool transparent);

    // Slide show.
    void StartStop1Click();
    void Pause1Click();
    void ShowControlPanel1Click();
    void SB_StartClick();
    void SB_PauseClick();
    void SB_StopClick();
    void RxSpinEdit1Change();
    void Timer1Timer();
    const TSlideShow& SlideShow() const { return slideShow_; }

    // Carries out a command of the key handler or the wheel.
    void Run(TViewerCommand command);

    const TLoadSequence& Loads() const { return loads_; }
    // The file of the picture on screen (or being read for it).
    const QString& ShownPath() const { return shownPath_; }
    // The values written when the window is destroyed, as they stand now.
    TViewerSettings CurrentSettings() const;

    // Replaceable for tests, which never wait in a modal box.
    std::function<bool(const QString& text)> Confirm;
    std::function<void(const QString& text)> ReportError;
    std::function<std::optional<QColor>(const QColor& initial)> ChooseColor;
    // Whether Ctrl is held at this moment (the keyboard's state, not an event's).
    std::function<bool()> CtrlHeld;
    // The file operation of a deletion.
    std::function<TOutcome(const QString& path, bool permanent)> RemoveFile;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreatePanels();
    void ApplySettings(const TViewerSettings& settings);
    void ApplySlideShow();
    void Display(const TLoadedPicture& picture);
    void UpdateViewCursor();
    void SetFilenameVisible(bool visible);
    void SetFiledataVisible(bool visible);
    void StepTaken(int direction);
    void TickShown(bool ticked);
    void EndRectangleZoom();
    QFrame* DraggedPanel(QObject* watched) const;
    QSize ScreenSize() const;

    TPictureSource& list_;
    std::unique_ptr<TPictureLoader> loader_;
    TLoadSequence loads_;
    TSlideShow slideShow_;
    QString shownPath_;
    bool rectangleZoom_ = false;
    QFrame* dragging_ = nullptr;
    QPoint dragOffset_;
    int32_t slideshowDelay_ = 3000;
};

extern TFullScreenForm* FullScreenForm;
