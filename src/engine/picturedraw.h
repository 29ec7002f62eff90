#pragma once

#include "engine/geometry.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class TPictureCache;

// Buffers for decoded pictures, handed back when the last image on one is released (on any
// thread) and handed out again, so that a long output does not map and fault in fresh memory
// for every picture. At most maxIdleBytes wait unused; the rest is freed at once. Images
// made here may outlive the pool: their buffers are then freed. Any thread may use it.
class TBitmapPool {
public:
    explicit TBitmapPool(qint64 maxIdleBytes);
    ~TBitmapPool();
    TBitmapPool(const TBitmapPool&) = delete;
    TBitmapPool& operator=(const TBitmapPool&) = delete;

    // A new image of that size and format on a recycled buffer where one fits (the smallest
    // of those no more than a quarter larger), else on a new one; null when out of memory.
    // Its pixels are undefined.
    QImage Make(QSize size, QImage::Format format);

    qint64 IdleBytes() const;
    int IdleCount() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Decodes the picture at about the size it will be drawn: the largest reduction of 1/2,
// 1/4 or 1/8 that still covers the request (the picture layer reduces a JPEG so while
// decoding; a picture the layer returns whole is reduced the same way). When the
// picture may still be turned or cropped (squareRequest), both sides are requested at the
// larger of the two. On entry picWidth and picHeight hold the size the picture's header
// gave (0 when unknown); on return the size of the bitmap. With a cache, a picture decoded
// before for the same file, modification time and size is taken from it. Throws
// picturefile::PictureError when the file cannot be read.
bool LoadPictureSized(const QString& fileName, QImage& bitmap, int requestedWidth,
                      int requestedHeight, int& picWidth, int& picHeight, bool squareRequest,
                      TPictureCache* cache = nullptr);

// Decodes the picture for a rectangle whose size depends on the picture's shape: requestFor
// gives, for the picture's upright size, the size the bitmap must cover, and the picture is
// decoded (JPEG) or reduced (other formats) by the largest of 1/2, 1/4 or 1/8 that still
// covers it. stored: the size the header gave (0 when unknown). The cache as above.
// With a pool, a JPEG is decoded into one of its buffers.
QImage LoadPictureFor(const QString& fileName, const std::function<QSize(QSize)>& requestFor,
                      QSize stored, TPictureCache* cache = nullptr, TBitmapPool* pool = nullptr);

// Turns the bitmap clockwise by the angle, a multiple of 90 degrees.
void RotateBitmap(QImage& bitmap, int angle);

// Keeps the largest centred part of the bitmap that has the rectangle's aspect ratio.
void CropBitmapToRect(QImage& bitmap, const TRect& rect);

// The margin a soft shadow needs on each side of a picture at a resolution (pixels per
// inch): room for a blur of radius 4/96 inch and an offset of 2/96 inch.
int ShadowExtent(int resolution);

// Adds a border of the extent (converted to bitmap pixels by the scale at which the bitmap
// will be drawn into rect) around the picture, with a black soft shadow cast down and to
// the right onto the background colour, and widens rect by the extent on every side.
// Returns the extent. The blur is separable, so the work is linear in the pixels.
int AddSoftShadow(QImage& bitmap, TRect& rect, int resolution, int extent, QColor background);

// Brings a bitmap larger than the rectangle in either direction to exactly the
// rectangle's size; a smaller one is never enlarged.
void ReduceBitmapToRect(QImage& bitmap, const TRect& rect);

// A target that scales bitmaps on the page (PDF, printer) takes a bitmap as it was decoded
// when it covers the rectangle and is at most this many per cent larger in each direction:
// resampling it would cost more than the few pixels it saves, and the picture on paper
// is as sharp or sharper. At 600 dpi with a decode 7.4 % over its rectangle, resampling took
// a fifth more processor time for the whole PDF than embedding the decode (bench/README.md);
// 8 % keeps that case and lets a picture bring at most 17 % more pixels.
constexpr int EmbedSlackPercent = 8;

// The quality of the JPEG data a picture is placed into a PDF with.
constexpr int PdfJpegQuality = 80;

// The bitmap covers the rectangle and lies within EmbedSlackPercent of it.
bool CoversClosely(QSize bitmap, const TRect& rect);

// ReduceBitmapToRect for a target that scales bitmaps on the page: a bitmap that covers the
// rectangle closely stays as it is.
void ReduceBitmapForPage(QImage& bitmap, const TRect& rect);

// Draws the bitmap stretched into the rectangle.
void StretchBitmapToCanvas(QPainter& painter, const TRect& rect, const QImage& bitmap);

// Places the bitmap on a PDF page at the rectangle, with no more pixels than the
// rectangle has, or as it is when it covers the rectangle closely (CoversClosely); the PDF
// writer stores it as JPEG data.
void DrawBitmapToPdf(QPainter& painter, const QImage& bitmap, const TRect& rect);
