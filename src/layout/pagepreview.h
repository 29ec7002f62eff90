#pragma once

#include "engine/picturecache.h"

#include <QImage>
#include <QWidget>
#include <memory>

class TLayoutModel;
class TPreviewBox;
class TPreviewPictures;

// The preview: the page on view, rendered into a cached bitmap at the size of the paint box
// that the page geometry places on this panel, and the mouse over its cells. Rendering is
// slow, so it happens only on a change (RepaintPreview); a plain repaint copies the bitmap.
// The pictures are prepared on worker threads, never on the window's: a picture not ready
// yet leaves its cell without it, and the page is rendered again once it has come.
class TPreviewPanel : public QWidget {
    Q_OBJECT
public:
    TPreviewPanel(TLayoutModel& model, QWidget* parent);
    ~TPreviewPanel() override;

    // The page geometry of the target at the panel's size; the paint box moves there and
    // renders when its size changed, else the page is rendered here.
    void ComputePageGeometry();
    // Renders the page on view and shows it.
    void RepaintPreview();
    // The next showing renders afresh.
    void Forget();

signals:
    // What the window does around the preview: each rendering begins with the page
    // navigation; the size labels follow a rendering and a move over the cells; a page that
    // could not be drawn is told in the status line; a right click on a cell opens the cell
    // menu; a left click is the window's.
    void Repainting();
    void SizeShown();
    void RenderFailed(const QString& error);
    void MenuRequested(QPoint global);
    void Clicked();

private:
    friend class TPreviewBox;

    void PaintPreview(QPainter& painter);
    void MousePress(QPoint point, Qt::MouseButton button, QPoint global);
    void MouseMove(QPoint point);

    TLayoutModel& model_;
    TPreviewBox* previewBox_ = nullptr;
    TPictureCache cache_;
    // Declared after the cache, which its workers use: they end first.
    std::unique_ptr<TPreviewPictures> pictures_;
    QImage previewBitmap_;
    bool painting_ = false;
    // The preview was painted while the window was not active (behind one of its dialogs):
    // the next mouse move over it paints it again first.
    bool refreshPending_ = false;
};
