/*
 * Recycles pixel buffers for decoded images, loads pictures at a reduced size through an optional
 * cache, and turns, crops, shadows, reduces and draws bitmaps. TBitmapPool and every image it
 * makes share one Shared block through shared_ptr, so a buffer released after the pool is gone
 * still finds its mutex and is freed. LoadPictureFor looks in the cache first. On a miss it
 * decodes, into pool buffers when a pool is given, then applies ReduceOnce and stores the result.
 * The drawing helpers take and return QImage by reference, and AddSoftShadow also widens the
 * rectangle.
 */
#include "engine/picturedraw.h"

#include "engine/picturecache.h"
#include "engine/rounding.h"
#include "platform/picturefile.h"

#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// State held jointly by the pool and every outstanding lease; mutex guards each field below.
struct TBitmapPool::Shared {
    struct Block {
        void* data = nullptr;
        size_t bytes = 0;
    };
    QMutex mutex;
    // Malloc'd blocks waiting for reuse, with their true sizes; idleBytes is their sum.
    std::vector<Block> idle;
    qint64 idleBytes = 0;
    qint64 maxIdleBytes = 0;
    bool open = true; // false once the pool is gone: buffers coming back are freed
};

namespace {

// One buffer out of the pool, on its way back when its last image goes.
struct TLease {
    // Holding the shared state here lets GiveBack run safely after ~TBitmapPool.
    std::shared_ptr<TBitmapPool::Shared> pool;
    void* data;
    size_t bytes;
};

// Cleanup function that QImage calls with the TLease made in Make; the unique_ptr deletes the
// lease on every path. A block is kept only while the pool is open and the cap allows it: with a
// 10 MB cap and 8 MB idle, a returning 3 MB block would make 11 MB, so it is freed.
void GiveBack(void* info) {
    std::unique_ptr<TLease> lease(static_cast<TLease*>(info));
    TBitmapPool::Shared& pool = *lease->pool;
    {
        QMutexLocker lock(&pool.mutex);
        if (pool.open && pool.idleBytes + qint64(lease->bytes) <= pool.maxIdleBytes) {
            pool.idle.push_back({lease->data, lease->bytes});
            pool.idleBytes += qint64(lease->bytes);
            return;
        }
    }
    std::free(lease->data);
}

} // namespace

TBitmapPool::TBitmapPool(qint64 maxIdleBytes) : shared_(std::make_shared<Shared>()) {
    shared_->maxIdleBytes = maxIdleBytes;
}

// Setting open under the lock makes any later GiveBack free its block instead of queuing it;
// Shared itself lives on while leases hold it.
TBitmapPool::~TBitmapPool() {
    QMutexLocker lock(&shared_->mutex);
    shared_->open = false;
    for (const Shared::Block& block : shared_->idle)
        std::free(block.data);
    shared_->idle.clear();
    shared_->idleBytes = 0;
}

QImage TBitmapPool::Make(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0 || format == QImage::Format_Invalid)
        return {};
    // QImage needs each external scanline 32-bit aligned, so the row is rounded up to whole 4-byte
    // words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const qsizetype lineBytes = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const size_t needed = size_t(lineBytes) * size_t(size.height());
    void* data = nullptr;
    size_t bytes = needed;
    {
        QMutexLocker lock(&shared_->mutex);
        auto best = shared_->idle.end();
        // Best fit among blocks from needed to a quarter more: for needed = 1000 bytes, blocks of
        // 1000 to 1250 qualify and the smallest wins.
        for (auto it = shared_->idle.begin(); it != shared_->idle.end(); ++it)
            if (it->bytes >= needed && it->bytes <= needed + needed / 4 &&
                (best == shared_->idle.end() || it->bytes < best->bytes))
                best = it;
        if (best != shared_->idle.end()) {
            data = best->data;
            // The block's real size travels with the lease, so it returns to the idle list at full
            // size.
            bytes = best->bytes;
            shared_->idleBytes -= qint64(bytes);
            shared_->idle.erase(best);
        }
    }
    if (!data)
        data = std::malloc(needed);
    if (!data)
        return {};
    // The image wraps the buffer without copying; GiveBack receives the lease when the last image
    // sharing it is released.
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), lineBytes, format,
                  GiveBack, new TLease{shared_, data, bytes});
}

qint64 TBitmapPool::IdleBytes() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->idleBytes;
}

int TBitmapPool::IdleCount() const {
    QMutexLocker lock(&shared_->mutex);
    return int(shared_->idle.size());
}

