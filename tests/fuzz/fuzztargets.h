#pragma once

// The fuzz targets' entry functions. Each takes any bytes and must come back: no crash, no
// stall, no unbounded memory. libFuzzer drives them (fuzzmain.cpp, built with clang by
// scripts/fuzz.sh); the ordinary tests replay every seed and every saved crash input
// through the same functions (replay_test.cpp). A broken promise of the code under test
// (a load that reports success without a picture, say) aborts, so the fuzzer sees it.
// They expect a QGuiApplication to exist.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The record file opened as the program opens it, read as layout settings, then written.
int DataFile(const uint8_t* data, size_t size);
// A picture file: the first byte chooses the extension, the rest is the file; probed,
// loaded and made a thumbnail of.
int PictureFile(const uint8_t* data, size_t size);
// An Alias PIX file, read by the program's own reader.
int AliasPix(const uint8_t* data, size_t size);
// The helper process's answer, as the program reads it.
int DecodeReply(const uint8_t* data, size_t size);
// An album of the thumbnail cache.
int AlbumCache(const uint8_t* data, size_t size);
// The settings file.
int SettingsFile(const uint8_t* data, size_t size);
// A compiled gettext catalogue.
int MoCatalog(const uint8_t* data, size_t size);
// A layout file as "Open Layout" reads it, then its first page laid out and drawn.
int LayoutFile(const uint8_t* data, size_t size);
// The presets file: the list of presets, each preset's settings, the window's start.
int PresetsFile(const uint8_t* data, size_t size);
// A PDF file whose index is checked after the printer wrote it.
int PdfIndex(const uint8_t* data, size_t size);
// A printer's resolution as the print server or the print dialog writes it, and as a driver
// description's code asks for it.
int PrinterResolution(const uint8_t* data, size_t size);
// The print dialog's choice of pages with the page numbers typed: the first bytes choose the
// layout's pages and the rest of the choice, the others are the text typed.
int PageChoice(const uint8_t* data, size_t size);

// The readers that run in the program's own process, each called directly with a small
// request (readers_fuzz.cpp): BMP (with and without its file header, bit fields, run-length
// data), GIF, JPEG, PNG, TIFF, JPEG 2000 (file or code stream), raw fax.
int BmpReader(const uint8_t* data, size_t size);
int GifReader(const uint8_t* data, size_t size);
int JpegReader(const uint8_t* data, size_t size);
int PngReader(const uint8_t* data, size_t size);
int TiffReader(const uint8_t* data, size_t size);
int Jp2Reader(const uint8_t* data, size_t size);
int FaxReader(const uint8_t* data, size_t size);
// The header probes of our own (PCX, DCX, Targa, PSD, EMF, the headerless DIB) and the
// recognition of a file's format.
int HeaderProbes(const uint8_t* data, size_t size);

struct Target {
    const char* name; // the folder of its seeds and crash inputs, and of its fuzzer
    int (*entry)(const uint8_t*, size_t);
};
inline constexpr Target Targets[] = {
    {"datafile", DataFile},
    {"picturefile", PictureFile},
    {"decodereply", DecodeReply},
    {"thumbcache", AlbumCache},
    {"settingsstore", SettingsFile},
    {"mocatalog", MoCatalog},
    {"layoutfile", LayoutFile},
    {"presets", PresetsFile},
    {"pdfcheck", PdfIndex},
    {"printerresolution", PrinterResolution},
    {"aliaspix", AliasPix},
    {"pagechoice", PageChoice},
    {"bmp", BmpReader},
    {"gif", GifReader},
    {"jpeg", JpegReader},
    {"png", PngReader},
    {"tiff", TiffReader},
    {"jp2", Jp2Reader},
    {"fax", FaxReader},
    {"headerprobes", HeaderProbes},
};

// Writes the bytes to a file of that name in this process's own scratch folder (removed at
// exit) and returns its path.
QString ScratchFile(const QString& name, const uint8_t* data, size_t size);
// The scratch folder itself.
QString ScratchFolder();

// Ends the process when a promise is broken; kept in release builds.
void Require(bool condition, const char* promise);

} // namespace fuzz
