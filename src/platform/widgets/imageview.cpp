/*
 * Holds one picture, perhaps decoded at a reduced size, and the size it stands for, and draws it
 * at a zoom measured against that source size. DisplaySize turns source size and zoom into drawn
 * pixels. MaxScroll and PictureRect derive the scroll range and the drawn rectangle from it, and
 * SetScrollPosition clamps into that range, so each change of zoom, view size or rotation
 * re-clamps or recentres. Auto-fit recomputes the zoom for each new picture, each rotation and
 * each resize. Left-button drags either scroll or draw a band that is zoomed into on release.
 */
#include "platform/widgets/imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
}

void TImageView::SetPicture(const QImage& picture, QSize sourceSize) {
    picture_ = picture;
    // A null picture gets no source size; otherwise an empty sourceSize falls back to the
    // picture's own size.
    source_ = picture.isNull() ? QSize() : (sourceSize.isEmpty() ? picture.size() : sourceSize);
    message_.clear();
    turns_ = 0;
    ApplyAutoFit();
    CenterPicture();
    update();
}

void TImageView::SetSharperPicture(const QImage& picture) {
    if (!HasPicture() || picture.isNull())
        return;
    // The sharper picture arrives upright, so it is turned by the quarter turns made so far;
    // source_ is already turned and stays.
    picture_ = turns_ ? picture.transformed(QTransform().rotate(90.0 * turns_)) : picture;
    update();
}

void TImageView::SetMessage(const QString& text) {
    picture_ = QImage();
    source_ = QSize();
    message_ = text;
    scroll_ = QPoint();
    update();
}

void TImageView::Clear() {
    SetMessage(QString());
}

void TImageView::SetBackground(const QColor& color) {
    background_ = color;
    update();
}

void TImageView::SetZoom(double percent, bool repaint) {
    zoomX_ = zoomY_ = percent;
    SetScrollPosition(scroll_);
    if (repaint)
        update();
    Changed();
}

void TImageView::ZoomAbout(double percent, QPointF viewPoint) {
    if (!HasPicture() || zoomX_ <= 0 || zoomY_ <= 0)
        return;
    const QRect before = PictureRect();
    // sx, sy is the point under viewPoint in source pixels. Example: the picture is drawn from
    // left -50 at 200 % and viewPoint x is 150, so sx = 200 / 2 = 100. At 400 % the scroll becomes
    // 100 * 4 - 150 = 250, which puts that pixel back under x 150.
    const double sx = (viewPoint.x() - before.left()) / (zoomX_ / 100.0);
    const double sy = (viewPoint.y() - before.top()) / (zoomY_ / 100.0);
    zoomX_ = zoomY_ = percent;
    SetScrollPosition(QPoint(int(std::lround(sx * percent / 100.0 - viewPoint.x())),
                             int(std::lround(sy * percent / 100.0 - viewPoint.y()))));
    update();
    Changed();
}

void TImageView::SetZoomXY(double horizontal, double vertical) {
    zoomX_ = horizontal;
    zoomY_ = vertical;
    SetScrollPosition(scroll_);
    update();
    Changed();
}

double TImageView::FitZoom() const {
    if (!HasPicture() || source_.isEmpty())
        return 0.0;
    // Example: a 1000x500 source in an 800x600 view gives min(600/500, 800/1000) = 0.8, so 80 %.
    return std::min(double(height()) / source_.height(), double(width()) / source_.width()) * 100.0;
}

double TImageView::AutoFitZoom(double fit, bool shrink, bool stretch, double current) {
    if (fit <= 0)
        return current;
    if (shrink && fit < 100.0)
        return fit;
    if (stretch && fit > 100.0)
        return fit;
    // This is reached when the mode that would apply is off or fit is exactly 100: with either
    // mode on the zoom snaps to 100 %, and with both off it stays.
    return (shrink || stretch) ? 100.0 : current;
}

void TImageView::SetAutoFit(bool shrink, bool stretch) {
    autoShrink_ = shrink;
    autoStretch_ = stretch;
    ApplyAutoFit();
    if (autoShrink_ || autoStretch_)
        CenterPicture();
    update();
}

void TImageView::ApplyAutoFit() {
    const double zoom = AutoFitZoom(FitZoom(), autoShrink_, autoStretch_, zoomX_);
    // Both axes are compared, so a stretched zoom from SetZoomXY is reset too; Changed fires only
    // on a real change.
    if (zoom != zoomX_ || zoom != zoomY_) {
        zoomX_ = zoomY_ = zoom;
        Changed();
    }
}

void TImageView::CenterPicture() {
    const QPoint range = MaxScroll();
    // Half the range puts the picture's middle at the view's middle; with a range of 0,
    // PictureRect centres the picture instead.
    SetScrollPosition(QPoint(range.x() / 2, range.y() / 2));
}

