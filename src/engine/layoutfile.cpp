#include "engine/layoutfile.h"

#include "engine/datafile.h"
#include "platform/i18n.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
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
constexpr int TextsPerRecord = 6;
// A layout file holds one record per setting and a few for the list, under a hundred in
// all. Every lookup walks the records from the start, so a file padded with many thousands
// of them would hold the program for minutes; it is refused instead.
constexpr int32_t MaxLayoutFileRecords = 1000;

// Entry i of a stored array of little-endian 32-bit integers, or the fallback when the array
// is too short.
class StoredIntegers {
public:
    StoredIntegers(TDataFile& file, const QString& name, qsizetype count)
        : bytes_(static_cast<size_t>(count) * sizeof(int32_t), 0) {
        const int32_t read =
            file.ReadData(Files, name, bytes_.data(), static_cast<int32_t>(bytes_.size()));
        provided_ = std::max<int32_t>(read, 0) / static_cast<int32_t>(sizeof(int32_t));
    }
    int32_t at(qsizetype i, int32_t fallback) const {
        return i < provided_
                   ? qFromLittleEndian<int32_t>(bytes_.data() + size_t(i) * sizeof(int32_t))
                   : fallback;
    }

private:
    std::vector<char> bytes_;
    qsizetype provided_ = 0;
};

int32_t QuarterTurns(int32_t rotation) {
    return ((rotation % 4) + 4) % 4;
}

QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool Storable(const QString& path) {
    return StoredDataFileText(path) == path && !path.contains(u'\r') && !path.contains(u'\n') &&
           !path.contains(QChar(0));
}

// Stored little-endian whatever the machine, so that a file reads the same everywhere.
QByteArray IntegerBlock(const TPictureList& pictures, int32_t TPictureRec::*field) {
    QByteArray block(pictures.size() * qsizetype(sizeof(int32_t)), Qt::Uninitialized);
    char* at = block.data();
    for (const TPictureRec& rec : pictures) {
        qToLittleEndian<int32_t>(rec.*field, at);
        at += sizeof(int32_t);
    }
    return block;
}

// Writes the records into the writer's file beside the target; the target is untouched
// until the writer commits.
void WriteLayoutRecords(const QString& fileName, const TPictureList& pictures,
                        const QString& currentDir, const TLayoutSettings& settings,
                        std::optional<bool> printerLandscape) {
    QStringList names;
    QStringList texts;
    names.reserve(pictures.size());
    texts.reserve(pictures.size() * TextsPerRecord);
    for (const TPictureRec& rec : pictures) {
        names.append(rec.FileName);
        for (const QString& text : rec.LabelTexts)
            texts.append(OneLine(text));
    }
    TSafeFileWriter writer(fileName);
    if (!writer.open())
        throw DataFileError(writer.errorString());
    {
        // New, so it stays plain.
        TDataFile file(writer.TemporaryPath());
        file.WriteInteger(QString(), QStringLiteral("Version"), LayoutFileVersion);
        file.WriteString(QString(), QStringLiteral("CurrentDir"), currentDir);
        // The file keeps the printer's orientation; the caller's settings stay as they are.
        TLayoutSettings stored = settings;
        WriteLayoutSettings(file, QString(), 0, stored, printerLandscape);
        file.WriteStrings(Files, FileNames, names);
        file.WriteStrings(Files, Texts, texts);
        for (const auto& [name, field] : {std::pair{ColSpans, &TPictureRec::ColSpan},
                                          std::pair{RowSpans, &TPictureRec::RowSpan},
                                          std::pair{Rotations, &TPictureRec::Rotation}})
            file.WriteStream(Files, name, IntegerBlock(pictures, field));
    }
    if (!writer.Commit())
        throw DataFileError(writer.errorString());
}

} // namespace

