#include "engine/presets.h"

#include "core/programoptions.h"
#include "engine/datafile.h"
#include "engine/layoutsettings.h"
#include "platform/filelock.h"
#include "platform/i18n.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

[[noreturn]] void ReportReading(const QString& fileName, const DataFileError& error) {
    throw DataFileError(
        tr_("The presets file \"%1\" cannot be read. %2").arg(fileName, error.message()));
}

[[noreturn]] void ReportSaving(const QString& fileName, const QString& reason) {
    throw DataFileError(tr_("The presets file \"%1\" cannot be saved; it was left as it was. %2")
                            .arg(fileName, reason));
}

// Opens the file in the form it was found in and checks that every record reads in that
// form, so that a damaged file is reported before anything is read from it or written to it.
std::unique_ptr<TDataFile> OpenChecked(const QString& fileName, TDataFile::OpenMode mode) {
    auto file = OpenDataFile(fileName, mode);
    file->RecordCount();
    return file;
}

void MakeFolderFor(const QString& fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw DataFileError(tr_("Cannot create folder \"%1\".").arg(folder));
}

// Every change of the file, the making of an empty one included, holds its lock: another copy
// of the program that changes it meanwhile would otherwise lose its change to ours.
void Lock(const TFileLock& lock) {
    if (!lock.Taken())
        throw DataFileError(lock.Taken().Reason());
}

// An empty file is a presets file without presets. The caller holds the lock.
void CreateIfMissingLocked(const QString& fileName) {
    if (QFileInfo::exists(fileName))
        return;
    if (const TOutcome created = WriteFileSafely(fileName, QByteArray(), TLinkTrust::OwnLinksOnly);
        !created)
        throw DataFileError(created.Reason());
}

void CreateIfMissing(const QString& fileName) {
    if (QFileInfo::exists(fileName))
        return;
    MakeFolderFor(fileName);
    const TFileLock lock(fileName);
    Lock(lock);
    CreateIfMissingLocked(fileName);
}

// More than any presets file holds (a few hundred records of a few hundred bytes); a larger
// one is not copied into memory.
constexpr qint64 MaxPresetsFileBytes = 64 << 20;

// Makes a change on a complete copy of the file, written by the checked writer beside it,
// which puts the copy in the file's place (through a link of the user's, to the file that it
// names) only when the change succeeded and the copy is on disk: a damaged file, a full disk
// or a crash leave the old file whole. The file is read under its lock, which is held until
// the copy is in place. A file whose end is damaged is first kept whole under a name that a
// person finds beside it, and the change goes on with the records that still read; the
// warning for the user lands in warnings.
template <typename Change>
void ChangeFile(const QString& fileName, QStringList& warnings, Change change) {
    try {
        MakeFolderFor(fileName);
        const TFileLock lock(fileName);
        Lock(lock);
        CreateIfMissingLocked(fileName);
        QByteArray content;
        if (const TOutcome read = ReadRegularFile(fileName, MaxPresetsFileBytes, content); !read)
            throw DataFileError(read.Reason());
        qint64 intact = 0;
        {
            const auto original = OpenChecked(fileName, TDataFile::OpenMode::ReadOnly);
            intact = original->IntactSize();
        }
        QString damagedCopy;
        if (intact < content.size()) {
            damagedCopy = DamagedCopyName(fileName);
            if (const TOutcome kept =
                    WriteFileSafely(damagedCopy, content, TLinkTrust::OwnLinksOnly);
                !kept)
                throw DataFileError(tr_("The end of the file \"%1\" is damaged, and a copy of it "
                                        "cannot be kept as \"%2\". %3")
                                        .arg(fileName, damagedCopy, kept.Reason()));
            content.truncate(intact);
        }

        TSafeFileWriter copy(fileName, TLinkTrust::OwnLinksOnly);
        if (!copy.open() || copy.write(content) != content.size())
            throw DataFileError(copy.errorString());
        {
            const auto file = OpenChecked(copy.TemporaryPath(), TDataFile::OpenMode::ReadWrite);
            change(*file);
        }
        if (!copy.Commit())
            throw DataFileError(copy.errorString());
        if (!damagedCopy.isEmpty())
            warnings << DamagedFileWarning(fileName, damagedCopy);
    } catch (const DataFileError& error) {
        ReportSaving(fileName, error.message());
    }
}