namespace {

// The reduction rule is applied once, to the picture's own size. A picture that the layer
// reduced while decoding (JPEG, JPEG 2000) has fewer pixels than its header says and stays as
// it came; one that came back whole is brought to the size a reduced JPEG decode would have
// (the largest of 1/2, 1/4, 1/8 that still covers the request), so that no step after
// loading, nor the cache, holds more pixels than that.
QImage ReduceOnce(const QImage& image, const QString& fileName, QSize requested) {
    const picturefile::PictureInfo header = picturefile::ProbePicture(fileName);
    // Fewer pixels than the header gives means the decoder already reduced the picture.
    if (int64_t(image.width()) * image.height() < int64_t(header.width) * header.height)
        return image;
    const int denominator = picturefile::ReductionDenominator(image.size(), requested);
    if (denominator == 1)
        return image;
    // Integer division drops the remainder: a 1001-pixel side at 1/2 becomes 500.
    return image.scaled(image.width() / denominator, image.height() / denominator,
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage LoadPictureFor(const QString& fileName, const std::function<QSize(QSize)>& requestFor,
                      QSize stored, TPictureCache* cache, TBitmapPool* pool) {
    // The modification time is needed only as part of the cache key, so it is read only with a
    // cache.
    qint64 modified = 0;
    if (cache) {
        modified = QFileInfo(fileName).lastModified().toMSecsSinceEpoch();
        QImage held = cache->find(fileName, modified, requestFor);
        if (!held.isNull())
            return held;
    }
    picturefile::LoadRequest request;
    // Formats whose reduction is chosen before the orientation is known (JPEG 2000 levels)
    // go by the stored size; they carry no orientation.
    if (stored.width() > 0 && stored.height() > 0)
        request.requested = requestFor(stored);
    request.requestFor = requestFor;
    if (pool)
        request.allocate = [pool](QSize size, QImage::Format format) {
            return pool->Make(size, format);
        };
    QImage image = picturefile::LoadPicture(fileName, request);
    // The request is recomputed from the decoded size, the same way find evaluates requestFor on
    // each held picture's size.
    const QSize requested = requestFor(image.size());
    image = ReduceOnce(image, fileName, requested);
    if (cache)
        cache->insert(fileName, modified, requested, image, stored);
    return image;
}

bool LoadPictureSized(const QString& fileName, QImage& bitmap, int requestedWidth,
                      int requestedHeight, int& picWidth, int& picHeight, bool squareRequest,
                      TPictureCache* cache) {
    QSize requested(requestedWidth, requestedHeight);
    if (squareRequest) {
        const int side = std::max(requestedWidth, requestedHeight);
        requested = QSize(side, side);
    }
    bitmap = LoadPictureFor(
        fileName, [requested](QSize) { return requested; }, QSize(picWidth, picHeight), cache);
    picWidth = bitmap.width();
    picHeight = bitmap.height();
    // Returns true on every path that returns.
    return true;
}

void RotateBitmap(QImage& bitmap, int angle) {
    // Normalises to 0–3 quarter turns: -90 gives (-1 % 4 + 4) % 4 = 3, and 450 gives 1.
    const int quarters = ((angle / 90) % 4 + 4) % 4;
    if (bitmap.isNull() || quarters == 0)
        return;
    bitmap = bitmap.transformed(QTransform().rotate(90.0 * quarters));
}

void CropBitmapToRect(QImage& bitmap, const TRect& rect) {
    const int rw = rect.width(), rh = rect.height();
    const int bw = bitmap.width(), bh = bitmap.height();
    if (bitmap.isNull() || rw <= 0 || rh <= 0 || bw <= 0 || bh <= 0)
        return;
    const double r1 = static_cast<double>(bw) / bh;
    const double r2 = static_cast<double>(rw) / rh;
    // When the bitmap is wider than the rectangle's ratio, sides are cut; otherwise top and
    // bottom. Bitmap 400×300 into 100×100: w = 300, x0 = 50, keeping columns 50–349.
    if (r1 > r2) {
        const int w = std::clamp(RoundHalfEven(bh * r2), 1, bw);
        const int x0 = std::clamp(RoundHalfEven((bw - w) / 2.0), 0, bw - w);
        bitmap = bitmap.copy(x0, 0, w, bh);
    } else {
        const int h = std::clamp(RoundHalfEven(bw / r2), 1, bh);
        const int y0 = std::clamp(RoundHalfEven((bh - h) / 2.0), 0, bh - h);
        bitmap = bitmap.copy(0, y0, bw, h);
    }
}

int ShadowExtent(int resolution) {
    const double a = 4.0 * resolution / 96.0;
    const int64_t t = static_cast<int64_t>(5.0 * a);
    const int64_t o = RoundHalfEven(2.0 * resolution / 96.0);
    // At 96 dpi: a = 4, t = 20, o = 2, extent (20 + 4) / 2 = 12; at 300 dpi: t = 62, o = 6, extent
    // 37.
    return std::max(0, static_cast<int>((t + 2 * o) / 2));
}

namespace {

// Coverage of a shadow edge along one axis: 1 over [begin, end), 0 elsewhere, blurred with
// a Gaussian whose standard deviation is half the radius, so that it has faded out at 2.5
// radii. A rectangle blurred by a separable kernel is the product of two such profiles.
std::vector<float> ShadowProfile(int length, int begin, int end, double radius) {
    std::vector<float> profile(static_cast<size_t>(std::max(0, length)), 0.0f);
    const double sigma = radius / 2.0;
    // A blur this narrow is drawn as a hard edge.
    if (sigma < 0.1) {
        for (int i = std::max(0, begin); i < std::min(length, end); ++i)
            profile[static_cast<size_t>(i)] = 1.0f;
        return profile;
    }
    // The blurred value at i is the kernel's weight over the part of [begin, end) that it
    // reaches; running sums of the kernel give it in constant time.
    const int reach = static_cast<int>(std::ceil(3.0 * sigma));
    // running[j] sums the kernel weights for offsets -reach up to j - reach - 1, with running[0] =
    // 0, so any span of offsets costs one subtraction.
    std::vector<double> running(static_cast<size_t>(2 * reach + 2), 0.0);
    for (int k = -reach; k <= reach; ++k)
        running[static_cast<size_t>(k + reach + 1)] =
            running[static_cast<size_t>(k + reach)] + std::exp(-(k * k) / (2.0 * sigma * sigma));
    const double total = running.back();
    for (int i = 0; i < length; ++i) {
        // from and to bound the kernel offsets k for which i + k lies in [begin, end), clipped to
        // the kernel's reach.
        const int from = std::max(-reach, begin - i);
        const int to = std::min(reach, end - 1 - i);
        if (from <= to)
            profile[static_cast<size_t>(i)] =
                static_cast<float>((running[static_cast<size_t>(to + reach + 1)] -
                                    running[static_cast<size_t>(from + reach)]) /
                                   total);
    }
    return profile;
}

} // namespace

int AddSoftShadow(QImage& bitmap, TRect& rect, int resolution, int extent, QColor background) {
    const int bw = bitmap.width(), bh = bitmap.height();
    if (!bitmap.isNull() && bw > 0 && bh > 0 && rect.width() > 0) {
        // x is the drawn scale in rect pixels per bitmap pixel, so page-pixel distances are
        // divided by it. A bitmap 400 wide drawn 200 wide at 96 dpi gives x = 0.5, radius 8,
        // offset 4, and margin 24 for extent 12.
        const double x = static_cast<double>(rect.width()) / bw;
        const double radius = (4.0 * resolution / 96.0) / x;
        const int offset = RoundHalfEven((2.0 * resolution / 96.0) / x);
        const int margin = static_cast<int>(extent / x);
        const int w = bw + 2 * margin, h = bh + 2 * margin;
        const std::vector<float> px =
            ShadowProfile(w, margin + offset, margin + offset + bw, radius);
        const std::vector<float> py =
            ShadowProfile(h, margin + offset, margin + offset + bh, radius);

        QImage result(w, h, QImage::Format_RGB32);
        const int br = background.red(), bg = background.green(), bb = background.blue();
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            const float fy = py[static_cast<size_t>(y)];
            for (int xi = 0; xi < w; ++xi) {
                // Shadow coverage darkens the background toward black: full coverage gives black,
                // none leaves the colour.
                const float keep = 1.0f - fy * px[static_cast<size_t>(xi)];
                line[xi] =
                    qRgb(static_cast<int>(br * keep + 0.5f), static_cast<int>(bg * keep + 0.5f),
                         static_cast<int>(bb * keep + 0.5f));
            }
        }
        QPainter painter(&result);
        // Source mode copies the picture's pixels over the shadow without blending.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(margin, margin, bitmap);
        painter.end();
        bitmap = result;
    }
    // The rectangle widens even when the bitmap is null or empty, so callers lay out the same
    // border.
    rect = rect.inflated(extent);
    return extent;
}

void ReduceBitmapToRect(QImage& bitmap, const TRect& rect) {
    const int w = rect.width(), h = rect.height();
    if (bitmap.isNull() || w <= 0 || h <= 0)
        return;
    if (w < bitmap.width() || h < bitmap.height())
        bitmap = bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool CoversClosely(QSize bitmap, const TRect& rect) {
    const int64_t w = rect.width(), h = rect.height();
    // 64-bit products avoid overflow. For a 1000×1000 rectangle, sides from 1000 to 1080 pass, and
    // 1081 does not.
    return w > 0 && h > 0 && bitmap.width() >= w && bitmap.height() >= h &&
           bitmap.width() * int64_t(100) <= w * (100 + EmbedSlackPercent) &&
           bitmap.height() * int64_t(100) <= h * (100 + EmbedSlackPercent);
}

void ReduceBitmapForPage(QImage& bitmap, const TRect& rect) {
    if (!CoversClosely(bitmap.size(), rect))
        ReduceBitmapToRect(bitmap, rect);
}

void StretchBitmapToCanvas(QPainter& painter, const TRect& rect, const QImage& bitmap) {
    if (bitmap.isNull() || !rect.hasArea())
        return;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Smooth scaling is forced for this draw, and the caller's hint is restored after it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.toQRect(), bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void DrawBitmapToPdf(QPainter& painter, const QImage& bitmap, const TRect& rect) {
    // Reducing a local copy leaves the caller's bitmap as it was.
    QImage placed = bitmap;
    ReduceBitmapForPage(placed, rect);
    StretchBitmapToCanvas(painter, rect, placed);
}
