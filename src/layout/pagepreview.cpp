/*
 * Shows the page on view as a cached bitmap and passes the mouse over it to the layout model.
 * TPreviewPanel renders through the model into previewBitmap_. During rendering, TPreviewPictures
 * hands out pictures prepared on its thread pool and asks the panel to render again when results
 * come in. TPreviewBox sits at the computed paint box, paints that bitmap and forwards mouse
 * events. Each rendering is bracketed by BeginRendering and EndRendering, so entries that the pass
 * did not ask for are dropped and their work is told to stop.
 */
#include "layout/pagepreview.h"

#include "layout/layoutmodel.h"
#include "layout/named.h"
#include "platform/decodebudget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The pictures of the page on view, prepared on worker threads: a picture of hundreds of
// megapixels takes seconds to decode, and the window thread would be frozen for as long.
// A picture asked for before it is ready is drawn as its place alone; when it comes, the
// owner is told (once for a burst) and renders again. Pictures that the last rendering did
// not ask for are forgotten, and their preparation stops where it can.
class TPreviewPictures : public TPictureSupply {
public:
    TPreviewPictures(QObject* owner, TPictureCache* cache, std::function<void()> arrived)
        : owner_(owner), cache_(cache), arrived_(std::move(arrived)) {}
    // Every Wanted flag is cleared first so running preparations can stop early. Then queued tasks
    // are dropped, and the destructor waits for the running ones, which use this and the cache.
    ~TPreviewPictures() override {
        for (Entry& entry : entries_)
            *entry.Wanted = false;
        pool_.clear();
        pool_.waitForDone();
    }
    TPreviewPictures(const TPreviewPictures&) = delete;
    TPreviewPictures& operator=(const TPreviewPictures&) = delete;

    void BeginRendering() {
        for (Entry& entry : entries_)
            entry.Asked = false;
    }
    void EndRendering() {
        // An entry that this rendering did not ask for is removed and its flag cleared. Its worker
        // can then stop, and its result, if it still comes, finds no entry.
        std::erase_if(entries_, [](const Entry& entry) {
            if (!entry.Asked)
                *entry.Wanted = false;
            return !entry.Asked;
        });
    }

    std::optional<TPreparedPicture> Take(const TPictureJob& job) override {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&job](const Entry& entry) { return entry.Job == job; });
        // A job seen for the first time gets a wanted entry and is launched at once. A later Take
        // of the same job reuses that entry and does not launch again.
        if (it == entries_.end()) {
            entries_.push_back({job, std::make_shared<std::atomic<bool>>(true), std::nullopt});
            it = entries_.end() - 1;
            launch(*it);
        }
        it->Asked = true;
        if (it->Ready)
            return *it->Ready;
        return PendingPicture(job);
    }

private:
    struct Entry {
        TPictureJob Job;
        // The worker reads this flag from its own thread, so it is atomic. It is held by a
        // shared_ptr so it outlives a removed entry.
        std::shared_ptr<std::atomic<bool>> Wanted;
        std::optional<TPreparedPicture> Ready;
        bool Asked = true;
    };

    void launch(const Entry& entry) {
        pool_.start([this, job = entry.Job, wanted = entry.Wanted, cache = cache_] {
            if (!*wanted)
                return;
            TPreparedPicture prepared;
            {
                const TDecodeWanted stillWanted([&wanted] { return wanted->load(); });
                prepared = PreparePicture(job, cache);
            }
            // The result is posted to the owner's thread, so the worker never changes entries_.
            QMetaObject::invokeMethod(
                owner_,
                [this, job, wanted, prepared = std::move(prepared)]() mutable {
                    arrived(job, wanted, std::move(prepared));
                },
                Qt::QueuedConnection);
        });
    }

    void arrived(const TPictureJob& job, const std::shared_ptr<std::atomic<bool>>& wanted,
                 TPreparedPicture prepared) {
        // Matching on the flag as well as the job ignores a result whose entry was dropped and
        // then re-created for the same job, because the new entry carries a different flag.
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.Wanted == wanted && entry.Job == job;
        });
        if (it == entries_.end())
            return;
        it->Ready = std::move(prepared);
        // A burst of results queues a single re-render: the flag is cleared only when that queued
        // call runs.
        if (renderQueued_)
            return;
        renderQueued_ = true;
        QMetaObject::invokeMethod(
            owner_,
            [this] {
                renderQueued_ = false;
                arrived_();
            },
            Qt::QueuedConnection);
    }

    QObject* owner_;
    TPictureCache* cache_;
    std::function<void()> arrived_;
    std::vector<Entry> entries_;
    bool renderQueued_ = false;
    QThreadPool pool_;
};

