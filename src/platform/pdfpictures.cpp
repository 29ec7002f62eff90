#include "platform/pdfpictures.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// A decimal number of at most 18 digits at pos, pos moved past it; none when there is none.
std::optional<qint64> ReadNumber(const QByteArray& bytes, qsizetype& pos) {
    qint64 value = 0;
    const qsizetype start = pos;
    while (pos < bytes.size() && pos - start < 18 && bytes[pos] >= '0' && bytes[pos] <= '9')
        value = value * 10 + (bytes[pos++] - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

// Whether the text stands at pos; pos moved past it when it does.
bool Expect(const QByteArray& bytes, qsizetype& pos, const char* text) {
    const QByteArray wanted(text);
    if (bytes.mid(pos, wanted.size()) != wanted)
        return false;
    pos += wanted.size();
    return true;
}

// The stand-in's image object and the object holding its length, as Qt's writer writes
// them:
//   N 0 obj\n<<\n/Type /XObject\n ... /Length L 0 R\n ... >>\nstream\n DATA \nendstream\nendobj\n
//   L 0 obj\nLENGTH\nendobj\n
struct TStandIn {
    qint64 Object = 0;
    qint64 LengthObject = 0;
    bool Interpolate = false;
};

std::optional<TStandIn> ReadStandIn(const QByteArray& bytes) {
    TStandIn standIn;
    qsizetype pos = 0;
    const std::optional<qint64> object = ReadNumber(bytes, pos);
    if (!object || !Expect(bytes, pos, " 0 obj\n<<\n"))
        return std::nullopt;
    standIn.Object = *object;
    const qsizetype dictEnd = bytes.indexOf(">>\nstream\n", pos);
    if (dictEnd < 0)
        return std::nullopt;
    // Every entry of the dictionary must be one that the replacement writes anew: a mask or
    // anything unknown would change what the picture means.
    const QList<QByteArray> entries = bytes.mid(pos, dictEnd - pos).split('\n');
    bool image = false, length = false;
    for (const QByteArray& entry : entries) {
        if (entry.isEmpty())
            continue;
        if (entry == "/Type /XObject" || entry.startsWith("/Width ") ||
            entry.startsWith("/Height ") || entry == "/BitsPerComponent 8" ||
            entry.startsWith("/ColorSpace /Device") || entry.startsWith("/Filter /"))
            continue;
        if (entry == "/Subtype /Image") {
            image = true;
        } else if (entry == "/Interpolate true") {
            standIn.Interpolate = true;
        } else if (entry.startsWith("/Length ") && entry.endsWith(" 0 R")) {
            qsizetype at = 8;
            const std::optional<qint64> ref = ReadNumber(entry, at);
            if (!ref || at != entry.size() - 4)
                return std::nullopt;
            standIn.LengthObject = *ref;
            length = true;
        } else {
            return std::nullopt;
        }
    }
    if (!image || !length)
        return std::nullopt;
    pos = dictEnd + 10;
    // The length object closes the capture: "L 0 obj\nLENGTH\nendobj\n".
    const QByteArray lengthHead = QByteArray::number(standIn.LengthObject) + " 0 obj\n";
    const qsizetype lengthAt = bytes.lastIndexOf("\nendobj\n" + lengthHead);
    if (lengthAt < pos)
        return std::nullopt;
    qsizetype at = lengthAt + 8 + lengthHead.size();
    const std::optional<qint64> dataLength = ReadNumber(bytes, at);
    if (!dataLength || !Expect(bytes, at, "\nendobj\n") || at != bytes.size())
        return std::nullopt;
    qsizetype dataEnd = pos + *dataLength;
    if (!Expect(bytes, dataEnd, "\nendstream\nendobj\n") || dataEnd != lengthAt + 8)
        return std::nullopt;
    return standIn;
}

} // namespace

TPdfPictureDevice::TPdfPictureDevice(QIODevice* target) : target_(target) {}

TPdfPictureDevice::~TPdfPictureDevice() = default;

qint64 TPdfPictureDevice::readData(char*, qint64) {
    return -1;
}

void TPdfPictureDevice::passOn(const QByteArray& bytes) {
    // A write the target refuses is the target's to report (the file writer keeps its
    // first failure); the offsets stay those of the bytes handed on.
    target_->write(bytes);
    passed_ += bytes.size();
}

qint64 TPdfPictureDevice::writeData(const char* data, qint64 size) {
    if (size <= 0)
        return 0;
    if (mode_ == TMode::Pass) {
        passOn(QByteArray::fromRawData(data, qsizetype(size)));
    } else {
        held_.append(data, qsizetype(size));
    }
    counted_ += size;
    return size;
}

bool TPdfPictureDevice::Place(QPainter& painter, const QRectF& rect,
                              const picturefile::JpegData& jpeg) {
    if (jpeg.isNull() || mode_ != TMode::Pass)
        return false;
    // A new image each time: the writer keeps an image it has seen once and would not write
    // a second object for it.
    QImage standIn(1, 1, QImage::Format_RGB32);
    standIn.fill(Qt::white);
    mode_ = TMode::Capture;
    held_.clear();
    heldFrom_ = counted_;
    painter.drawImage(rect, standIn, QRectF(0, 0, 1, 1));
    mode_ = TMode::Pass;
    const QByteArray captured = std::exchange(held_, QByteArray());
    const std::optional<TStandIn> standInObject = ReadStandIn(captured);
    if (!standInObject) {
        passOn(captured); // the file stays as the writer made it, without the picture
        return false;
    }
    const qint64 objectAt = passed_;
    QByteArray head = QByteArray::number(standInObject->Object) + " 0 obj\n<<\n/Type /XObject\n" +
                      "/Subtype /Image\n/Width " + QByteArray::number(jpeg.width) + "\n/Height " +
                      QByteArray::number(jpeg.height) + "\n/BitsPerComponent 8\n/ColorSpace " +
                      (jpeg.components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n/Length " +
                      QByteArray::number(standInObject->LengthObject) + " 0 R\n" +
                      (standInObject->Interpolate ? "/Interpolate true\n" : "") +
                      "/Filter /DCTDecode\n>>\nstream\n";
    passOn(head);
    passOn(jpeg.bytes);
    passOn("\nendstream\nendobj\n");
    const qint64 lengthAt = passed_;
    passOn(QByteArray::number(standInObject->LengthObject) + " 0 obj\n" +
           QByteArray::number(jpeg.bytes.size()) + "\nendobj\n");
    const QByteArray lengthHead = QByteArray::number(standInObject->LengthObject) + " 0 obj\n";
    moved_[heldFrom_] = objectAt;
    moved_[heldFrom_ + captured.lastIndexOf(lengthHead)] = lengthAt;
    replaced_.push_back({heldFrom_, counted_, passed_ - counted_});
    ++placed_;
    return true;
}

qint64 TPdfPictureDevice::mapOffset(qint64 written) const {
    const auto exact = moved_.find(written);
    if (exact != moved_.end())
        return exact->second;
    // The last stretch that starts at or before the offset.
    const auto after = std::upper_bound(
        replaced_.begin(), replaced_.end(), written,
        [](qint64 offset, const TReplaced& stretch) { return offset < stretch.From; });
    if (after == replaced_.begin())
        return written;
    const TReplaced& stretch = *(after - 1);
    if (written < stretch.To)
        return -1;
    return written + stretch.ShiftAfter;
}

void TPdfPictureDevice::BeginEnd() {
    mode_ = TMode::Tail;
    held_.clear();
    heldFrom_ = counted_;
}

bool TPdfPictureDevice::FinishEnd() {
    mode_ = TMode::Pass;
    QByteArray tail = std::exchange(held_, QByteArray());
    bool good = true;
    // "startxref\nOFFSET \n%%EOF\n" at the end; the table "xref\n0 COUNT\n" at OFFSET, then
    // COUNT entries of exactly 20 bytes, "OOOOOOOOOO GGGGG n \n".
    const qsizetype pointerAt = tail.lastIndexOf("startxref\n");
    qsizetype pos = pointerAt + 10;
    const std::optional<qint64> table = pointerAt < 0 ? std::nullopt : ReadNumber(tail, pos);
    const qsizetype tableAt = table ? qsizetype(*table - heldFrom_) : -1;
    if (!table || tableAt < 0 || tableAt >= pointerAt) {
        good = replaced_.empty();
    } else {
        qsizetype at = tableAt;
        std::optional<qint64> first, count;
        if (Expect(tail, at, "xref\n") && (first = ReadNumber(tail, at)) && *first == 0 &&
            Expect(tail, at, " ") && (count = ReadNumber(tail, at)) && Expect(tail, at, "\n") &&
            at + *count * 20 <= pointerAt) {
            for (qint64 i = 0; i < *count && good; ++i, at += 20) {
                if (tail[at + 17] != 'n')
                    continue;
                qsizetype digits = at;
                const std::optional<qint64> offset = ReadNumber(tail, digits);
                const qint64 mapped = offset && digits == at + 10 ? mapOffset(*offset) : -1;
                if (mapped < 0 || mapped > 9'999'999'999) {
                    good = false;
                    break;
                }
                tail.replace(at, 10, QByteArray::number(mapped).rightJustified(10, '0'));
            }
            const qint64 tableMapped = passed_ + tableAt;
            tail.replace(pointerAt + 10, pos - (pointerAt + 10), QByteArray::number(tableMapped));
        } else {
            good = replaced_.empty();
        }
    }
    passOn(tail);
    return good;
}
