// The tables of picture formats read and written (see formats.h), and the recognition of a
// file by the first.

#include "platform/picturefile/formats.h"

#include "platform/i18n.h"

#include <cstring>

namespace picturefile::detail {

namespace {

bool startsWith(const QByteArray& head, const char* magic, int length, int at = 0) {
    return head.size() >= at + length && std::memcmp(head.constData() + at, magic, length) == 0;
}

bool looksLikePcx(const QByteArray& h, int64_t) {
    if (h.size() < 128 || uint8_t(h[0]) != 0x0A)
        return false;
    const int version = uint8_t(h[1]), encoding = uint8_t(h[2]), bits = uint8_t(h[3]);
    const bool versionOk =
        version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
    const bool bitsOk = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    return versionOk && encoding <= 1 && bitsOk && le16(h, 8) >= le16(h, 4) &&
           le16(h, 10) >= le16(h, 6);
}

bool looksLikeWmf(const QByteArray& h, int64_t) {
    if (le32(h, 0) == 0x9AC6CDD7u) // placeable metafile
        return true;
    const uint32_t type = le16(h, 0), headerWords = le16(h, 2), version = le16(h, 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x100 || version == 0x300);
}

// A .pix file that could be a Targa file is one: Alias PIX has no signature to prefer it by.
bool looksLikeAliasPix(const QByteArray& h, int64_t) {
    const uint32_t bits = be16(h, 8);
    return h.size() >= 10 && be16(h, 0) > 0 && be16(h, 2) > 0 && (bits == 8 || bits == 24) &&
           !looksLikeTarga(h);
}

// A DICOM data set written without the preamble and its marker, as ACR-NEMA and early
// DICOM software did: it begins with an element of group 0002 or 0008, its value
// representation spelt out or its length within the file.
bool looksLikeBareDicom(const QByteArray& h, int64_t fileSize) {
    const uint32_t group = le16(h, 0);
    if (h.size() < 8 || (group != 0x0002 && group != 0x0008))
        return false;
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    return (upper(h[4]) && upper(h[5])) || int64_t(le32(h, 4)) < fileSize;
}

bool isDicomWithPreamble(const QByteArray& h, int64_t) {
    return startsWith(h, "DICM", 4, 128);
}
bool isJpeg(const QByteArray& h, int64_t) {
    return startsWith(h, "\xFF\xD8\xFF", 3);
}
bool isPng(const QByteArray& h, int64_t) {
    return startsWith(h, "\x89PNG\r\n\x1A\n", 8);
}
bool isGif(const QByteArray& h, int64_t) {
    return startsWith(h, "GIF87a", 6) || startsWith(h, "GIF89a", 6);
}
bool isBmp(const QByteArray& h, int64_t) {
    return startsWith(h, "BM", 2) && h.size() >= 26;
}
bool isHeaderlessDib(const QByteArray& h, int64_t) {
    return looksLikeHeaderlessDib(h);
}
bool isTiff(const QByteArray& h, int64_t) {
    return startsWith(h, "II*\0", 4) || startsWith(h, "MM\0*", 4) || startsWith(h, "II+\0", 4) ||
           startsWith(h, "MM\0+", 4);
}
bool isJp2(const QByteArray& h, int64_t) {
    return startsWith(h, "\0\0\0\x0CjP  \r\n\x87\n", 12);
}
bool isJ2k(const QByteArray& h, int64_t) {
    return startsWith(h, "\xFF\x4F\xFF\x51", 4);
}
bool isPsd(const QByteArray& h, int64_t) {
    return startsWith(h, "8BPS", 4);
}
bool isDcx(const QByteArray& h, int64_t) {
    return le32(h, 0) == 0x3ADE68B1u;
}
bool isEmf(const QByteArray& h, int64_t) {
    return le32(h, 0) == 1 && startsWith(h, " EMF", 4, 40);
}
bool isUtahRle(const QByteArray& h, int64_t) {
    return startsWith(h, "\x52\xCC", 2);
}
bool isPnm(const QByteArray& h, int64_t) {
    return h.size() >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' &&
           QByteArray(" \t\r\n#").contains(h[2]);
}
bool isTarga(const QByteArray& h, int64_t) {
    return looksLikeTarga(h);
}
bool anything(const QByteArray&, int64_t) {
    return true;
}

constexpr FormatTest preambleMark(bool (*fits)(const QByteArray&, int64_t)) {
    return {Evidence::PreambleMark, fits};
}
constexpr FormatTest signature(bool (*fits)(const QByteArray&, int64_t)) {
    return {Evidence::Signature, fits};
}
constexpr FormatTest named(bool (*fits)(const QByteArray&, int64_t)) {
    return {Evidence::Named, fits};
}
constexpr FormatTest shaped(bool (*fits)(const QByteArray&, int64_t)) {
    return {Evidence::Shaped, fits};
}

// The decoders in the program, each to the request it understands.
QImage decodeJpeg(const LoadJob& job) {
    return loadJpeg(job.file, job.jpeg);
}
QImage decodePng(const LoadJob& job) {
    return loadPng(job.file, job.reduction);
}
QImage decodeBmp(const LoadJob& job) {
    return loadBmp(job.file, job.reduction);
}
QImage decodeGif(const LoadJob& job) {
    return loadWithQt(job.file, "gif", job.reduction);
}
QImage decodePnm(const LoadJob& job) {
    return loadWithQt(job.file, "ppm", job.reduction);
}
QImage decodeTiff(const LoadJob& job) {
    return loadTiff(job.file, job.reduction);
}
QImage decodeAliasPix(const LoadJob& job) {
    return loadAliasPix(job.file, job.reduction);
}
QImage decodeFax(const LoadJob& job) {
    return loadFax(job.file, job.reduction);
}
PictureInfo readJp2Header(const PictureFile& file) {
    return probeJp2(file, Jp2Form::File);
}
QImage decodeJp2(const LoadJob& job) {
    return loadJp2(job.file, Jp2Form::File, job.jpeg.requested);
}
PictureInfo readJ2kHeader(const PictureFile& file) {
    return probeJp2(file, Jp2Form::CodeStream);
}
QImage decodeJ2k(const LoadJob& job) {
    return loadJp2(job.file, Jp2Form::CodeStream, job.jpeg.requested);
}

constexpr auto Magick = HelperDecoder::Magick;

// One row a format: name, listed extensions, how a file shows it, the header reader and the
// decoder in the program (null: in the helper), the helper's library and its coder. Ordered
// as the program lists the extensions (the picture list's filter and the viewer).
// clang-format off
constexpr PictureFormat Formats[] = {
    {"jpeg", ".jpg .jpeg .jif", {signature(isJpeg)}, probeJpeg, decodeJpeg},
    {"bmp", ".bmp", {signature(isBmp)}, probeBmp, decodeBmp},
    {"emf", ".emf", {signature(isEmf)}, probeEmf, nullptr, HelperDecoder::Metafile},
    {"wmf", ".wmf", {signature(looksLikeWmf)}, nullptr, nullptr, Magick, "WMF"},
    {"png", ".png", {signature(isPng)}, probePng, decodePng},
    {"pcx", ".pcx", {signature(looksLikePcx)}, probePcx, nullptr, Magick, "PCX"},
    // Several PCX pages behind a table of offsets.
    {"dcx", ".dcx", {signature(isDcx)}, probeDcx, nullptr, Magick, "DCX"},
    {"tiff", ".tif .tiff", {signature(isTiff)}, probeTiff, decodeTiff},
    // Raw CCITT Group 3 data without any header: the name alone says what it is.
    {"fax", ".fax .g3n .g3f", {named(anything)}, probeFax, decodeFax},
    {"gif", ".gif", {signature(isGif)}, probeGif, decodeGif},
    // A BMP without its file header.
    {"bmp", ".dib", {named(isHeaderlessDib)}, probeBmp, decodeBmp},
    // Utah RLE; a .rle file that starts with "BM" is a run-length BMP, recognised above.
    {"rle", ".rle", {signature(isUtahRle)}, nullptr, nullptr, Magick, "RLE"},
    {"tga", ".tga .targa .vda .icb .vst", {shaped(isTarga)}, probeTarga, nullptr, Magick, "TGA"},
    {"pix", ".pix", {named(looksLikeAliasPix)}, probeAliasPix, decodeAliasPix},
    {"jp2", ".jp2", {signature(isJp2)}, readJp2Header, decodeJp2},
    {"j2k", ".j2k .jpc .j2c", {signature(isJ2k)}, readJ2kHeader, decodeJ2k},
    // A DICOM file's 128-byte preamble is free for other uses: "dual-personality" files keep
    // a TIFF header there, so the marker after it decides before any signature at the start.
    // Without the preamble (ACR-NEMA and early DICOM software), only the name and a
    // plausible first element say what the file is.
    {"dicom", ".dcm", {preambleMark(isDicomWithPreamble), named(looksLikeBareDicom)},
     nullptr, nullptr, HelperDecoder::Dicom},
    {"psd", ".psd", {signature(isPsd)}, probePsd, nullptr, Magick, "PSD"},
    // PBM, PGM and PPM: read, but not listed.
    {"pnm", "", {signature(isPnm)}, probePnm, decodePnm},
};
// clang-format on

// Each row must say where its header is read and where it is decoded, and by what.
constexpr bool rowIsComplete(const PictureFormat& f) {
    const bool tested = f.tests[0].evidence != Evidence::None && f.tests[0].fits &&
                        (f.tests[1].evidence == Evidence::None) == (f.tests[1].fits == nullptr);
    const bool namedHasNames = f.extensions[0] != '\0' || (f.tests[0].evidence != Evidence::Named &&
                                                           f.tests[1].evidence != Evidence::Named);
    const bool helperKnown = (f.decode == nullptr) == (f.helper != HelperDecoder::None);
    // The helper reads headers with the libraries that decode the pixels; a metafile's
    // header is read here.
    const bool headerReader = f.readHeader != nullptr || f.helper == HelperDecoder::Dicom ||
                              f.helper == HelperDecoder::Magick;
    const bool coderKnown = (f.coder != nullptr) == (f.helper == HelperDecoder::Magick);
    return tested && namedHasNames && helperKnown && headerReader && coderKnown;
}

constexpr bool tableIsComplete() {
    for (const PictureFormat& f : Formats)
        if (!rowIsComplete(f))
            return false;
    return true;
}
static_assert(tableIsComplete(), "a picture format row leaves a reader or decoder unsaid");

// One row a type of the image output's save dialog, in its order: the dialog's text, the
// extensions that select it (the usual spellings of each), its encoder and that encoder's
// name for it. Two rows may share an extension; the first decides how it is written.
// clang-format off
constexpr SaveFormat SaveFormats[] = {
    {N_("JPEG Bitmap (JPG)"), ".jpg .jpeg .jif", Writer::Jpeg},
    {N_("CompuServe Bitmap (GIF)"), ".gif", Writer::Magick, "GIF"},
    {N_("TIFF Bitmap (TIF)"), ".tif .tiff", Writer::Qt, "tiff"},
    {N_("PaintBrush (PCX)"), ".pcx", Writer::Magick, "PCX"},
    {N_("Portable Network Graphics (PNG)"), ".png", Writer::Png},
    {N_("Windows Bitmap (BMP)"), ".bmp", Writer::Qt, "bmp"},
    {N_("OS/2 Bitmap (BMP)"), ".bmp", Writer::Qt, "bmp"},
    {N_("Targa Bitmap (TGA)"), ".tga", Writer::Magick, "TGA"},
    {N_("Portable PixMap (PXM)"), ".pxm", Writer::Qt, "ppm"},
    {N_("Portable PixMap (PPM)"), ".ppm", Writer::Qt, "ppm"},
    {N_("Portable GreyMap (PGM)"), ".pgm", Writer::Qt, "pgm"},
    {N_("Portable Bitmap (PBM)"), ".pbm", Writer::Qt, "pbm"},
    {N_("JPEG2000 (JP2)"), ".jp2", Writer::Jp2},
    {N_("JPEG2000 Code Stream (J2K)"), ".j2k .jpc .j2c", Writer::J2k},
    {N_("Multipage PCX (DCX)"), ".dcx", Writer::Magick, "DCX"},
};
// clang-format on

// Qt's writers and ImageMagick's need the name of the format; the others have none.
constexpr bool saveRowsAreComplete() {
    for (const SaveFormat& f : SaveFormats) {
        const bool named = f.writer == Writer::Qt || f.writer == Writer::Magick;
        if (f.extensions[0] != '.' || named != (f.name != nullptr))
            return false;
    }
    return true;
}
static_assert(saveRowsAreComplete(), "a saved format leaves its extension or encoder unsaid");

QStringList extensionsOf(const char* extensions) {
    return QString::fromLatin1(extensions).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QString SaveFormat::offeredExtension() const {
    return extensionsOf(extensions).value(0);
}

const SaveFormat* saveFormatFor(QStringView extension) {
    for (const SaveFormat& format : SaveFormats)
        if (!extension.isEmpty() && extensionsOf(format.extensions).contains(extension))
            return &format;
    return nullptr;
}

const SaveFormat* saveFormatByCoder(const char* coder) {
    for (const SaveFormat& format : SaveFormats)
        if (format.writer == Writer::Magick && qstrcmp(format.name, coder) == 0)
            return &format;
    return nullptr;
}

std::span<const SaveFormat> saveFormats() {
    return SaveFormats;
}

bool PictureFormat::listsExtension(QStringView extension) const {
    return !extension.isEmpty() && extensionsOf(extensions).contains(extension);
}

const PictureFormat* detectFormat(const PictureFile& file) {
    const QByteArray& head = file.head();
    const QString extension = file.extension();
    for (const Evidence evidence :
         {Evidence::PreambleMark, Evidence::Signature, Evidence::Named, Evidence::Shaped})
        for (const PictureFormat& format : Formats)
            for (const FormatTest& test : format.tests)
                if (test.evidence == evidence &&
                    (evidence != Evidence::Named || format.listsExtension(extension)) &&
                    test.fits(head, file.size()))
                    return &format;
    return nullptr;
}

const QStringList& listedExtensions() {
    static const QStringList extensions = [] {
        QStringList all;
        for (const PictureFormat& format : Formats)
            all << extensionsOf(format.extensions);
        return all;
    }();
    return extensions;
}

} // namespace picturefile::detail
