/*
 * Maps each program option to a settings section and key, and reads or writes TOptions through
 * that one table. ReadOptions walks every entry in table order, and std::visit picks the reader
 * for the member's type, falling back to what a default-built TOptions holds. It then swaps a
 * missing cache folder for the default one. WriteOptions writes only the fields it is given,
 * finding each one's key by searching the table.
 */
#include "core/options.h"

#include "platform/settingsstore.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace {

const QString OptionsSection = QStringLiteral("Options");
const QString ViewerSection = QStringLiteral("Viewer");

// Where each option lives. The defaults are those of a TOptions made by hand, so that a
// default is written in one place only. The order is the order of reading.
struct OptionKey {
    // Refers to one of the two section strings above; they are defined earlier in this file, so
    // they are built before the table that refers to them.
    const QString& section;
    const char* name;
    TOptionField field;
};
// keyOf returns the first entry whose field matches, so a field listed twice is written only under
// its first key.
const OptionKey OptionKeys[] = {
    {OptionsSection, "ShowPicture", &TOptions::ShowPicture},
    {ViewerSection, "ShowFilename", &TOptions::ShowFilename},
    {ViewerSection, "ShowExposureData", &TOptions::ShowExposureData},
    {ViewerSection, "ShowFileData", &TOptions::ShowFileData},
    {ViewerSection, "ShowAdvanced", &TOptions::ShowAdvanced},
    {ViewerSection, "ShowPrintMark", &TOptions::ShowPrintMark},
    {ViewerSection, "Reduce", &TOptions::Reduce},
    {ViewerSection, "Magnify", &TOptions::Magnify},
    {ViewerSection, "ResetZoom", &TOptions::ResetZoom},
    {ViewerSection, "MouseWheelZoom", &TOptions::MouseWheelZoom},
    {OptionsSection, "ThumbsWidth", &TOptions::ThumbsWidth},
    {OptionsSection, "ThumbsHeight", &TOptions::ThumbsHeight},
    {OptionsSection, "ThumbsAspect", &TOptions::ThumbsAspect},
    {OptionsSection, "ReadThumbsAdvance", &TOptions::ReadThumbsAdvance},
    {OptionsSection, "ThumbsHideCaptions", &TOptions::ThumbsHideCaptions},
    {OptionsSection, "ThumbsCompress", &TOptions::ThumbsCompress},
    {OptionsSection, "CacheThumbs", &TOptions::CacheThumbs},
    {OptionsSection, "ExifThumbs", &TOptions::ExifThumbs},
    {OptionsSection, "CacheSingleFile", &TOptions::CacheSingleFile},
    {OptionsSection, "CacheFileLocation", &TOptions::CacheFileLocation},
    {OptionsSection, "SpecificFolder", &TOptions::SpecificFolder},
    {OptionsSection, "StartupFolder", &TOptions::StartupFolder},
};

// One value read with the store's reader for its type.
struct Reader {
    const TSettingsStore& store;
    const OptionKey& key;
    TOptions& options;
    const TOptions& defaults;

    QString name() const { return QLatin1String(key.name); }
    // One overload per member type the variant can hold; std::visit does not compile if the
    // variant gains a type without one here.
    void operator()(bool TOptions::*f) const {
        options.*f = store.ReadBool(key.section, name(), defaults.*f);
    }
    void operator()(int32_t TOptions::*f) const {
        options.*f = store.ReadInteger(key.section, name(), defaults.*f);
    }
    void operator()(double TOptions::*f) const {
        options.*f = store.ReadFloat(key.section, name(), defaults.*f);
    }
    void operator()(QString TOptions::*f) const {
        options.*f = store.ReadString(key.section, name(), defaults.*f);
    }
};

struct Writer {
    TSettingsStore& store;
    const OptionKey& key;
    const TOptions& options;

    QString name() const { return QLatin1String(key.name); }
    void operator()(bool TOptions::*f) const { store.WriteBool(key.section, name(), options.*f); }
    void operator()(int32_t TOptions::*f) const {
        store.WriteInteger(key.section, name(), options.*f);
    }
    void operator()(double TOptions::*f) const {
        store.WriteFloat(key.section, name(), options.*f);
    }
    void operator()(QString TOptions::*f) const {
        store.WriteString(key.section, name(), options.*f);
    }
};

// A linear search over the table; a field missing from it throws rather than being skipped.
const OptionKey& keyOf(const TOptionField& field) {
    for (const OptionKey& key : OptionKeys) {
        if (key.field == field)
            return key;
    }
    throw std::logic_error("an option field without a key in the settings store");
}

} // namespace

TOptions ReadOptions(const TSettingsStore& store) {
    // Default-built, so each missing or unreadable value takes the default written in the TOptions
    // definition.
    const TOptions defaults;
    TOptions options;
    for (const OptionKey& key : OptionKeys)
        std::visit(Reader{store, key, options, defaults}, key.field);
    // After reading, a stored folder that is empty or no longer exists becomes
    // DefaultThumbsFolder().
    options.CacheFileLocation = CacheFolderOrDefault(options.CacheFileLocation);
    return options;
}

// Fields not named are left alone: a list holding only &TOptions::Reduce writes just
// Viewer/Reduce.
void WriteOptions(TSettingsStore& store, const TOptions& options,
                  std::initializer_list<TOptionField> fields) {
    for (const TOptionField& field : fields) {
        const OptionKey& key = keyOf(field);
        std::visit(Writer{store, key, options}, key.field);
    }
}

QString CacheFolderOrDefault(const QString& stored) {
    // Checks only that the path is an existing folder, not that it can be written.
    if (stored.isEmpty() || !QFileInfo(stored).isDir())
        return DefaultThumbsFolder();
    return stored;
}

QString DefaultThumbsFolder() {
    // The result always ends with "/".
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/thumbs/");
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
