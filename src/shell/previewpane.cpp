/*
 * Load clears the pane, takes a ticket from the stale guard and runs the decode on a one-thread
 * pool. The result is queued back to the GUI thread, where Finished keeps it only while its ticket
 * is current. Clear and the destructor renew the guard and drop waiting loads, and the destructor
 * waits for a running one so its lambda never outlives this object. paintEvent draws either the
 * error text or the picture, shrunk to fit inside a margin, over a ring shadow.
 */
#include "shell/previewpane.h"

#include "platform/decodebudget.h"
#include "platform/picturefile.h"

#include <QMouseEvent>
#include <QPainter>
#include <exception>

namespace {

// The width of the soft shadow, and how far it is cast down and to the right.
constexpr int ShadowWidth = 6;
constexpr int ShadowOffset = 3;
// The margin leaves room on every side for the shadow and its offset: 6 + 3 = 9 pixels.
constexpr int PaneMargin = ShadowWidth + ShadowOffset;

} // namespace

TPreviewView::TPreviewView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(1, 1);
    // With one worker, loads run one after another, and pool_.clear() can drop those still
    // waiting.
    pool_.setMaxThreadCount(1);
}

TPreviewView::~TPreviewView() {
    loads_.Renew();
    pool_.clear();
    pool_.waitForDone();
}

void TPreviewView::Load(const QString& path) {
    Clear();
    path_ = path;
    loading_ = true;
    const TStaleGuard::TTicket ticket = loads_.Ticket();
    // The decode aims at the room inside the margins; for example, a 400×300 pane asks for
    // 382×282.
    const QSize requested = contentsRect().size() - QSize(2 * PaneMargin, 2 * PaneMargin);
    pool_.start([this, ticket, path, requested] {
        // A load gone stale before it started does no work.
        if (ticket.IsStale())
            return;
        QImage picture;
        QString error;
        try {
            // Another picture focused, or the folder left: the decode gives way.
            const TDecodeWanted wanted([&ticket] { return !ticket.IsStale(); });
            picture = picturefile::LoadPicture(path, {requested, true});
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        // The queued call runs Finished on the GUI thread, where its ticket check drops the
        // results of loads replaced in the meantime.
        QMetaObject::invokeMethod(
            this, [this, ticket, picture, error] { Finished(ticket, picture, error); },
            Qt::QueuedConnection);
    });
}

void TPreviewView::Clear() {
    loads_.Renew();
    pool_.clear();
    picture_ = QImage();
    error_.clear();
    path_.clear();
    loading_ = false;
    update();
}

void TPreviewView::Finished(const TStaleGuard::TTicket& ticket, const QImage& picture,
                            const QString& error) {
    if (!loads_.IsCurrent(ticket))
        return;
    picture_ = picture;
    error_ = error;
    loading_ = false;
    update();
    emit Loaded();
}

void TPreviewView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.fillRect(area, palette().color(QPalette::Window));
    if (!error_.isEmpty()) {
        // A picture that cannot be read says why, instead of looking like an empty pane.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area.adjusted(PaneMargin, PaneMargin, -PaneMargin, -PaneMargin),
                         Qt::AlignCenter | Qt::TextWordWrap, error_);
        return;
    }
    if (picture_.isNull())
        return;
    const QRect room = area.adjusted(PaneMargin, PaneMargin, -PaneMargin, -PaneMargin);
    QSize drawn = picture_.size();
    // Only larger pictures are scaled; smaller ones keep their own size. The 1×1 floor keeps the
    // scale target from being empty in a tiny pane.
    if (drawn.width() > room.width() || drawn.height() > room.height())
        drawn.scale(room.size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), drawn);
    target.moveCenter(room.center());

    // The shadow fades out in rings around the picture's footprint, cast down and right.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF footprint = QRectF(target).translated(ShadowOffset, ShadowOffset);
    for (int ring = ShadowWidth; ring >= 1; --ring) {
        // Alpha grows towards the picture: ring 6 gets 60*1/6/2 = 5 and ring 1 gets 60*6/6/2 = 30.
        // Outer rings are drawn first, so the inner ones darken over them.
        const int alpha = 60 * (ShadowWidth - ring + 1) / ShadowWidth / 2;
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(footprint.adjusted(-ring, -ring, ring, ring), ring, ring);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}

void TPreviewView::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when the left button is released inside the pane.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QFrame::mouseReleaseEvent(event);
}
