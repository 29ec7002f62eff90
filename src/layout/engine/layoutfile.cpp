/*
 * Reads and writes layout files. The settings go in the unnamed section; under "Files" go the
 * picture paths, six one-line label texts per picture, and three 32-bit arrays for spans and
 * rotation. Writing first checks that every path can be stored, builds all the bytes in a
 * temporary file, then replaces the target, and restores the caller's settings if anything fails.
 * Reading refuses non-regular, damaged or oversized files and fills missing per-picture values
 * with fallbacks. LocateLayoutPictures then matches the stored paths against the disk, also
 * looking beside the layout file for each picture.
 */
#include "layout/engine/layoutfile.h"

#include "layout/engine/datafile.h"
#include "platform/i18n.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString Files = QStringLiteral("Files");
const QString FileNames = QStringLiteral("Filenames");
const QString Texts = QStringLiteral("Texts");
const QString ColSpans = QStringLiteral("nCols");
const QString RowSpans = QStringLiteral("nRows");
const QString Rotations = QStringLiteral("Rotateset");
// Label texts are stored as one flat list, TextsPerRecord per picture in order: picture i's texts
// sit at i*6 through i*6+5.
constexpr int TextsPerRecord = 6;
// A layout file holds one record per setting and a few for the list, under a hundred in
// all. Every lookup walks the records from the start, so a file padded with many thousands
// of them would hold the program for minutes; it is refused instead.
constexpr int32_t MaxLayoutFileRecords = 1000;

// Entry i of a stored array of 32-bit integers, or the fallback when the array is too short.
class StoredIntegers {
public:
    // Zero-filled to count entries before ReadData, so the buffer always has room for the whole
    // request.
    StoredIntegers(TDataFile& file, const QString& name, qsizetype count)
        : values_(static_cast<size_t>(count), 0) {
        const int32_t bytes = file.ReadData(Files, name, values_.data(),
                                            static_cast<int32_t>(count * sizeof(int32_t)));
        // Takes ReadData's result as a byte count: with a count of 5 and 12 bytes stored,
        // provided_ is 3, so entries 3 and 4 fall back; a negative result counts as nothing
        // stored.
        provided_ = std::max<int32_t>(bytes, 0) / static_cast<int32_t>(sizeof(int32_t));
    }
    int32_t at(qsizetype i, int32_t fallback) const {
        return i < provided_ ? values_[static_cast<size_t>(i)] : fallback;
    }

private:
    std::vector<int32_t> values_;
    qsizetype provided_ = 0;
};

// Brings any stored rotation into 0..3 quarter turns, negatives included: 5 gives 1, and -1 gives
// (-1 + 4) % 4 = 3.
int32_t QuarterTurns(int32_t rotation) {
    return ((rotation % 4) + 4) % 4;
}

// CRLF is replaced first, so a Windows line break becomes one blank rather than two.
QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// A path is storable only if StoredDataFileText leaves it unchanged and it holds no CR, LF or NUL;
// any other path is refused before writing begins.
bool Storable(const QString& path) {
    return StoredDataFileText(path) == path && !path.contains(u'\r') && !path.contains(u'\n') &&
           !path.contains(QChar(0));
}