// What the user typed is not stored as something else ("z?" for "zł") without a word: texts
// that the file cannot keep stop the save before anything is written.
void RequireStorable(const QString& fileName, const TLayoutSettings& settings) {
    const QStringList texts = UnstorableTexts(settings);
    if (!texts.isEmpty())
        ReportSaving(fileName, tr_("These texts hold characters that the presets file cannot "
                                   "keep:\n%1")
                                   .arg(texts.join(u'\n')));
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

void SortPresets(QStringList& list) {
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int order = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace

QString PresetsFile() {
    return UserDataFolder() + QStringLiteral("/presets.dat");
}

QString PresetNameRefusal(const QString& name) {
    if (name.isEmpty())
        return tr_("Please enter a name for the preset.");
    if (SameName(name, NonePreset) || SameName(name, tr_("<None>")))
        return tr_("\"%1\" stands for the working settings and cannot name a preset.").arg(name);
    if (name.size() > PresetNameMaxLength)
        return tr_("A preset name may have at most %1 characters.").arg(PresetNameMaxLength);
    const bool control =
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (control || StoredDataFileText(name) != name)
        return tr_("The name \"%1\" holds characters that the presets file cannot keep.").arg(name);
    return {};
}

TPresets::TPresets(QString fileName) : fileName_(std::move(fileName)) {}

void TPresets::LoadPresetList() {
    QStringList sections;
    try {
        CreateIfMissing(fileName_);
        OpenChecked(fileName_, TDataFile::OpenMode::ReadOnly)->ReadSections(sections);
    } catch (const DataFileError& error) {
        ReportReading(fileName_, error);
    }
    if (!sections.contains(NonePreset, Qt::CaseInsensitive))
        sections.append(NonePreset);
    SortPresets(sections);
    list_ = sections;
}

void TPresets::LoadPreset(const QString& name, TLayoutSettings& settings) const {
    try {
        CreateIfMissing(fileName_);
        ReadLayoutSettings(*OpenChecked(fileName_, TDataFile::OpenMode::ReadOnly), name, settings);
    } catch (const DataFileError& error) {
        ReportReading(fileName_, error);
    }
}

void TPresets::SavePreset(const QString& name, TLayoutSettings& settings,
                          std::optional<bool> printerLandscape) const {
    RequireStorable(fileName_, settings);
    ChangeFile(fileName_, warnings_, [&](TDataFile& file) {
        // One rewrite for the whole section, then appends: rewriting each key in place would
        // replace the file once per key.
        file.EraseSection(name);
        WriteLayoutSettings(file, name, 0, settings, printerLandscape);
    });
}

void TPresets::RemovePreset(const QString& name) const {
    ChangeFile(fileName_, warnings_, [&](TDataFile& file) { file.EraseSection(name); });
}

void TPresets::Open(const QString& storedPreset, TLayoutSettings& settings) {
    last_.clear();
    try {
        LoadPresetList();
        current_ = storedPreset == NonePreset || list_.contains(storedPreset, Qt::CaseInsensitive)
                       ? storedPreset
                       : NonePreset;
        LoadPreset(current_, settings);
    } catch (const DataFileError&) {
        // The window still opens, on the first run's settings, and reports the file.
        list_ = QStringList{NonePreset};
        current_ = NonePreset;
        const QString pageHeaderCentre = settings.TextPH2;
        settings = DefaultLayoutSettings();
        settings.TextPH2 = pageHeaderCentre;
        throw;
    }
}

bool TPresets::ResetPresetSelection() {
    if (current_ == NonePreset)
        return false;
    last_ = current_;
    current_ = NonePreset;
    return true;
}

void TPresets::ChoosePreset(const QString& comboText, const QString& noneCaption,
                            TLayoutSettings& settings, std::optional<bool> printerLandscape) {
    if (current_ == NonePreset)
        SavePreset(NonePreset, settings, printerLandscape);
    const QString chosen = comboText == noneCaption ? NonePreset : comboText;
    TLayoutSettings loaded = settings;
    LoadPreset(chosen, loaded);
    settings = loaded;
    current_ = chosen;
    last_.clear();
}

bool TPresets::AddPreset(const QString& name, TLayoutSettings& settings,
                         std::optional<bool> printerLandscape) {
    if (!PresetNameRefusal(name).isEmpty())
        return false;
    RequireStorable(fileName_, settings);
    const bool storeWorking = current_ == NonePreset;
    // Both sections in one change of the file, so that it never holds one without the other.
    ChangeFile(fileName_, warnings_, [&](TDataFile& file) {
        if (storeWorking) {
            file.EraseSection(NonePreset);
            WriteLayoutSettings(file, NonePreset, 0, settings, printerLandscape);
        }
        file.EraseSection(name);
        WriteLayoutSettings(file, name, 0, settings, printerLandscape);
    });
    current_ = name;
    // A name that differs only in letter case rewrote that preset's section, which now has
    // the new spelling: the list takes it too.
    const auto same = std::find_if(list_.begin(), list_.end(),
                                   [&](const QString& entry) { return SameName(entry, name); });
    if (same != list_.end()) {
        *same = name;
        SortPresets(list_);
        return false;
    }
    list_.append(name);
    SortPresets(list_);
    return true;
}

bool TPresets::RemoveCurrentPreset() {
    if (current_ == NonePreset)
        return false;
    RemovePreset(current_);
    list_.removeIf([this](const QString& entry) { return SameName(entry, current_); });
    current_ = NonePreset;
    last_.clear();
    return true;
}

QStringList TPresets::ComboEntries(const QString& noneCaption) const {
    QStringList entries;
    for (const QString& name : list_)
        entries.append(name == NonePreset ? noneCaption : name);
    return entries;
}

int TPresets::ComboIndexOfCurrent() const {
    for (int i = 0; i < list_.size(); ++i)
        if (SameName(list_[i], current_))
            return i;
    return -1;
}

QStringList TPresets::TakeWarnings() {
    return std::exchange(warnings_, QStringList());
}

QStringList TPresets::NamedPresets() const {
    QStringList names = list_;
    names.removeAll(NonePreset);
    return names;
}
