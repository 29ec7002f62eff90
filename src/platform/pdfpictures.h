#pragma once

#include "platform/picturefile.h"

#include <QByteArray>
#include <QIODevice>
#include <QRectF>
#include <map>
#include <vector>

class QPainter;

// Pictures placed into a PDF as finished JPEG data, so that the thread that draws the pages
// only copies what worker threads encoded. Qt's PDF writer (QPdfWriter) writes into this
// device, which passes everything on to the target. Where a picture goes, the writer draws a
// one-pixel stand-in; the device takes the stand-in's image object out of the stream and
// writes the picture's own object in its place, under the same object number. When the
// writer ends, the device corrects the file's index (the cross-reference table and the
// pointer to it) for the objects that grew. Qt encodes nothing but the stand-ins.
//
// The stand-in's object is read strictly as Qt's writer lays it out; anything else is
// refused (Place returns false, and the file is not to be kept), never guessed at.
class TPdfPictureDevice : public QIODevice {
public:
    // target: open for writing, not owned; it sees every byte in order, once.
    explicit TPdfPictureDevice(QIODevice* target);
    ~TPdfPictureDevice() override;
    TPdfPictureDevice(const TPdfPictureDevice&) = delete;
    TPdfPictureDevice& operator=(const TPdfPictureDevice&) = delete;

    bool isSequential() const override { return true; }

    // Draws the picture stretched into rect with a painter on a QPdfWriter that writes into
    // this device. False when the writer did not write the stand-in's object as expected.
    bool Place(QPainter& painter, const QRectF& rect, const picturefile::JpegData& jpeg);

    // The painter's end writes the index: call BeginEnd before it and FinishEnd after. False
    // when the index was not where the writer's pointer said, or an offset in it pointed into
    // a replaced object: the file is then not to be kept.
    void BeginEnd();
    bool FinishEnd();

    // Pictures placed so far.
    int Placed() const { return placed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    enum class TMode { Pass, Capture, Tail };
    void passOn(const QByteArray& bytes);
    // Where an offset the writer counted lies in the file written; -1 for one inside a
    // replaced object that is not the start of one of its objects.
    qint64 mapOffset(qint64 written) const;

    QIODevice* target_;
    TMode mode_ = TMode::Pass;
    qint64 counted_ = 0; // bytes the writer has written (its own offsets)
    qint64 passed_ = 0;  // bytes the target has received
    QByteArray held_;    // a stand-in's object, or the tail, while it is read
    qint64 heldFrom_ = 0;
    // Each replaced stretch of the writer's stream, [from, to), and the shift after it.
    struct TReplaced {
        qint64 From = 0;
        qint64 To = 0;
        qint64 ShiftAfter = 0;
    };
    std::vector<TReplaced> replaced_;
    // The objects inside replaced stretches: the writer's offset and the file's.
    std::map<qint64, qint64> moved_;
    int placed_ = 0;
};
