// DICOM files through GDCM: the probe parses the data set up to the pixel data element and
// skips its value; a load decodes the first frame (every transfer syntax that GDCM knows:
// uncompressed, deflated, JPEG, JPEG-LS, JPEG 2000; RLE is decoded here) and shows grey
// values of any depth through the file's window, else their own range, as viewers do.

#include "platform/picturefile/internal.h"
#include "platform/picturefile/ycbcr.h"

#include "platform/i18n.h"

#include <algorithm>
#include <cmath>
#include <gdcmAttribute.h>
#include <gdcmPixmapReader.h>
#include <gdcmReader.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmTrace.h>
#include <istream>
#include <mutex>
#include <optional>
#include <set>
#include <streambuf>
#include <vector>

namespace picturefile::detail {

namespace {

// An input stream over the picture file that reads only what the parser asks for.
class FileStreamBuf : public std::streambuf {
public:
    explicit FileStreamBuf(const PictureFile& file) : file_(file) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        int64_t n = 0;
        try {
            n = file_.readAt(position_, buffer_, sizeof buffer_);
        } catch (const PictureError&) {
            n = 0;
        }
        if (n <= 0)
            return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        position_ += n;
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const int64_t current = position_ - (egptr() - gptr());
        int64_t target = off;
        if (dir == std::ios_base::cur)
            target += current;
        else if (dir == std::ios_base::end)
            target += file_.size();
        return seekpos(pos_type(target), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        if (pos < 0 || int64_t(pos) > file_.size())
            return pos_type(off_type(-1));
        position_ = int64_t(pos);
        setg(buffer_, buffer_, buffer_);
        return pos;
    }

private:
    const PictureFile& file_;
    int64_t position_ = 0;
    char buffer_[64 * 1024];
};

// GDCM reports oddities of real-world files on standard error; they are not errors here.
void quietGdcm() {
    static std::once_flag once;
    std::call_once(once, [] {
        gdcm::Trace::WarningOff();
        gdcm::Trace::DebugOff();
        gdcm::Trace::ErrorOff();
    });
}

template <uint16_t Group, uint16_t Element> int attribute(const gdcm::DataSet& ds) {
    gdcm::Attribute<Group, Element> a;
    if (!ds.FindDataElement(a.GetTag()))
        return 0;
    a.Set(ds);
    return int(a.GetValue());
}

} // namespace

namespace {

struct DicomHeader : PictureInfo {
    bool read = false;           // false when the header cannot be read
    int64_t pixelDataOffset = 0; // where the value of the pixel data element begins
};

DicomHeader readHeader(const PictureFile& file) {
    quietGdcm();
    FileStreamBuf buffer(file);
    std::istream stream(&buffer);
    gdcm::Reader reader;
    reader.SetStream(stream);
    // The pixel data element is where the header ends; its value is skipped, not read.
    const gdcm::Tag pixelData(0x7FE0, 0x0010);
    if (!reader.ReadUpToTag(pixelData, std::set<gdcm::Tag>{pixelData}))
        return {};
    const gdcm::DataSet& ds = reader.GetFile().GetDataSet();
    DicomHeader info;
    info.read = true;
    info.pixelDataOffset = int64_t(stream.tellg());
    info.height = attribute<0x0028, 0x0010>(ds);
    info.width = attribute<0x0028, 0x0011>(ds);
    info.bitsPerSample = attribute<0x0028, 0x0101>(ds);
    info.samplesPerPixel = std::max(1, attribute<0x0028, 0x0002>(ds));
    return info;
}

} // namespace

PictureInfo probeDicom(const PictureFile& file) {
    return readHeader(file);
}

namespace {

// The first value of a text element (DS, IS), blanks and padding trimmed; empty when the
// element is missing or holds no text.
QByteArray firstText(const gdcm::DataSet& ds, const gdcm::Tag& tag) {
    if (!ds.FindDataElement(tag))
        return {};
    const gdcm::ByteValue* value = ds.GetDataElement(tag).GetByteValue();
    if (!value || !value->GetPointer())
        return {};
    QByteArray text(value->GetPointer(), int(std::min<uint32_t>(value->GetLength(), 256)));
    if (const int end = int(text.indexOf('\\')); end >= 0)
        text.truncate(end);
    return text.replace('\0', ' ').trimmed();
}

// The data set of the first item of a sequence; empty when there is none. A copy, since a
// sequence that GDCM parses only on request lives no longer than its smart pointer.
gdcm::DataSet firstItem(const gdcm::DataSet& ds, const gdcm::Tag& sequence) {
    if (!ds.FindDataElement(sequence))
        return {};
    const gdcm::SmartPointer<gdcm::SequenceOfItems> items =
        ds.GetDataElement(sequence).GetValueAsSQ();
    if (!items || items->GetNumberOfItems() == 0)
        return {};
    return items->GetItem(1).GetNestedDataSet();
}

// A number of the data set, read from its text rather than through gdcm::Attribute, which
// asserts on a value count it does not expect. Enhanced multi-frame files keep it in a
// functional group instead (macro): the one shared by all frames, else the first frame's.
std::optional<double> number(const gdcm::DataSet& ds, const gdcm::Tag& tag,
                             const gdcm::Tag& macro) {
    const auto parse = [&tag](const gdcm::DataSet& set) -> std::optional<double> {
        bool ok = false;
        const double v = firstText(set, tag).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    };
    if (const auto v = parse(ds))
        return v;
    for (const gdcm::Tag& groups : {gdcm::Tag(0x5200, 0x9229), gdcm::Tag(0x5200, 0x9230)})
        if (const auto v = parse(firstItem(firstItem(ds, groups), macro)))
            return v;
    return std::nullopt;
}

// How stored grey values become the 8 bits shown: the modality's rescale, then the file's
// window, else the frame's own range.
struct GreyMapping {
    double slope = 1;
    double intercept = 0;
    std::optional<double> windowCentre, windowWidth;
    bool inverted = false; // MONOCHROME1: the lowest value is white

