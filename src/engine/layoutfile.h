#pragma once

#include "core/picturerec.h"
#include "engine/layoutsettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Layout files (".qly"): a whole print job kept in a keyed record file, so that it can be
// reopened later. They hold the print list (each record's path, spans, rotation and own label
// texts; blank cells included), the layout's folder and the layout settings. Nothing here
// touches a widget; every failure raises DataFileError with a message for the user that
// names the file.

// What a layout file is marked with. Readers do not look at it.
inline constexpr int32_t LayoutFileVersion = 263000;

// More records than any real print job holds (thousands of pages). A file that claims more
// is refused, so that a damaged or hostile file cannot take all the memory.
inline constexpr int MaxLayoutRecords = 100000;

// A layout as its file keeps it. The records carry only what the file stores (path, spans,
// rotation, label texts); nothing has been read from the pictures yet.
struct TLayoutFile {
    QString CurrentDir;
    TLayoutSettings Settings;
    TPictureList Pictures;
};

// Reads the whole file before anything is handed back. The settings start from base, so
// that what no key holds (the centre page-header text) stays as it was. Values from the file
// are brought into range: spans below 1 become 1, a rotation becomes its quarter turns
// modulo 4, and records for which the arrays or the texts hold no entry get spans of 1,
// rotation 0 and empty texts. A file that does not exist, is no regular file (a folder, a
// FIFO), is empty (0 bytes), is damaged or holds more than MaxLayoutRecords records raises; nothing
// is created.
TLayoutFile ReadLayoutFile(const QString& fileName, const TLayoutSettings& base);

// Writes the layout as a new, plain file in place of fileName through the checked writer:
// the file is made complete beside it first, so a failure (a full disk, no rights) leaves an
// older file as it was. With a printer (printerLandscape set) the file keeps its orientation
// as "Landscape"; the settings given are not changed (the caller applies the orientation).
// Numbers are stored little-endian on every machine.
// Paths that the file cannot keep (characters outside its code page, line breaks) and texts
// of the settings or of the pictures' labels with characters outside its code page are
// refused, all of them named, before anything is written; line breaks in label texts are
// stored as spaces.
void WriteLayoutFile(const QString& fileName, const TPictureList& pictures,
                     const QString& currentDir, const TLayoutSettings& settings,
                     std::optional<bool> printerLandscape);

// The pictures of a read layout where they are now.
struct TLocatedLayout {
    TPictureList Pictures;    // found pictures filled from their files, and blank cells
    QStringList Missing;      // stored paths of pictures found nowhere, in list order
    QStringList NotFiles;     // for each picture whose place holds no file (a folder, a
                              // FIFO), a message that says what is there; in list order
    QString CurrentDir;       // the stored folder when it exists, else the first picture's
    bool MultiFolder = false; // the pictures lie in more than one folder
};

// A picture not at its stored path is looked for in the layout file's own folder under its
// own name, and keeps that new path; one found in neither place is left out and listed as
// missing, or, when either place holds something that is no regular file, in NotFiles. Found
// pictures are filled with InitPictureRec and keep the stored spans, rotation and texts. A stored
// folder that no longer exists gives way to the folder of the first picture (with a trailing "/").
// The multi-folder test compares folders in one form (with or without a trailing "/" alike) and
// leaves blank cells out.
TLocatedLayout LocateLayoutPictures(const TLayoutFile& layout, const QString& layoutFileName);