void TImageView::SetScrollPosition(QPoint position) {
    const QPoint range = MaxScroll();
    const QPoint clamped(std::clamp(position.x(), 0, range.x()),
                         std::clamp(position.y(), 0, range.y()));
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    update();
    Changed();
}

void TImageView::ScrollBy(int dx, int dy) {
    SetScrollPosition(scroll_ + QPoint(dx, dy));
}

void TImageView::Rotate(int quarterTurns) {
    if (!HasPicture())
        return;
    // Brings any count into 0..3: -1 becomes ((-1 % 4) + 4) % 4 = 3 clockwise quarter turns.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0)
        return;
    picture_ = picture_.transformed(QTransform().rotate(90.0 * turns));
    turns_ = (turns_ + turns) % 4;
    // An odd turn swaps the source width and height, so that DisplaySize and FitZoom follow the
    // turned picture.
    if (turns % 2)
        source_.transpose();
    ApplyAutoFit();
    CenterPicture();
    update();
    Changed();
}

void TImageView::SetInteraction(TViewInteraction interaction) {
    interaction_ = interaction;
    dragging_ = false;
    band_ = QRect();
    update();
}

QSize TImageView::DisplaySize() const {
    if (!HasPicture())
        return {};
    // At least 1 pixel each way, so a tiny zoom never gives an empty size that PictureRect would
    // treat as no picture.
    return QSize(std::max(1, int(std::lround(source_.width() * zoomX_ / 100.0))),
                 std::max(1, int(std::lround(source_.height() * zoomY_ / 100.0))));
}

QPoint TImageView::MaxScroll() const {
    const QSize shown = DisplaySize();
    return QPoint(std::max(0, shown.width() - width()), std::max(0, shown.height() - height()));
}

QRect TImageView::PictureRect() const {
    const QSize shown = DisplaySize();
    if (shown.isEmpty())
        return {};
    // Per axis, a picture smaller than the view is centred and scroll_ is ignored. Example: 300
    // wide in a 500 view gives left 100.
    const int left = shown.width() <= width() ? (width() - shown.width()) / 2 : -scroll_.x();
    const int top = shown.height() <= height() ? (height() - shown.height()) / 2 : -scroll_.y();
    return QRect(QPoint(left, top), shown);
}

void TImageView::Changed() {
    emit ViewChanged();
}

void TImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (HasPicture()) {
        const QRect target = PictureRect();
        // Smoothing costs little when shrinking and blurs when enlarging pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              target.width() < picture_.width() * 2);
        painter.drawImage(target, picture_);
    } else if (!message_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         message_);
    }
    if (!band_.isNull()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band_.normalized());
    }
}

void TImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fit zoom depends on the view size, so it is recomputed before the scroll position is
    // clamped to the new range.
    ApplyAutoFit();
    SetScrollPosition(scroll_);
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragStart_ = dragLast_ = event->position().toPoint();
    band_ = QRect();
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (interaction_ == TViewInteraction::Scroll) {
        // The scroll moves by the opposite of the mouse's step, so the picture follows the
        // pointer.
        ScrollBy(dragLast_.x() - at.x(), dragLast_.y() - at.y());
    } else {
        band_ = QRect(dragStart_, at);
        update();
    }
    dragLast_ = at;
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    const QRect chosen = band_.normalized();
    band_ = QRect();
    update();
    // A band under 4 pixels in either direction counts as a click and changes nothing.
    if (interaction_ != TViewInteraction::ZoomRect || chosen.width() < 4 || chosen.height() < 4 ||
        !HasPicture())
        return;
    // The chosen rectangle fills the view: the picture point at its top-left goes to the
    // view's top-left, scaled by how much smaller the rectangle is than the view.
    const double factor =
        std::min(double(width()) / chosen.width(), double(height()) / chosen.height());
    const QRect before = PictureRect();
    const double sx = (chosen.left() - before.left()) / (zoomX_ / 100.0);
    const double sy = (chosen.top() - before.top()) / (zoomY_ / 100.0);
    // The chosen zoom holds, like any zoom set by hand: a later resize must not fit it away.
    autoShrink_ = autoStretch_ = false;
    // Both axes scale by one factor, which keeps any stretch. Example: a 200x100 band in an
    // 800x600 view gives min(4, 6) = 4, so 100 % becomes 400 %.
    zoomX_ *= factor;
    zoomY_ *= factor;
    SetScrollPosition(
        QPoint(int(std::lround(sx * zoomX_ / 100.0)), int(std::lround(sy * zoomY_ / 100.0))));
    update();
    Changed();
}
