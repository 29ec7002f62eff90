/*
 * Ties every keyed layout setting to a key of a record-file section through one table, LayoutKeys,
 * which pairs each key with its field, the range its value must keep and the group it is written
 * with. The generic routines ReadSettings, WriteSettings, KeepSettingsInRange and FindSettingKey
 * do the work from that table. TRecordFileValues lets them read and write a TDataFile. Reading
 * starts from DefaultLayoutSettings() and fills a copy before assigning it. Writing turns the
 * caller's group number into a group mask. UnstorableTexts checks the table's string fields
 * against what the file would store.
 */
#include "engine/layoutsettings.h"

#include "engine/datafile.h"
#include "platform/i18n.h"

#include <limits>

namespace {

using S = TLayoutSettings;
using F = TLabelFont;
using Y = TFontStyles;
// Every key below uses P as its section, while ReadLayoutSettings and WriteLayoutSettings hand
// their own section argument to the table routines.
constexpr const char* P = CallersSection;

// The groups of WriteLayoutSettings.
constexpr TSettingGroups LayoutGroup = 1, MarginsGroup = 2, LabelsGroup = 4;

// The ranges the layout window's controls offer.
constexpr TValueRange GridCount = Between(1, 15);
// Used for CustomSpacingX and CustomSpacingY, which are doubles, so the bounds apply to real
// values.
constexpr TValueRange Percent = Between(0, 100);
// Applied to each side separately: with MarginL and MarginR both at 25, half of the printable
// width is left.
constexpr TValueRange Margin = Between(0, 25);
// A font of no size takes its default size.
constexpr TValueRange FontSize = BetweenOrDefault(1, std::numeric_limits<int32_t>::max());

// The keys in the order they are written, which is their order in a newly written section.
// The layout window's controls and its model take the ranges from here; the defaults are
// those of DefaultLayoutSettings().
constexpr TSettingKey<TLayoutSettings> LayoutKeys[] = {
    {P, "Inches", &S::Inches, AnyValue, LayoutGroup},
    {P, "Columns", &S::Columns, GridCount, LayoutGroup},
    {P, "Rows", &S::Rows, GridCount, LayoutGroup},
    // A flag (1 draws the frame), but also the picture's inset in pixels, so any other value
    // from a damaged file would shrink or overflow the picture's rectangle.
    {P, "PictureBorder", &S::PictureBorder, Between(0, 1), LayoutGroup},
    {P, "DropShadow", &S::DropShadow, AnyValue, LayoutGroup},
    // Taken off both sides of a cell: at half of it or more, the cell had no room left.
    {P, "Spacing", &S::Spacing, Between(0, 49), LayoutGroup},
    {P, "CustomSpacing", &S::CustomSpacing, AnyValue, LayoutGroup},
    // The percentages of the dimension wizard; anything else in a file is damage.
    {P, "CustomSpacingX", &S::CustomSpacingX, Percent, LayoutGroup},
    {P, "CustomSpacingY", &S::CustomSpacingY, Percent, LayoutGroup},
    {P, "Landscape", &S::Landscape, AnyValue, LayoutGroup},
    {P, "RotateBestFit", &S::RotateBestFit, AnyValue, LayoutGroup},
    {P, "GrowToFit", &S::GrowToFit, AnyValue, LayoutGroup},
    {P, "MarginL", &S::MarginL, Margin, MarginsGroup},
    {P, "MarginT", &S::MarginT, Margin, MarginsGroup},
    {P, "MarginR", &S::MarginR, Margin, MarginsGroup},
    {P, "MarginB", &S::MarginB, Margin, MarginsGroup},
    {P, "FontNamePH", At<&S::FontPH, &F::Name>, AnyValue, LabelsGroup},
    {P, "FontNamePF", At<&S::FontPF, &F::Name>, AnyValue, LabelsGroup},
    {P, "FontNameCH", At<&S::FontCH, &F::Name>, AnyValue, LabelsGroup},
    {P, "FontNameCF", At<&S::FontCF, &F::Name>, AnyValue, LabelsGroup},
    {P, "FontSizePH", At<&S::FontPH, &F::Size>, FontSize, LabelsGroup},
    {P, "FontSizePF", At<&S::FontPF, &F::Size>, FontSize, LabelsGroup},
    {P, "FontSizeCH", At<&S::FontCH, &F::Size>, FontSize, LabelsGroup},
    {P, "FontSizeCF", At<&S::FontCF, &F::Size>, FontSize, LabelsGroup},
    {P, "FontColorPH", At<&S::FontPH, &F::Color>, AnyColour, LabelsGroup},
    {P, "FontColorPF", At<&S::FontPF, &F::Color>, AnyColour, LabelsGroup},
    {P, "FontColorCH", At<&S::FontCH, &F::Color>, AnyColour, LabelsGroup},
    {P, "FontColorCF", At<&S::FontCF, &F::Color>, AnyColour, LabelsGroup},
    {P, "FontStylePHBold", At<&S::FontPH, &F::Style, &Y::Bold>, AnyValue, LabelsGroup},
    {P, "FontStylePHItalic", At<&S::FontPH, &F::Style, &Y::Italic>, AnyValue, LabelsGroup},
    {P, "FontStylePHUnderline", At<&S::FontPH, &F::Style, &Y::Underline>, AnyValue, LabelsGroup},
    {P, "FontStylePHStrikeOut", At<&S::FontPH, &F::Style, &Y::StrikeOut>, AnyValue, LabelsGroup},
    {P, "FontStylePFBold", At<&S::FontPF, &F::Style, &Y::Bold>, AnyValue, LabelsGroup},
    {P, "FontStylePFItalic", At<&S::FontPF, &F::Style, &Y::Italic>, AnyValue, LabelsGroup},
    {P, "FontStylePFUnderline", At<&S::FontPF, &F::Style, &Y::Underline>, AnyValue, LabelsGroup},
    {P, "FontStylePFStrikeOut", At<&S::FontPF, &F::Style, &Y::StrikeOut>, AnyValue, LabelsGroup},
    {P, "FontStyleCHBold", At<&S::FontCH, &F::Style, &Y::Bold>, AnyValue, LabelsGroup},
    {P, "FontStyleCHItalic", At<&S::FontCH, &F::Style, &Y::Italic>, AnyValue, LabelsGroup},
    {P, "FontStyleCHUnderline", At<&S::FontCH, &F::Style, &Y::Underline>, AnyValue, LabelsGroup},
    {P, "FontStyleCHStrikeOut", At<&S::FontCH, &F::Style, &Y::StrikeOut>, AnyValue, LabelsGroup},
    {P, "FontStyleCFBold", At<&S::FontCF, &F::Style, &Y::Bold>, AnyValue, LabelsGroup},
    {P, "FontStyleCFItalic", At<&S::FontCF, &F::Style, &Y::Italic>, AnyValue, LabelsGroup},
    {P, "FontStyleCFUnderline", At<&S::FontCF, &F::Style, &Y::Underline>, AnyValue, LabelsGroup},
    {P, "FontStyleCFStrikeOut", At<&S::FontCF, &F::Style, &Y::StrikeOut>, AnyValue, LabelsGroup},
    {P, "TextPH1", &S::TextPH1, AnyValue, LabelsGroup},
    {P, "TextPH3", &S::TextPH3, AnyValue, LabelsGroup},
    {P, "TextPF1", &S::TextPF1, AnyValue, LabelsGroup},
    {P, "TextPF2", &S::TextPF2, AnyValue, LabelsGroup},
    {P, "TextPF3", &S::TextPF3, AnyValue, LabelsGroup},
    {P, "TextCH1", &S::TextCH1, AnyValue, LabelsGroup},
    {P, "TextCH2", &S::TextCH2, AnyValue, LabelsGroup},
    {P, "TextCH3", &S::TextCH3, AnyValue, LabelsGroup},
    {P, "TextCF1", &S::TextCF1, AnyValue, LabelsGroup},
    {P, "TextCF2", &S::TextCF2, AnyValue, LabelsGroup},
    {P, "TextCF3", &S::TextCF3, AnyValue, LabelsGroup},
    {P, "AlignToCellH", &S::AlignToCellH, AnyValue, LabelsGroup},
    {P, "AlignToCellF", &S::AlignToCellF, AnyValue, LabelsGroup},
    {P, "InsidePictureH", &S::InsidePictureH, AnyValue, LabelsGroup},
    {P, "InsidePictureF", &S::InsidePictureF, AnyValue, LabelsGroup},
    {P, "MultilineCF", &S::MultilineCF, AnyValue, LabelsGroup},
    // Any byte: an alignment the renderer does not know draws no multi-line footer.
    {P, "AlignCF", &S::AlignCF, AnyValue, LabelsGroup},
};

// The record file seen as a store of values.
class TRecordFileValues final : public TValueStore {
public:
    // Keeps only a reference, so the file must outlive the store. ReadLayoutSettings uses a
    // temporary and WriteLayoutSettings a local, and both end before the call returns.
    explicit TRecordFileValues(TDataFile& file) : file_(file) {}