// Lays one int32 field of every picture end to end, in the machine's byte order, in picture order;
// this is the layout StoredIntegers reads back.
QByteArray IntegerBlock(const TPictureList& pictures, int32_t TPictureRec::*field) {
    QByteArray block;
    block.reserve(pictures.size() * qsizetype(sizeof(int32_t)));
    for (const TPictureRec& rec : pictures) {
        const int32_t value = rec.*field;
        block.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return block;
}

// The layout as record-file bytes, made in a scratch file that goes away with the call.
QByteArray LayoutFileBytes(const TPictureList& pictures, const QString& currentDir,
                           TLayoutSettings& settings, std::optional<bool> printerLandscape) {
    QStringList names;
    QStringList texts;
    names.reserve(pictures.size());
    texts.reserve(pictures.size() * TextsPerRecord);
    for (const TPictureRec& rec : pictures) {
        names.append(rec.FileName);
        for (const QString& text : rec.LabelTexts)
            texts.append(OneLine(text));
    }
    // QTemporaryFile replaces the X's with a unique suffix and removes the file when scratch goes
    // out of scope.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/quillane-layout-XXXXXX"));
    if (!scratch.open())
        throw DataFileError(scratch.errorString());
    {
        // The inner block ends the TDataFile's life before the scratch file is read back below.
        TDataFile file(scratch.fileName());
        file.WriteInteger(QString(), QStringLiteral("Version"), LayoutFileVersion);
        file.WriteString(QString(), QStringLiteral("CurrentDir"), currentDir);
        // An unnamed section with group 0 writes every setting; printerLandscape may overwrite
        // Landscape in the caller's settings, which WriteLayoutFile undoes on failure.
        WriteLayoutSettings(file, QString(), 0, settings, printerLandscape);
        file.WriteStrings(Files, FileNames, names);
        file.WriteStrings(Files, Texts, texts);
        // Each array follows the picture order, so entry i of every array belongs to entry i of
        // FileNames.
        for (const auto& [name, field] : {std::pair{ColSpans, &TPictureRec::ColSpan},
                                          std::pair{RowSpans, &TPictureRec::RowSpan},
                                          std::pair{Rotations, &TPictureRec::Rotation}})
            file.WriteStream(Files, name, IntegerBlock(pictures, field));
    }
    scratch.seek(0);
    const QByteArray bytes = scratch.readAll();
    if (scratch.error() != QFileDevice::NoError)
        throw DataFileError(scratch.errorString());
    return bytes;
}

// Puts the bytes in the file's place only once all of them are on disk beside it.
void ReplaceFile(const QString& fileName, const QByteArray& bytes) {
    if (const TOutcome written = WriteFileSafely(fileName, bytes); !written)
        throw DataFileError(written.Reason());
}

} // namespace

TLayoutFile ReadLayoutFile(const QString& fileName, const TLayoutSettings& base) {
    const QFileInfo info(fileName);
    // Every failure is reported once, with the file name, in this wrapper: the checks below throw
    // it directly, and errors from inside the try are caught and wrapped at its end.
    const auto refuse = [&](const QString& reason) {
        return DataFileError(
            tr_("The layout file \"%1\" cannot be opened. %2").arg(fileName, reason));
    };
    if (!info.exists())
        throw refuse(tr_("The file does not exist."));
    // A FIFO or a device would block or never end; a folder is no layout.
    if (!info.isFile())
        throw refuse(tr_("It is not a regular file."));

    TLayoutFile layout;
    // Starting from base matters only for values that have no key in the file; ReadLayoutSettings
    // replaces the rest, using table defaults where a key is missing.
    layout.Settings = base;
    try {
        const auto file = OpenDataFile(fileName, TDataFile::OpenMode::ReadOnly);
        // A damaged file fails here, before anything is read: a layout is all or nothing.
        if (!file->IsWhole())
            throw DataFileError(tr_("The file is damaged: it ends inside a record."));
        if (const int32_t records = file->RecordCount(); records > MaxLayoutFileRecords)
            throw DataFileError(tr_("It holds %1 records; a layout file holds at most %2.")
                                    .arg(records)
                                    .arg(MaxLayoutFileRecords));
        layout.CurrentDir = file->ReadString(QString(), QStringLiteral("CurrentDir"), QString());
        ReadLayoutSettings(*file, QString(), layout.Settings);
        QStringList names;
        QStringList texts;
        file->ReadStrings(Files, FileNames, names);
        // Checked before the texts and integer arrays are read and the pictures reserved, so an
        // oversized list stops here.
        if (names.size() > MaxLayoutRecords)
            throw DataFileError(tr_("It lists %1 pictures; a layout holds at most %2.")
                                    .arg(names.size())
                                    .arg(MaxLayoutRecords));
        file->ReadStrings(Files, Texts, texts);
        // The file names alone decide the picture count: extra texts or array entries are ignored,
        // and missing ones fall back.
        const qsizetype n = names.size();
        const StoredIntegers colSpans(*file, ColSpans, n);
        const StoredIntegers rowSpans(*file, RowSpans, n);
        const StoredIntegers rotations(*file, Rotations, n);
        layout.Pictures.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            TPictureRec rec;
            rec.FileName = names[i];
            // A missing, zero or negative span becomes 1.
            rec.ColSpan = std::max(colSpans.at(i, 1), 1);
            rec.RowSpan = std::max(rowSpans.at(i, 1), 1);
            rec.Rotation = QuarterTurns(rotations.at(i, 0));
            for (int t = 0; t < TextsPerRecord; ++t)
                rec.LabelTexts[t] = texts.value(i * TextsPerRecord + t);
            layout.Pictures.append(std::move(rec));
        }
    } catch (const DataFileError& error) {
        // Wraps the inner message once, adding the file name.
        throw refuse(error.message());
    }
    return layout;
}