TLayoutFile ReadLayoutFile(const QString& fileName, const TLayoutSettings& base) {
    const QFileInfo info(fileName);
    const auto refuse = [&](const QString& reason) {
        return DataFileError(
            tr_("The layout file \"%1\" cannot be opened. %2").arg(fileName, reason));
    };
    if (!info.exists())
        throw refuse(tr_("The file does not exist."));
    // A FIFO or a device would block or never end; a folder is no layout.
    if (const QString kind = NonRegularFileKind(fileName); !kind.isEmpty() || !info.isFile())
        throw refuse(NotRegularFileMessage(fileName));
    // Not even an empty record file: a file cut to nothing is not taken for an empty layout.
    if (info.size() == 0)
        throw refuse(tr_("The file is empty."));

    TLayoutFile layout;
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
        if (names.size() > MaxLayoutRecords)
            throw DataFileError(tr_("It lists %1 pictures; a layout holds at most %2.")
                                    .arg(names.size())
                                    .arg(MaxLayoutRecords));
        file->ReadStrings(Files, Texts, texts);
        const qsizetype n = names.size();
        const StoredIntegers colSpans(*file, ColSpans, n);
        const StoredIntegers rowSpans(*file, RowSpans, n);
        const StoredIntegers rotations(*file, Rotations, n);
        layout.Pictures.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            TPictureRec rec;
            rec.FileName = names[i];
            rec.ColSpan = std::max(colSpans.at(i, 1), 1);
            rec.RowSpan = std::max(rowSpans.at(i, 1), 1);
            rec.Rotation = QuarterTurns(rotations.at(i, 0));
            for (int t = 0; t < TextsPerRecord; ++t)
                rec.LabelTexts[t] = texts.value(i * TextsPerRecord + t);
            layout.Pictures.append(std::move(rec));
        }
    } catch (const DataFileError& error) {
        throw refuse(error.message());
    }
    return layout;
}

void WriteLayoutFile(const QString& fileName, const TPictureList& pictures,
                     const QString& currentDir, const TLayoutSettings& settings,
                     std::optional<bool> printerLandscape) {
    QStringList unstorable;
    if (!Storable(currentDir))
        unstorable.append(currentDir);
    QStringList texts = UnstorableTexts(settings);
    for (const TPictureRec& rec : pictures) {
        if (!Storable(rec.FileName) && !unstorable.contains(rec.FileName))
            unstorable.append(rec.FileName);
        for (const QString& label : rec.LabelTexts) {
            const QString text = OneLine(label);
            if (StoredDataFileText(text) != text && !texts.contains(text))
                texts.append(text);
        }
    }
    try {
        QStringList refusals;
        if (!unstorable.isEmpty())
            refusals << tr_("These paths hold characters that a layout file cannot keep:\n%1")
                            .arg(unstorable.join(u'\n'));
        if (!texts.isEmpty())
            refusals << tr_("These texts hold characters that a layout file cannot keep:\n%1")
                            .arg(texts.join(u'\n'));
        if (!refusals.isEmpty())
            throw DataFileError(refusals.join(u'\n'));
        WriteLayoutRecords(fileName, pictures, currentDir, settings, printerLandscape);
    } catch (const DataFileError& error) {
        throw DataFileError(
            tr_("The layout file \"%1\" cannot be saved. %2").arg(fileName, error.message()));
    }
}

TLocatedLayout LocateLayoutPictures(const TLayoutFile& layout, const QString& layoutFileName) {
    TLocatedLayout located;
    located.CurrentDir = QFileInfo(layout.CurrentDir).isDir() ? layout.CurrentDir : QString();
    const QString beside = FolderPart(QDir::fromNativeSeparators(layoutFileName));
    const auto normalised = [](const QString& folder) {
        return folder.isEmpty() ? folder : QDir::cleanPath(folder);
    };
    located.Pictures.reserve(layout.Pictures.size());
    for (const TPictureRec& stored : layout.Pictures) {
        QString name = stored.FileName;
        if (!name.isEmpty() && !QFileInfo(name).isFile())
            name = beside + QFileInfo(name).fileName();
        if (!stored.isBlank() && !QFileInfo(name).isFile()) {
            // Something that is there but is no file (a folder, a FIFO) is named for what it
            // is; only what is nowhere counts as not found.
            QString there;
            for (const QString& candidate : {stored.FileName, name})
                if (there.isEmpty() && !NonRegularFileKind(candidate).isEmpty())
                    there = candidate;
            if (there.isEmpty())
                located.Missing.append(stored.FileName);
            else
                located.NotFiles.append(NotRegularFileMessage(there));
            continue;
        }
        TPictureRec rec;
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
        if (located.CurrentDir.isEmpty())
            located.CurrentDir = folder;
        else if (normalised(folder) != normalised(located.CurrentDir))
            located.MultiFolder = true;
    }
    return located;
}