    bool ReadBool(const QString& section, const QString& name, bool def) const override {
        return file_.ReadBool(section, name, def);
    }
    int32_t ReadInteger(const QString& section, const QString& name, int32_t def) const override {
        return file_.ReadInteger(section, name, def);
    }
    double ReadFloat(const QString& section, const QString& name, double def) const override {
        return file_.ReadFloat(section, name, def);
    }
    QString ReadString(const QString& section, const QString& name,
                       const QString& def) const override {
        return file_.ReadString(section, name, def);
    }
    // A negative result from ReadStream means the key could not be read, which becomes nullopt
    // rather than an empty block.
    std::optional<QByteArray> ReadBlock(const QString& section,
                                        const QString& name) const override {
        QByteArray bytes;
        if (file_.ReadStream(section, name, bytes) < 0)
            return std::nullopt;
        return bytes;
    }
    // ReadData is called with no buffer and a size of 0 only for the sign of its result: zero or
    // more counts as present.
    bool ValueExists(const QString& section, const QString& name) const override {
        return file_.ReadData(section, name, nullptr, 0) >= 0;
    }
    void WriteBool(const QString& section, const QString& name, bool value) override {
        file_.WriteBool(section, name, value);
    }
    void WriteInteger(const QString& section, const QString& name, int32_t value) override {
        file_.WriteInteger(section, name, value);
    }
    void WriteFloat(const QString& section, const QString& name, double value) override {
        file_.WriteFloat(section, name, value);
    }
    void WriteString(const QString& section, const QString& name, const QString& value) override {
        file_.WriteString(section, name, value);
    }
    void WriteBinary(const QString& section, const QString& name,
                     const QByteArray& bytes) override {
        file_.WriteStream(section, name, bytes);
    }
    // Removes the whole key from the section.
    void DeleteValue(const QString& section, const QString& name) override {
        file_.DeleteKey(section, name);
    }

private:
    TDataFile& file_;
};

} // namespace