void WriteLayoutFile(const QString& fileName, const TPictureList& pictures,
                     const QString& currentDir, TLayoutSettings& settings,
                     std::optional<bool> printerLandscape) {
    QStringList unstorable;
    // Gathers every unstorable path, each only once, so one message lists them all.
    if (!Storable(currentDir))
        unstorable.append(currentDir);
    for (const TPictureRec& rec : pictures)
        if (!Storable(rec.FileName) && !unstorable.contains(rec.FileName))
            unstorable.append(rec.FileName);
    try {
        if (!unstorable.isEmpty())
            throw DataFileError(
                tr_("These paths hold characters that a layout file cannot keep:\n%1")
                    .arg(unstorable.join(u'\n')));
        // The copy is taken before WriteLayoutSettings can set Landscape from the printer; on any
        // exception the caller's settings are restored and the error is rethrown.
        const TLayoutSettings before = settings;
        try {
            ReplaceFile(fileName,
                        LayoutFileBytes(pictures, currentDir, settings, printerLandscape));
        } catch (...) {
            settings = before;
            throw;
        }
    } catch (const DataFileError& error) {
        throw DataFileError(
            tr_("The layout file \"%1\" cannot be saved. %2").arg(fileName, error.message()));
    }
}

TLocatedLayout LocateLayoutPictures(const TLayoutFile& layout, const QString& layoutFileName) {
    TLocatedLayout located;
    // A stored folder that no longer exists is dropped; the first located picture's folder then
    // takes its place.
    located.CurrentDir = QFileInfo(layout.CurrentDir).isDir() ? layout.CurrentDir : QString();
    const QString beside = FolderPart(QDir::fromNativeSeparators(layoutFileName));
    const auto normalised = [](const QString& folder) {
        return folder.isEmpty() ? folder : QDir::cleanPath(folder);
    };
    located.Pictures.reserve(layout.Pictures.size());
    for (const TPictureRec& stored : layout.Pictures) {
        QString name = stored.FileName;
        // A path not found as given is retried as the same file name in the layout file's folder.
        if (!name.isEmpty() && !QFileInfo(name).isFile())
            name = beside + QFileInfo(name).fileName();
        // A non-blank record whose picture is found in neither place is listed as missing and left
        // out of the result; blank records are kept.
        if (!stored.isBlank() && !QFileInfo(name).isFile()) {
            located.Missing.append(stored.FileName);
            continue;
        }
        TPictureRec rec;
        // InitPictureRec fills the record from the found path; the stored spans, rotation and
        // texts are copied over afterwards, so the file's values win.
        if (!name.isEmpty())
            InitPictureRec(rec, name);
        rec.RowSpan = stored.RowSpan;
        rec.ColSpan = stored.ColSpan;
        rec.Rotation = stored.Rotation;
        rec.LabelTexts = stored.LabelTexts;
        located.Pictures.append(std::move(rec));

        if (name.isEmpty())
            continue;
        const QString folder = FolderPart(name);
        // Folders are compared after cleanPath, so different spellings of one folder do not count
        // as two; MultiFolder is set once any picture lies elsewhere.
        if (located.CurrentDir.isEmpty())
            located.CurrentDir = folder;
        else if (normalised(folder) != normalised(located.CurrentDir))
            located.MultiFolder = true;
    }
    return located;
}
