#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// What dragging with the mouse does in an image view.
enum class TViewInteraction {
    Scroll,   // the picture follows the mouse
    ZoomRect, // a rectangle is drawn, and the view zooms into it (auto-fit goes off)
};

// A picture view with zoom, scrolling, fit and rotation. Zoom percentages always refer to the
// picture's own pixels, also when the picture handed over was decoded at a reduced size (as the
// picture layer does for a screen-sized view): it is then drawn scaled. A picture smaller than
// the view is centred; a larger one scrolls, and the scroll position is kept within the range
// the picture allows. The view takes no action of its own on keys or the mouse wheel; both go
// on to its parent. Main thread only.
class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);

    // A picture and the size of the picture it stands for (turned upright); an empty size
    // means the picture's own size.
    void SetPicture(const QImage& picture, QSize sourceSize = {});
    // The same picture read at a higher resolution: it replaces the one shown, turned as that
    // one has been turned, and zoom and scroll position stay.
    void SetSharperPicture(const QImage& picture);
    // The picture held has fewer pixels than the picture it stands for.
    bool IsReduced() const { return HasPicture() && picture_.width() < source_.width(); }
    // Shows a text in place of a picture, such as why a file could not be read.
    void SetMessage(const QString& text);
    // Only the background.
    void Clear();
    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }
    QSize SourceSize() const { return source_; }
    const QString& Message() const { return message_; }

    void SetBackground(const QColor& color);

    // The zoom in percent; after SetZoomXY, the horizontal one.
    double Zoom() const { return zoomX_; }
    // Sets the zoom in both directions, keeping the scroll position as far as the new range
    // allows; without repaint the picture keeps its look until the next change paints.
    void SetZoom(double percent, bool repaint = true);
    // Sets the zoom so that the picture point under viewPoint stays where it is.
    void ZoomAbout(double percent, QPointF viewPoint);
    // Separate horizontal and vertical zoom (a stretched picture).
    void SetZoomXY(double horizontal, double vertical);
    // The zoom at which the whole picture just fits the view keeping its aspect: the smaller
    // of view height / picture height and view width / picture width, times 100; 0 without a
    // picture.
    double FitZoom() const;

    // Auto-fit, applied to every picture set and on every resize: with shrink, a picture
    // larger than the view is shrunk to fit; with stretch, a smaller one is enlarged to fit;
    // when either is on and the picture needs neither, it is shown at 100 %. With both off
    // the zoom stays as set.
    void SetAutoFit(bool shrink, bool stretch);
    bool AutoShrink() const { return autoShrink_; }
    bool AutoStretch() const { return autoStretch_; }
    static double AutoFitZoom(double fit, bool shrink, bool stretch, double current);

    // Scrolls so that the middle of the picture is in the middle of the view.
    void CenterPicture();
    // The view's top-left corner in zoomed picture pixels.
    QPoint ScrollPosition() const { return scroll_; }
    void SetScrollPosition(QPoint position);
    void ScrollBy(int dx, int dy);

    // Turns the picture held, not its file: quarter turns clockwise (negative: counter-).
    void Rotate(int quarterTurns);

    void SetInteraction(TViewInteraction interaction);
    TViewInteraction Interaction() const { return interaction_; }

    // Where the picture is drawn, in view coordinates (empty without a picture).
    QRect PictureRect() const;

signals:
    // Zoom or scroll position changed.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize DisplaySize() const;
    QPoint MaxScroll() const;
    void ApplyAutoFit();
    void Changed();

    QImage picture_;
    QSize source_;
    QString message_;
    QColor background_{Qt::black};
    double zoomX_ = 100.0;
    double zoomY_ = 100.0;
    bool autoShrink_ = false;
    bool autoStretch_ = false;
    QPoint scroll_;
    int turns_ = 0; // quarter turns clockwise since the picture was set
    TViewInteraction interaction_ = TViewInteraction::Scroll;
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint dragLast_;
    QRect band_;
};
