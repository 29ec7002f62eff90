// DICOM files through GDCM: the probe parses the data set up to the pixel data element and
// skips its value; a load decodes the first frame (every transfer syntax that GDCM knows:
// uncompressed, RLE, JPEG, JPEG-LS, JPEG 2000) and maps its stored range onto 8 bits.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <gdcmAttribute.h>
#include <gdcmImageReader.h>
#include <gdcmReader.h>
#include <gdcmTrace.h>
#include <istream>
#include <mutex>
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
    info.pixelDataOffset = int64_t(stream.tellg());
    info.format = formatName(Format::Dicom);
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

QImage loadDicom(const PictureFile& file) {
    // The header first: the limit applies before the pixel data is read at all.
    const DicomHeader header = readHeader(file);
    if (header.format.isEmpty())
        fail(file.path(), tr_("the DICOM header cannot be read"));
    checkPictureSize(file.path(), header.width, header.height);
    FileStreamBuf buffer(file);
    std::istream stream(&buffer);
    gdcm::ImageReader reader;
    reader.SetStream(stream);
    if (!reader.Read())
        fail(file.path(), tr_("the DICOM picture cannot be read"));
    const gdcm::Image& image = reader.GetImage();
    const unsigned int* dims = image.GetDimensions();
    const int width = int(dims[0]), height = int(dims[1]);
    checkPictureSize(file.path(), width, height);
    const gdcm::PixelFormat& pf = image.GetPixelFormat();
    const int samples = pf.GetSamplesPerPixel();
    const int bytesPerSample = pf.GetBitsAllocated() > 8 ? 2 : 1;
    const size_t frameBytes = size_t(width) * size_t(height) * size_t(samples * bytesPerSample);
    const unsigned long length = image.GetBufferLength();
    // Uncompressed pixels must all be in the file; GDCM would hand out a cut frame.
    if (!image.GetTransferSyntax().IsEncapsulated() &&
        file.size() - header.pixelDataOffset < int64_t(frameBytes))
        fail(file.path(), tr_("the file is truncated"));
    if ((samples != 1 && samples != 3) || pf.GetBitsAllocated() > 16 || length < frameBytes ||
        length > size_t(MaxPicturePixels) * 8)
        fail(file.path(), tr_("this kind of DICOM picture is not supported"));
    std::vector<char> data(length);
    if (!image.GetBuffer(data.data()))
        fail(file.path(), tr_("the DICOM picture data cannot be decoded"));

    QImage out(width, height, samples == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out.isNull())
        fail(file.path(), tr_("not enough memory"));
    const size_t count = size_t(width) * size_t(height);
    const bool isSigned = pf.GetPixelRepresentation() == 1;
    auto value = [&](size_t i) -> int {
        if (bytesPerSample == 1)
            return isSigned ? int(int8_t(data[i])) : int(uint8_t(data[i]));
        const auto raw = uint16_t(uint8_t(data[2 * i]) | uint8_t(data[2 * i + 1]) << 8);
        return isSigned ? int(int16_t(raw)) : int(raw);
    };
    if (samples == 1) {
        // The stored range spread over the grey levels (no window is applied).
        int lo = value(0), hi = lo;
        for (size_t i = 1; i < count; ++i) {
            lo = std::min(lo, value(i));
            hi = std::max(hi, value(i));
        }
        const bool inverted =
            image.GetPhotometricInterpretation() == gdcm::PhotometricInterpretation::MONOCHROME1;
        if (bytesPerSample == 1 && !isSigned) { // 8-bit pictures are shown as stored
            lo = 0;
            hi = 255;
        }
        const int span = std::max(1, hi - lo);
        for (int y = 0; y < height; ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < width; ++x) {
                const int v = (value(size_t(y) * size_t(width) + size_t(x)) - lo) * 255 / span;
                line[x] = uchar(inverted ? 255 - v : v);
            }
        }
        return out;
    }
    const bool planar = image.GetPlanarConfiguration() == 1;
    const bool ybr =
        image.GetPhotometricInterpretation() == gdcm::PhotometricInterpretation::YBR_FULL;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t p = size_t(y) * size_t(width) + size_t(x);
            int c[3];
            for (int s = 0; s < 3; ++s) {
                const int v = planar ? value(size_t(s) * count + p) : value(p * 3 + size_t(s));
                c[s] = bytesPerSample == 2 ? v >> 8 : v;
            }
            if (ybr) {
                const int luma = c[0], cb = c[1] - 128, cr = c[2] - 128;
                c[0] = std::clamp(luma + int(1.402 * cr), 0, 255);
                c[1] = std::clamp(luma - int(0.344136 * cb + 0.714136 * cr), 0, 255);
                c[2] = std::clamp(luma + int(1.772 * cb), 0, 255);
            }
            line[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return out;
}

} // namespace picturefile::detail