    uchar operator()(double stored, double lo, double hi) const {
        const double v = stored * slope + intercept;
        double grey = 0;
        if (windowCentre) {
            // The linear window of the standard's VOI LUT function.
            const double c = *windowCentre - 0.5, w = *windowWidth - 1;
            if (v <= c - w / 2)
                grey = 0;
            else if (v > c + w / 2)
                grey = 255;
            else
                grey = ((v - c) / w + 0.5) * 255;
        } else if (hi > lo) {
            grey = (v - lo) / (hi - lo) * 255;
        }
        const int level = std::clamp(int(std::lround(grey)), 0, 255);
        return uchar(inverted ? 255 - level : level);
    }
};

GreyMapping greyMapping(const gdcm::DataSet& ds, const gdcm::PhotometricInterpretation& pi) {
    GreyMapping m;
    const gdcm::Tag rescale(0x0028, 0x9145), voi(0x0028, 0x9132);
    const auto slope = number(ds, gdcm::Tag(0x0028, 0x1053), rescale);
    if (slope && *slope != 0) {
        m.slope = *slope;
        m.intercept = number(ds, gdcm::Tag(0x0028, 0x1052), rescale).value_or(0);
    }
    const auto centre = number(ds, gdcm::Tag(0x0028, 0x1050), voi);
    const auto width = number(ds, gdcm::Tag(0x0028, 0x1051), voi);
    if (centre && width && *width >= 1) { // a narrower window is no window
        m.windowCentre = centre;
        m.windowWidth = width;
    }
    m.inverted = pi == gdcm::PhotometricInterpretation::MONOCHROME1;
    return m;
}

// The samples of one frame, stored or decoded: little-endian integers of 1, 2 or 4 bytes, of
// which the low bitsStored count.
class Samples {
public:
    Samples(const char* data, const gdcm::PixelFormat& pf)
        : data_(reinterpret_cast<const uchar*>(data)), bytes_(pf.GetBitsAllocated() <= 8    ? 1
                                                              : pf.GetBitsAllocated() <= 16 ? 2
                                                                                            : 4),
          signed_(pf.GetPixelRepresentation() == 1) {
        // Bits above the stored ones may hold overlays; they are cut off and the sign is
        // taken from the highest stored bit. A high bit elsewhere is left as GDCM gives it.
        const int stored = pf.GetBitsStored();
        if (stored > 0 && stored < bytes_ * 8 && pf.GetHighBit() == stored - 1)
            bits_ = stored;
        else
            bits_ = bytes_ * 8;
    }
    int bits() const { return bits_; }
    int64_t operator[](size_t i) const {
        uint32_t raw = 0;
        for (int b = 0; b < bytes_; ++b)
            raw |= uint32_t(data_[i * size_t(bytes_) + size_t(b)]) << (8 * b);
        const uint64_t mask = (uint64_t(1) << bits_) - 1;
        const int64_t v = int64_t(raw & mask);
        return signed_ && (v >> (bits_ - 1)) != 0 ? v - (int64_t(1) << bits_) : v;
    }

private:
    const uchar* data_;
    int bytes_;
    bool signed_;
    int bits_;
};

QImage greyImage(const Samples& samples, int width, int height, const GreyMapping& mapping,
                 bool asStored) {
    const size_t count = size_t(width) * size_t(height);
    double lo = 0, hi = 255;
    if (!mapping.windowCentre && !asStored) {
        lo = hi = double(samples[0]) * mapping.slope + mapping.intercept;
        for (size_t i = 1; i < count; ++i) {
            const double v = double(samples[i]) * mapping.slope + mapping.intercept;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    QImage out(width, height, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        uchar* line = out.scanLine(y);
        const size_t row = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            line[x] = mapping(double(samples[row + size_t(x)]), lo, hi);
    }
    return out;
}

// Colour samples to RGB; chroma of YBR_FULL_422 stored natively is shared by each pair of
// pixels (Y1 Y2 Cb Cr), everything else has three samples a pixel.
QImage colourImage(const Samples& samples, int width, int height, bool planar, bool ybr,
                   bool halfChroma) {
    const size_t count = size_t(width) * size_t(height);
    const int shift = std::max(0, samples.bits() - 8);
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t p = size_t(y) * size_t(width) + size_t(x);
            int c[3];
            for (int s = 0; s < 3; ++s) {
                size_t at = planar ? size_t(s) * count + p : p * 3 + size_t(s);
                if (halfChroma)
                    at = (p / 2) * 4 + (s == 0 ? p % 2 : size_t(s) + 1);
                c[s] = int(samples[at] >> shift);
            }
            if (ybr) {
                const Rgb8 rgb = ycbcrToRgb(c[0], c[1], c[2]);
                line[x] = qRgb(rgb.red, rgb.green, rgb.blue);
            } else {
                line[x] = qRgb(c[0], c[1], c[2]);
            }
        }
    }
    return out;
}

// The first frame alone of a picture compressed frame by frame, one fragment a frame (as
// JPEG, JPEG-LS and JPEG 2000 files are written): a cine loop of hundreds of frames would
// otherwise be decoded whole, past the helper's memory and time, to show one.
std::optional<gdcm::Pixmap> firstFrameOnly(const gdcm::Pixmap& pixmap) {
    const gdcm::SequenceOfFragments* fragments = pixmap.GetDataElement().GetSequenceOfFragments();
    if (pixmap.GetNumberOfDimensions() < 3 || pixmap.GetDimension(2) < 2 || !fragments ||
        fragments->GetNumberOfFragments() != pixmap.GetDimension(2))
        return std::nullopt;
    const gdcm::SmartPointer<gdcm::SequenceOfFragments> one = new gdcm::SequenceOfFragments;
    one->AddFragment(fragments->GetFragment(0));
    gdcm::DataElement element = pixmap.GetDataElement();
    element.SetValue(*one);
    gdcm::Pixmap first = pixmap;
    first.SetNumberOfDimensions(2);
    first.SetDataElement(element);
    return first;
}

// In explicit VR big endian, pixel data of more than 8 bits is a string of 16-bit words (OW),
// each with its bytes swapped: a 32-bit sample is two words, the low one first, and GDCM
// hands it back in that order. Some writers swap each sample whole instead, its high word
// first (or, as OB, all four bytes reversed); read the other way, the values jump from
// pixel to pixel and the picture looks scrambled. Both are in use and the header does not
// tell them apart, so the picture does: the reading whose neighbouring samples differ less
// is taken. Turns the samples in place when the whole-sample reading wins.
void settleBigEndianSamples(std::vector<char>& frame, size_t samples, int width, int height,
                            const gdcm::PixelFormat& pf, bool planar, bool words) {
    std::vector<char> other(frame.begin(), frame.begin() + std::ptrdiff_t(samples * 4));
    for (size_t i = 0; i < samples; ++i) {
        char* b = other.data() + i * 4;
        if (words) {
            std::swap(b[0], b[2]);
            std::swap(b[1], b[3]);
        } else {
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
    }
    const size_t spp = samples / (size_t(width) * size_t(height));
    const size_t next = planar ? 1 : spp, below = size_t(width) * next;
    const auto roughness = [&](const std::vector<char>& data) {
        const Samples v(data.data(), pf);
        double sum = 0;
        for (size_t i = 0; i + below < samples; ++i)
            sum += std::abs(double(v[i + next] - v[i])) + std::abs(double(v[i + below] - v[i]));
        return sum;
    };
    if (height > 1 && roughness(other) < roughness(frame))
        std::copy(other.begin(), other.end(), frame.begin());
}

// The first frame of an RLE Lossless picture (DICOM PS3.5 Annex G), decoded here rather
// than by GDCM, which puts the bytes of samples wider than 8 bits in the wrong places. A
// frame is one fragment: a header of 16 little-endian 32-bit numbers (the count of
// segments, then where each begins) and the segments, each PackBits-coded. There is one
// segment for each byte of each sample: the samples in order (R, G, B), and within each the
// most significant byte first. The result is plane after plane, little-endian samples.
std::optional<std::vector<char>> decodeRleFrame(const uchar* data, size_t length, size_t count,
                                                int samplesPerPixel, int sampleBytes) {
    const auto u32 = [data](size_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    const int segments = samplesPerPixel * sampleBytes;
    if (length < 64 || u32(0) != uint32_t(segments))
        return std::nullopt;
    std::vector<char> out(count * size_t(segments));
    for (int s = 0; s < segments; ++s) {
        const size_t begin = u32(4 + 4 * size_t(s));
        const size_t end = s + 1 < segments ? u32(8 + 4 * size_t(s)) : length;
        if (begin < 64 || begin > end || end > length)
            return std::nullopt;
        // Segment s holds byte (s % sampleBytes) of sample s / sampleBytes, counted from the
        // most significant one.
        const int sample = s / sampleBytes, byte = sampleBytes - 1 - s % sampleBytes;
        char* to = out.data() + size_t(sample) * count * size_t(sampleBytes) + size_t(byte);
        size_t made = 0;
        for (size_t at = begin; at < end && made < count;) {
            const int n = int(int8_t(data[at++]));
            if (n >= 0) { // n + 1 bytes as they are
                for (int k = 0; k <= n && at < end && made < count; ++k)
                    to[sampleBytes * made++] = char(data[at++]);
            } else if (n != -128 && at < end) { // the next byte 1 - n times
                const char value = char(data[at++]);
                for (int k = 0; k < 1 - n && made < count; ++k)
                    to[sampleBytes * made++] = value;
            }
        }
        if (made < count)
            return std::nullopt;
    }
    return out;
}

// The bytes of the first frame of an encapsulated picture: its own fragment when every
// frame has one, all fragments together when there is one frame.
std::optional<std::vector<uchar>> firstFrameBytes(const gdcm::Pixmap& pixmap) {
    const gdcm::SequenceOfFragments* fragments = pixmap.GetDataElement().GetSequenceOfFragments();
    if (!fragments || fragments->GetNumberOfFragments() == 0)
        return std::nullopt;
    const unsigned frames = pixmap.GetNumberOfDimensions() < 3 ? 1 : pixmap.GetDimension(2);
    const size_t taken = frames <= 1 ? fragments->GetNumberOfFragments() : 1;
    if (frames > 1 && fragments->GetNumberOfFragments() != frames)
        return std::nullopt;
    std::vector<uchar> bytes;
    for (size_t i = 0; i < taken; ++i) {
        const gdcm::ByteValue* value = fragments->GetFragment(i).GetByteValue();
        if (!value || !value->GetPointer())
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(value->GetPointer());
        bytes.insert(bytes.end(), p, p + value->GetLength());
    }
    return bytes;
}

// What the first frame is made of and how it is read.
struct FrameLayout {
    int width = 0, height = 0;
    int samplesPerPixel = 0;
    size_t count = 0;       // pixels
    size_t sampleBytes = 0; // 1, 2 or 4
    size_t frameBytes = 0;
    bool direct = false;     // uncompressed little-endian samples, read where they lie
    bool halfChroma = false; // native YBR_FULL_422: one Cb and one Cr for each pair of pixels
};

FrameLayout frameLayoutOf(const gdcm::Pixmap& pixmap, const QString& path) {
    FrameLayout frame;
    frame.width = int(pixmap.GetDimension(0));
    frame.height = int(pixmap.GetDimension(1));
    checkPictureSize(path, frame.width, frame.height);
    const gdcm::PixelFormat& pf = pixmap.GetPixelFormat();
    const gdcm::PhotometricInterpretation pi = pixmap.GetPhotometricInterpretation();
    const gdcm::TransferSyntax& syntax = pixmap.GetTransferSyntax();
    frame.samplesPerPixel = pf.GetSamplesPerPixel();
    const int bitsAllocated = pf.GetBitsAllocated();
    if ((frame.samplesPerPixel != 1 && frame.samplesPerPixel != 3) || bitsAllocated < 8 ||
        bitsAllocated > 32)
        fail(path, tr_("this kind of DICOM picture is not supported"));
    frame.count = size_t(frame.width) * size_t(frame.height);
    frame.sampleBytes = bitsAllocated <= 8 ? 1 : bitsAllocated <= 16 ? 2 : 4;
    // Uncompressed little-endian samples are read where they lie: GDCM's decoding would copy
    // every frame where one is shown, and it hands out native YBR_FULL_422 (one Cb and one
    // Cr for each pair of pixels) as stored anyway.
    const bool native = syntax == gdcm::TransferSyntax::ImplicitVRLittleEndian ||
                        syntax == gdcm::TransferSyntax::ExplicitVRLittleEndian ||
                        syntax == gdcm::TransferSyntax::DeflatedExplicitVRLittleEndian;
    frame.direct =
        native && frame.sampleBytes * 8 == size_t(bitsAllocated) && !pixmap.GetNeedByteSwap();
    frame.halfChroma = frame.samplesPerPixel == 3 &&
                       pi == gdcm::PhotometricInterpretation::YBR_FULL_422 &&
                       !syntax.IsEncapsulated();
    if (frame.halfChroma && (!frame.direct || frame.sampleBytes != 1))
        fail(path, tr_("this kind of DICOM picture is not supported"));
    frame.frameBytes = frame.halfChroma
                           ? (frame.count + 1) / 2 * 4
                           : frame.count * size_t(frame.samplesPerPixel) * frame.sampleBytes;
    return frame;
}

// Uncompressed pixels of the first frame must all be in the file: GDCM would hand out a
// frame cut short. A deflated file is smaller than its pixels; the value inflated is what
// counts there.
void checkFrameStored(const PictureFile& file, const DicomHeader& header,
                      const gdcm::Pixmap& pixmap, const FrameLayout& frame) {
    const gdcm::TransferSyntax& syntax = pixmap.GetTransferSyntax();
    if (syntax.IsEncapsulated())
        return;
    const gdcm::ByteValue* stored = pixmap.GetDataElement().GetByteValue();
    const bool deflated = syntax == gdcm::TransferSyntax::DeflatedExplicitVRLittleEndian;
    if (!stored || !stored->GetPointer() || stored->GetLength() < frame.frameBytes ||
        (!deflated && file.size() - header.pixelDataOffset < int64_t(frame.frameBytes)))
        fail(file.path(), tr_("the file is truncated"));
}

// The samples of the first frame: where they lie in the file's value, or decoded.
struct FramePixels {
    const char* stored = nullptr;
    std::vector<char> decoded;
    bool planar = false; // plane after plane, rather than the samples of a pixel together

    const char* data() const { return stored ? stored : decoded.data(); }
};

FramePixels firstFramePixels(const gdcm::Pixmap& pixmap, const FrameLayout& frame,
                             const QString& path) {
    const gdcm::TransferSyntax& syntax = pixmap.GetTransferSyntax();
    FramePixels pixels;
    pixels.planar = pixmap.GetPlanarConfiguration() == 1;
    if (frame.direct) {
        pixels.stored = pixmap.GetDataElement().GetByteValue()->GetPointer();
        return pixels;
    }
    if (syntax == gdcm::TransferSyntax::RLELossless) {
        std::optional<std::vector<char>> planes;
        if (const auto bytes = firstFrameBytes(pixmap))
            planes = decodeRleFrame(bytes->data(), bytes->size(), frame.count,
                                    frame.samplesPerPixel, int(frame.sampleBytes));
        if (!planes)
            fail(path, tr_("the DICOM picture data cannot be decoded"));
        pixels.decoded = std::move(*planes);
        pixels.planar =
            true; // RLE keeps each sample in segments of its own, whatever the header says
        return pixels;
    }
    // Otherwise every frame is decoded, and the first shown.
    const std::optional<gdcm::Pixmap> firstFrame = firstFrameOnly(pixmap);
    const gdcm::Pixmap& source = firstFrame ? *firstFrame : pixmap;
    const unsigned long length = source.GetBufferLength();
    if (length < frame.frameBytes || length > size_t(MaxPicturePixels) * 8)
        fail(path, tr_("this kind of DICOM picture is not supported"));
    pixels.decoded.resize(length);
    if (!source.GetBuffer(pixels.decoded.data()))
        fail(path, tr_("the DICOM picture data cannot be decoded"));
    if (syntax == gdcm::TransferSyntax::ExplicitVRBigEndian && frame.sampleBytes == 4)
        settleBigEndianSamples(pixels.decoded, frame.count * size_t(frame.samplesPerPixel),
                               frame.width, frame.height, pixmap.GetPixelFormat(), pixels.planar,
                               pixmap.GetDataElement().GetVR() != gdcm::VR::OB);
    return pixels;
}

// The frame's samples as a picture: through the palette, the grey mapping, or as colours.
QImage frameImage(const gdcm::Pixmap& pixmap, const gdcm::DataSet& ds, const FramePixels& pixels,
                  const FrameLayout& frame, const QString& path) {
    const gdcm::PixelFormat& pf = pixmap.GetPixelFormat();
    const gdcm::PhotometricInterpretation pi = pixmap.GetPhotometricInterpretation();
    const int width = frame.width, height = frame.height;
    if (frame.samplesPerPixel == 1 && pi == gdcm::PhotometricInterpretation::PALETTE_COLOR) {
        const gdcm::LookupTable& lut = pixmap.GetLUT();
        std::vector<char> rgb(frame.count * 3);
        if (!lut.Initialized() ||
            !lut.Decode8(rgb.data(), rgb.size(), pixels.data(), frame.frameBytes))
            fail(path, tr_("the DICOM picture data cannot be decoded"));
        gdcm::PixelFormat rgb8(gdcm::PixelFormat::UINT8);
        return colourImage(Samples(rgb.data(), rgb8), width, height, false, false, false);
    }
    if (frame.samplesPerPixel == 1) {
        const GreyMapping mapping = greyMapping(ds, pi);
        // Unsigned 8-bit samples that no rescale changes are grey levels as they are (when
        // the file gives no window).
        const bool asStored = frame.sampleBytes == 1 && pf.GetPixelRepresentation() == 0 &&
                              mapping.slope == 1 && mapping.intercept == 0;
        return greyImage(Samples(pixels.data(), pf), width, height, mapping, asStored);
    }
    const bool ybr = pi == gdcm::PhotometricInterpretation::YBR_FULL ||
                     pi == gdcm::PhotometricInterpretation::YBR_FULL_422;
    return colourImage(Samples(pixels.data(), pf), width, height, pixels.planar, ybr,
                       frame.halfChroma);
}

} // namespace

QImage loadDicom(const PictureFile& file) {
    // The header first: the limit applies before the pixel data is read at all.
    const DicomHeader header = readHeader(file);
    if (!header.read)
        fail(file.path(), tr_("the DICOM header cannot be read"));
    checkPictureSize(file.path(), header.width, header.height);
    FileStreamBuf buffer(file);
    std::istream stream(&buffer);
    // The pixel map reader, not gdcm::ImageReader: the latter also works out the spacing and
    // the origin, and asserts where those are odd (an RT dose file with a single grid frame
    // offset), though a picture needs neither.
    gdcm::PixmapReader reader;
    reader.SetStream(stream);
    if (!reader.Read())
        fail(file.path(), tr_("the DICOM picture cannot be read"));
    const gdcm::Pixmap& pixmap = reader.GetPixmap();
    const FrameLayout frame = frameLayoutOf(pixmap, file.path());
    checkFrameStored(file, header, pixmap, frame);
    const FramePixels pixels = firstFramePixels(pixmap, frame, file.path());
    const QImage out =
        frameImage(pixmap, reader.GetFile().GetDataSet(), pixels, frame, file.path());
    if (out.isNull())
        fail(file.path(), tr_("not enough memory"));
    return out;
}

} // namespace picturefile::detail