namespace {

// The preview is being rendered: the hourglass is up and mouse moves are ignored, until the
// rendering ends, however it ends.
class PaintingScope {
public:
    // The destructor undoes the flag and the cursor, so they are restored even when rendering
    // throws.
    explicit PaintingScope(bool& painting) : painting_(painting) {
        painting_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~PaintingScope() {
        QApplication::restoreOverrideCursor();
        painting_ = false;
    }
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;

private:
    bool& painting_;
};

} // namespace

// The page on view: paints the cached preview and passes the mouse on to the panel.
class TPreviewBox : public QWidget {
public:
    explicit TPreviewBox(TPreviewPanel* panel) : QWidget(panel), panel_(panel) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        panel_->PaintPreview(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button();
        panel_->MousePress(event->position().toPoint(), event->button(),
                           event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click counts only when the left button was pressed here and released inside the box.
        if (pressed_ == Qt::LeftButton && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            emit panel_->Clicked();
        pressed_ = Qt::NoButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        panel_->MouseMove(event->position().toPoint());
    }

private:
    TPreviewPanel* panel_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

TPreviewPanel::TPreviewPanel(TLayoutModel& model, QWidget* parent)
    : QWidget(parent), model_(model), cache_(PreviewCacheBytes),
      pictures_(std::make_unique<TPreviewPictures>(this, &cache_, [this] { RepaintPreview(); })) {
    setObjectName(QStringLiteral("previewPanel"));
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(100, 100);
    previewBox_ = Named(new TPreviewBox(this), "previewBox");
}

TPreviewPanel::~TPreviewPanel() = default;

void TPreviewPanel::Forget() {
    previewBitmap_ = QImage();
}

void TPreviewPanel::ComputePageGeometry() {
    if (!window()->isVisible())
        return;
    model_.ComputeGeometry(size());
    const TPreviewPlacement& place = model_.Geometry().Preview;
    if (!place.Valid) {
        previewBox_->hide();
        return;
    }
    previewBox_->show();
    // When the box keeps its rectangle, nothing else would render the page, so it is rendered
    // here. A new rectangle is left to the box's next paint, which renders because the bitmap size
    // no longer matches.
    if (previewBox_->geometry() == place.PaintBox)
        RepaintPreview();
    else
        previewBox_->setGeometry(place.PaintBox);
}

void TPreviewPanel::RepaintPreview() {
    emit Repainting();
    if (!window()->isVisible() || !model_.Geometry().Preview.Valid)
        return;
    {
        const PaintingScope painting(painting_);
        pictures_->BeginRendering();
        try {
            previewBitmap_ = model_.RenderPreview(previewBox_->size(), &cache_, pictures_.get());
            pictures_->EndRendering();
        } catch (const std::exception& e) {
            previewBitmap_ = QImage(previewBox_->size(), QImage::Format_RGB32);
            previewBitmap_.fill(Qt::white);
            emit RenderFailed(QString::fromStdString(e.what()));
        }
    }
    emit SizeShown();
    previewBox_->update();
}

void TPreviewPanel::PaintPreview(QPainter& painter) {
    if (!isActiveWindow())
        refreshPending_ = true;
    const QSize box = previewBox_->size();
    // A bitmap of another size is stale and is rendered again within this same paint.
    if (previewBitmap_.size() != box) {
        // While the new page is made, the old one stretched, when it has the same
        // orientation (a square one has none).
        if (!previewBitmap_.isNull()) {
            const double rb = double(box.width()) / box.height();
            const double rp = double(previewBitmap_.width()) / previewBitmap_.height();
            // A 400x300 box and an old 600x450 bitmap are both wider than tall, so the old bitmap
            // is stretched into the box. A portrait bitmap in that box is not drawn.
            if ((rb < 1 && rp < 1) || (rb > 1 && rp > 1))
                painter.drawImage(previewBox_->rect(), previewBitmap_);
        }
        RepaintPreview();
    }
    painter.drawImage(0, 0, previewBitmap_);
    if (const THitRecord* hit = model_.State().Selected()) {
        // The focus frame is drawn over the cached page, never into it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(hit->CellRect.toQRect().adjusted(0, 0, -1, -1));
    }
}

void TPreviewPanel::MousePress(QPoint point, Qt::MouseButton button, QPoint global) {
    if (model_.Pictures().isEmpty())
        return;
    setFocus();
    const int before = model_.State().SelectedHit;
    if (!model_.MouseDown(point))
        return;
    // The box is repainted only when the press changed the selection. The menu opens only when
    // MouseDown accepted the press.
    if (model_.State().SelectedHit != before)
        previewBox_->update();
    if (button == Qt::RightButton)
        emit MenuRequested(global);
}

void TPreviewPanel::MouseMove(QPoint point) {
    if (painting_ || !isActiveWindow())
        return;
    // The first move after the window is active again repaints, synchronously, a preview last
    // painted while a dialog was in front.
    if (!model_.Pictures().isEmpty() && refreshPending_) {
        previewBox_->repaint();
        refreshPending_ = false;
    }
    if (model_.MouseMove(point))
        previewBox_->update();
    emit SizeShown();
}
