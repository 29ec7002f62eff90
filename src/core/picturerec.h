#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// One cell of the print list: a picture file, or a blank cell when FileName is empty.
// A record made by hand starts with every field zero or empty; InitPictureRec fills it
// for a picture file.
struct TPictureRec {
    QString FileName;       // full path, "/" separated; empty for a blank cell
    int32_t RowSpan = 0;    // rows of the page grid covered, at least 1 once filled
    int32_t ColSpan = 0;    // columns covered, at least 1 once filled
    QDateTime FileDate;     // last write, local time; invalid when unknown
    QDateTime CreationDate; // creation (birth) time, local time; invalid when unknown
    int64_t FileSize = 0;   // bytes; the true size, also past 4 GB
    int32_t Width = 0;      // pixels as stored in the file's header; 0 when unreadable
    int32_t Height = 0;
    int64_t Colors = 0; // 2 to the power of BitsPerPixel, 0 when it does not fit
    int32_t BitsPerPixel = 0;
    int32_t Rotation = 0; // quarter turns clockwise, 0..3
    // The picture's own label texts: cell header 1-3, then cell footer 1-3. An empty text
    // means the layout's template applies.
    std::array<QString, 6> LabelTexts;

    bool isBlank() const { return FileName.isEmpty(); }
    bool operator==(const TPictureRec&) const = default;
};

// Records are values: a list owns its records, and a copy is a full copy.
using TPictureList = QList<TPictureRec>;

// The 29 lower-case extensions (with their dot) that the program lists, shows and prints.
const QStringList& PictureExtensions();
// The same entries; serves only the main window's picture list filter.
const QStringList& ListFilterExtensions();

// Fills a record for an existing picture file: path, spans 1, rotation 0, dates and size,
// and the pixel size and bits read from the header (never decoding the picture).
void InitPictureRec(TPictureRec& rec, const QString& fileName);

// The file's last write and creation times (local) and its size. Leaves the outputs as they
// were when the file is not found.
void GetFileInfo(const QString& fileName, QDateTime& lastWrite, QDateTime& creation, int64_t& size);

// Every file under the folder whose lower-case extension is in the list, as full paths: depth
// first, each folder's files and sub-folders together in name order (letter case ignored),
// sub-folders whose names begin with "." skipped, names that are not valid UTF-8 left out.
void CollectPictureFiles(const QString& folder, QStringList& result, const QStringList& extensions);

// Whether a file name, as a folder holds it, survives Qt's turning it into a string and back.
// A name that is not valid UTF-8 does not: the string names no file, so such a file can be
// listed but never opened.
bool FileNameRoundTrips(const QByteArray& name);

// The folder part of a path, up to and including its last "/"; empty for a blank cell.
QString FolderPart(const QString& path);

// Index of the first record whose FileName equals the path exactly (case-sensitive), or -1.
int IndexOfPictureFile(const TPictureList& list, const QString& path);
