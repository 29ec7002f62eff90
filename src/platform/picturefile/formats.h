#pragma once

// The picture formats that the program reads and those that it writes: one row each in the
// two tables of formats.cpp, which are the only places a format is named. Recognising a file,
// reading its header, decoding it in the program or in the helper process, and the
// extensions the program lists all go by the reading table; SavePicture, the helper's
// writers and the image output's save dialog by the writing table. Not for use outside
// src/platform/picturefile*.

#include "platform/picturefile/internal.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

namespace picturefile::detail {

// What shows that a file is of a format. A file is tested for each kind of evidence in this
// order, over the whole table, so that stronger evidence always wins; within one kind the
// tests of different formats never both fit.
enum class Evidence {
    None,
    PreambleMark, // a mark after a preamble that other formats may fill (DICOM's "DICM")
    Signature,    // bytes at the start that no other format begins with
    Named,        // one of the format's extensions, and a head that fits (no signature)
    Shaped,       // a plausible header alone, whatever the file is called
};

struct FormatTest {
    Evidence evidence = Evidence::None;
    bool (*fits)(const QByteArray& head, int64_t fileSize) = nullptr;
};

// The library that decodes a format in the helper process quillane-decode.
enum class HelperDecoder {
    None,     // decoded in the program
    Dicom,    // GDCM
    Magick,   // ImageMagick, by the format's coder
    Metafile, // libemf2svg, drawn by Qt (which needs fonts)
};

// What a decoder in the program is asked for.
struct LoadJob {
    const PictureFile& file;
    const JpegLoad& jpeg;       // JPEG's own request, whose size the others take as well
    const Reduction& reduction; // for decoders that reduce while reading
};

struct PictureFormat {
    const char* name;       // PictureInfo::format
    const char* extensions; // lower case with the dot, space-separated; "" for none listed
    std::array<FormatTest, 2> tests;
    // Read in the program; null when the helper reads the header too.
    PictureInfo (*readHeader)(const PictureFile& file) = nullptr;
    // Decoded in the program; null when the helper decodes it.
    QImage (*decode)(const LoadJob& job) = nullptr;
    HelperDecoder helper = HelperDecoder::None;
    const char* coder = nullptr; // ImageMagick's, for HelperDecoder::Magick

    bool decodedInHelper() const { return decode == nullptr; }
    bool headerReadInHelper() const { return readHeader == nullptr; }
    bool listsExtension(QStringView extension) const;
};

// The format the file's content (and, for formats without a signature, its extension) shows;
// null when none.
const PictureFormat* detectFormat(const PictureFile& file);

// Every listed extension of every format, in table order.
const QStringList& listedExtensions();

// The encoder that writes a saved format.
enum class Writer {
    Jpeg,
    Png,
    Jp2,    // JPEG 2000 file
    J2k,    // JPEG 2000 code stream
    Qt,     // Qt's writer, by its format name
    Magick, // ImageMagick's, by its coder, in the helper process
};

struct SaveFormat {
    const char* description; // the save dialog's text, marked for translation
    const char* extensions;  // lower case with the dot, space-separated; the first is offered
    Writer writer;
    const char* name = nullptr; // Qt's format or ImageMagick's coder

    QString offeredExtension() const;
};

// The format that a file name's lower-case extension selects; null when none does.
const SaveFormat* saveFormatFor(QStringView extension);
// The format that ImageMagick writes under that coder; null when no saved format uses it.
const SaveFormat* saveFormatByCoder(const char* coder);
// Every saved format, in the order the save dialog offers them.
std::span<const SaveFormat> saveFormats();

} // namespace picturefile::detail