// LayoutKeys has static storage, so the table handed out stays valid for the program's run.
TSettingsTable<TLayoutSettings> LayoutSettingsTable() {
    return LayoutKeys;
}

// Members not set here keep the zero or empty values of TLayoutSettings, so DropShadow, the
// margins and the cell header texts start off or empty.
TLayoutSettings DefaultLayoutSettings() {
    TLayoutSettings s;
    s.Inches = true;
    s.Columns = 2;
    s.Rows = 3;
    s.PictureBorder = 1;
    s.Spacing = 10;
    // Colour 255 puts the full value in the low (red) byte with green and blue at 0, so the page
    // header starts in pure red; {} leaves all four style flags off.
    s.FontPH = {QStringLiteral("Arial Black"), 24, 255, {}};
    s.FontPF = {QStringLiteral("Arial"), 12, 0, {}};
    s.FontCH = {QStringLiteral("Arial"), 10, 0, {}};
    s.FontCF = {QStringLiteral("Arial"), 10, 0, {}};
    // "&f" expands to TMacroEnv::CurrentDir.
    s.TextPF1 = QStringLiteral("&f");
    s.TextPF2 = tr_("Printed &d");
    // With three pages, LastPage is 2, so page 1 reads "1 / 3".
    s.TextPF3 = QStringLiteral("&p / &P");
    // The two characters \F, which expand to the picture's file name with its extension.
    s.TextCF3 = QStringLiteral("\\F");
    s.AlignToCellH = true;
    return s;
}

// Finds the key by its member pointer. For example, &TLayoutSettings::Spacing gives {0, 49} and
// Columns gives {1, 15}. Bounds are cast to int32_t, which holds for every int32_t range in the
// table.
TSettingRange SettingRange(int32_t TLayoutSettings::*setting) {
    const TSettingKey<TLayoutSettings>* key = FindSettingKey(LayoutSettingsTable(), setting);
    if (!key || !key->Range.Limited())
        return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    return {int32_t(key->Range.Min), int32_t(key->Range.Max)};
}

void KeepLayoutSettingsInRange(TLayoutSettings& settings) {
    // The defaults serve as the replacement values where a setting cannot be brought into its
    // range, such as a font size of 0.
    KeepSettingsInRange(LayoutSettingsTable(), settings, DefaultLayoutSettings());
}

void ReadLayoutSettings(TDataFile& file, const QString& section, TLayoutSettings& settings) {
    // Read into a copy, so that a failure half-way leaves the settings as a whole, and
    // the values without a key (TextPH2) come along unchanged.
    TLayoutSettings r = DefaultLayoutSettings();
    r.TextPH2 = settings.TextPH2;
    // AllSettingGroups reads every key whatever its group. The temporary adapter lives until the
    // end of this statement, which is long enough for ReadSettings.
    ReadSettings(TRecordFileValues(file), LayoutSettingsTable(), r, AllSettingGroups, section);
    // Reached only when ReadSettings returns normally, so the caller's settings are replaced in
    // one assignment.
    settings = r;
}

void WriteLayoutSettings(TDataFile& file, const QString& section, uint8_t group,
                         TLayoutSettings& settings, std::optional<bool> printerLandscape) {
    // Changes the caller's settings as well as what is written, so the window keeps the printer's
    // orientation after saving.
    if ((group == 0 || group == 1) && printerLandscape)
        settings.Landscape = *printerLandscape;
    // Caller numbers and mask bits differ: group 3 becomes LabelsGroup (4), and group 4 or higher
    // gives mask 0, for which no key is written.
    const TSettingGroups groups = group == 0   ? AllSettingGroups
                                  : group == 1 ? LayoutGroup
                                  : group == 2 ? MarginsGroup
                                  : group == 3 ? LabelsGroup
                                               : 0;
    TRecordFileValues values(file);
    WriteSettings(values, LayoutSettingsTable(), settings, groups, section);
}

// Only keys whose field is a QString are checked, so font names and label texts are covered but
// TextPH2, which has no key, is not.
QStringList UnstorableTexts(const TLayoutSettings& settings) {
    QStringList texts;
    for (const TSettingKey<TLayoutSettings>& key : LayoutSettingsTable()) {
        const auto* field = std::get_if<TFieldOf<TLayoutSettings, QString>>(&key.Field);
        if (!field)
            continue;
        const QString& text = field->In(settings);
        // A text is unstorable when storing it would change it. The contains check lists a text
        // shared by several keys, such as the same font name for CH and CF, only once.
        if (StoredDataFileText(text) != text && !texts.contains(text))
            texts.append(text);
    }
    return texts;
}
