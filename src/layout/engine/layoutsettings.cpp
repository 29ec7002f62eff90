/*
 * Reads and writes TLayoutSettings in one section of a TDataFile, driven by tables of member
 * pointers so that each key name, default and range appears once. ScalarKeys covers the bool,
 * integer and double settings of groups 1 and 2, and std::visit dispatches on each member's type.
 * The font, style, text and flag tables cover group 3. Reading fills a copy, clamps it and assigns
 * it whole; writing can be limited to one group, and lets the printer's orientation replace
 * Landscape first. DefaultLayoutSettings and SettingRange give the rest of the program the same
 * table's values.
 */
#include "layout/engine/layoutsettings.h"

#include "layout/engine/datafile.h"
#include "platform/i18n.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace {

// Joins several lambdas into one callable, so std::visit picks the lambda whose parameter matches
// the member pointer's type.
template <typename... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang 14).
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

using ScalarMember =
    std::variant<bool TLayoutSettings::*, int32_t TLayoutSettings::*, double TLayoutSettings::*>;

// The settings of the layout and margins groups, in the order they are written. A default or
// range is written here once: the reader, the writer, the first-run settings, the layout
// window's controls and its model all take them from this table.
struct ScalarKey {
    // 1 for layout, 2 for margins; WriteLayoutSettings writes an entry when asked for its group or
    // for group 0.
    uint8_t group;
    const char* key;
    ScalarMember member;
    // One double holds every default and is converted at use: a bool becomes true for any non-zero
    // value, and an integer takes the truncated value.
    double def;
    // Only ranged entries are clamped, and SettingRange reports limits only for them.
    bool ranged = false;
    double min = 0;
    double max = 0;
};
// A damaged file's value is clamped after reading: Columns read as 40 becomes 15, and MarginL read
// as -3 becomes 0.
constexpr ScalarKey ScalarKeys[] = {
    {1, "Inches", &TLayoutSettings::Inches, 1},
    {1, "Columns", &TLayoutSettings::Columns, 2, true, 1, 15},
    {1, "Rows", &TLayoutSettings::Rows, 3, true, 1, 15},
    // A flag (1 draws the frame), but also the picture's inset in pixels, so any other value
    // from a damaged file would shrink or overflow the picture's rectangle.
    {1, "PictureBorder", &TLayoutSettings::PictureBorder, 1, true, 0, 1},
    {1, "DropShadow", &TLayoutSettings::DropShadow, 0},
    {1, "Spacing", &TLayoutSettings::Spacing, 10, true, 0, 100},
    {1, "CustomSpacing", &TLayoutSettings::CustomSpacing, 0},
    // The percentages of the dimension wizard; anything else in a file is damage.
    {1, "CustomSpacingX", &TLayoutSettings::CustomSpacingX, 0, true, 0, 100},
    {1, "CustomSpacingY", &TLayoutSettings::CustomSpacingY, 0, true, 0, 100},
    {1, "Landscape", &TLayoutSettings::Landscape, 0},
    {1, "RotateBestFit", &TLayoutSettings::RotateBestFit, 0},
    {1, "GrowToFit", &TLayoutSettings::GrowToFit, 0},
    {2, "MarginL", &TLayoutSettings::MarginL, 0, true, 0, 25},
    {2, "MarginT", &TLayoutSettings::MarginT, 0, true, 0, 25},
    {2, "MarginR", &TLayoutSettings::MarginR, 0, true, 0, 25},
    {2, "MarginB", &TLayoutSettings::MarginB, 0, true, 0, 25},
};

// The four label fonts in the order of their key suffixes.
struct FontKey {
    const char* suffix;
    TLabelFont TLayoutSettings::*font;
};
constexpr FontKey FontKeys[] = {{"PH", &TLayoutSettings::FontPH},
                                {"PF", &TLayoutSettings::FontPF},
                                {"CH", &TLayoutSettings::FontCH},
                                {"CF", &TLayoutSettings::FontCF}};

struct StyleKey {
    const char* suffix;
    bool TFontStyles::*flag;
};
constexpr StyleKey StyleKeys[] = {{"Bold", &TFontStyles::Bold},
                                  {"Italic", &TFontStyles::Italic},
                                  {"Underline", &TFontStyles::Underline},
                                  {"StrikeOut", &TFontStyles::StrikeOut}};

struct TextKey {
    const char* key;
    QString TLayoutSettings::*text;
};
constexpr TextKey TextKeys[] = {
    {"TextPH1", &TLayoutSettings::TextPH1}, {"TextPH3", &TLayoutSettings::TextPH3},
    {"TextPF1", &TLayoutSettings::TextPF1}, {"TextPF2", &TLayoutSettings::TextPF2},
    {"TextPF3", &TLayoutSettings::TextPF3}, {"TextCH1", &TLayoutSettings::TextCH1},
    {"TextCH2", &TLayoutSettings::TextCH2}, {"TextCH3", &TLayoutSettings::TextCH3},
    {"TextCF1", &TLayoutSettings::TextCF1}, {"TextCF2", &TLayoutSettings::TextCF2},
    {"TextCF3", &TLayoutSettings::TextCF3}};

struct FlagKey {
    const char* key;
    bool TLayoutSettings::*flag;
};
constexpr FlagKey LabelFlagKeys[] = {{"AlignToCellH", &TLayoutSettings::AlignToCellH},
                                     {"AlignToCellF", &TLayoutSettings::AlignToCellF},
                                     {"InsidePictureH", &TLayoutSettings::InsidePictureH},
                                     {"InsidePictureF", &TLayoutSettings::InsidePictureF},
                                     {"MultilineCF", &TLayoutSettings::MultilineCF}};

// Joins up to three Latin-1 parts into a key: key("FontStyle", "PH", "Bold") gives
// "FontStylePHBold".
QString key(const char* prefix, const char* suffix = "", const char* suffix2 = "") {
    return QLatin1String(prefix) + QLatin1String(suffix) + QLatin1String(suffix2);
}

// Reads and writes one section, so that the key names are spelled once for both directions.
class SettingsSection {
public:
    // Holds references to the file and to the section name, so each instance must be used only
    // while both live; the functions below keep it on their stack.
    SettingsSection(TDataFile& file, const QString& section) : file_(file), section_(section) {}

    bool readBool(const QString& name, bool def) { return file_.ReadBool(section_, name, def); }
    int32_t readInt(const QString& name, int32_t def) {
        return file_.ReadInteger(section_, name, def);
    }
    double readFloat(const QString& name, double def) {
        return file_.ReadFloat(section_, name, def);
    }
    QString readString(const QString& name, const QString& def) {
        return file_.ReadString(section_, name, def);
    }
    void write(const QString& name, bool value) { file_.WriteBool(section_, name, value); }
    void write(const QString& name, int32_t value) { file_.WriteInteger(section_, name, value); }
    void write(const QString& name, double value) { file_.WriteFloat(section_, name, value); }
    void write(const QString& name, const QString& value) {
        file_.WriteString(section_, name, value);
    }

private:
    TDataFile& file_;
    const QString& section_;
};

void readScalar(SettingsSection& s, const ScalarKey& k, TLayoutSettings& r) {
    const QString name = QLatin1String(k.key);
    std::visit(
        Overloaded{[&](bool TLayoutSettings::*m) { r.*m = s.readBool(name, k.def != 0); },
                   [&](int32_t TLayoutSettings::*m) { r.*m = s.readInt(name, int32_t(k.def)); },
                   [&](double TLayoutSettings::*m) { r.*m = s.readFloat(name, k.def); }},
        k.member);
}

void writeScalar(SettingsSection& s, const ScalarKey& k, const TLayoutSettings& v) {
    // The generic lambda passes the member's own type, so overload resolution picks WriteBool,
    // WriteInteger or WriteFloat.
    std::visit([&](auto m) { s.write(QLatin1String(k.key), v.*m); }, k.member);
}

void setDefault(const ScalarKey& k, TLayoutSettings& r) {
    std::visit(Overloaded{[&](bool TLayoutSettings::*m) { r.*m = k.def != 0; },
                          [&](int32_t TLayoutSettings::*m) { r.*m = int32_t(k.def); },
                          [&](double TLayoutSettings::*m) { r.*m = k.def; }},
               k.member);
}

void keepInRange(const ScalarKey& k, TLayoutSettings& r) {
    if (!k.ranged)
        return;
    // Bool members are never clamped, even if marked ranged.
    std::visit(Overloaded{[](bool TLayoutSettings::*) {},
                          [&](int32_t TLayoutSettings::*m) {
                              // Integer limits are the table's doubles, truncated to int32.
                              r.*m = std::clamp(r.*m, int32_t(k.min), int32_t(k.max));
                          },
                          [&](double TLayoutSettings::*m) {
                              // A NaN or infinite double, which clamp cannot order, is replaced by
                              // the default; a finite one is held within [min, max].
                              r.*m = std::isfinite(r.*m) ? std::clamp(r.*m, k.min, k.max) : k.def;
                          }},
               k.member);
}

void readFontsAndLabels(SettingsSection& s, const TLayoutSettings& d, TLayoutSettings& r) {
    // Missing keys take their value from the defaults d, not from the settings being read into.
    for (const FontKey& f : FontKeys)
        (r.*f.font).Name = s.readString(key("FontName", f.suffix), (d.*f.font).Name);
    for (const FontKey& f : FontKeys) {
        const int32_t size = s.readInt(key("FontSize", f.suffix), (d.*f.font).Size);
        (r.*f.font).Size = size > 0 ? size : (d.*f.font).Size;
    }
    for (const FontKey& f : FontKeys)
        (r.*f.font).Color = s.readInt(key("FontColor", f.suffix), (d.*f.font).Color);
    for (const FontKey& f : FontKeys) {
        TFontStyles& style = (r.*f.font).Style;
        // Styles start cleared, and each missing style key reads as off, so a file without style
        // keys gives plain fonts, not the defaults' styles.
        style = {};
        for (const StyleKey& k : StyleKeys)
            style.*k.flag = s.readBool(key("FontStyle", f.suffix, k.suffix), false);
    }
    for (const TextKey& t : TextKeys)
        r.*t.text = s.readString(key(t.key), d.*t.text);
    for (const FlagKey& k : LabelFlagKeys)
        r.*k.flag = s.readBool(key(k.key), d.*k.flag);
    // Only the low byte is kept: a stored 258 becomes 2.
    r.AlignCF = static_cast<uint8_t>(s.readInt(QStringLiteral("AlignCF"), d.AlignCF) & 0xFF);
}

void writeFontsAndLabels(SettingsSection& s, const TLayoutSettings& v) {
    for (const FontKey& f : FontKeys)
        s.write(key("FontName", f.suffix), (v.*f.font).Name);
    for (const FontKey& f : FontKeys)
        s.write(key("FontSize", f.suffix), (v.*f.font).Size);
    for (const FontKey& f : FontKeys)
        s.write(key("FontColor", f.suffix), (v.*f.font).Color);
    for (const FontKey& f : FontKeys)
        for (const StyleKey& k : StyleKeys)
            s.write(key("FontStyle", f.suffix, k.suffix), (v.*f.font).Style.*k.flag);
    for (const TextKey& t : TextKeys)
        s.write(key(t.key), v.*t.text);
    for (const FlagKey& k : LabelFlagKeys)
        s.write(key(k.key), v.*k.flag);
    // Cast to int32_t so that the integer overload, and so WriteInteger, stores it.
    s.write(QStringLiteral("AlignCF"), static_cast<int32_t>(v.AlignCF));
}

} // namespace

TLayoutSettings DefaultLayoutSettings() {
    TLayoutSettings s;
    // Scalars take the table defaults first; fonts and texts have no table entry and are set
    // below.
    for (const ScalarKey& k : ScalarKeys)
        setDefault(k, s);
    s.FontPH = {QStringLiteral("Arial Black"), 24, 255, {}};
    s.FontPF = {QStringLiteral("Arial"), 12, 0, {}};
    s.FontCH = {QStringLiteral("Arial"), 10, 0, {}};
    s.FontCF = {QStringLiteral("Arial"), 10, 0, {}};
    s.TextPF1 = QStringLiteral("&f");
    s.TextPF2 = tr_("Printed &d");
    s.TextPF3 = QStringLiteral("&p / &P");
    s.TextCF3 = QStringLiteral("\\F");
    s.AlignToCellH = true;
    return s;
}

TSettingRange SettingRange(int32_t TLayoutSettings::*setting) {
    for (const ScalarKey& k : ScalarKeys) {
        // Looks only at int32 members; a setting that is unranged, a bool, a double or absent from
        // the table gets the full int32 range.
        const auto* member = std::get_if<int32_t TLayoutSettings::*>(&k.member);
        if (member && *member == setting && k.ranged)
            return {int32_t(k.min), int32_t(k.max)};
    }
    return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}

void KeepLayoutSettingsInRange(TLayoutSettings& settings) {
    for (const ScalarKey& k : ScalarKeys)
        keepInRange(k, settings);
}

void ReadLayoutSettings(TDataFile& file, const QString& section, TLayoutSettings& settings) {
    SettingsSection s(file, section);
    const TLayoutSettings d = DefaultLayoutSettings();
    // Read into a copy, so that a failure half-way leaves the settings as a whole, and
    // the values without a key (TextPH2) come along unchanged.
    TLayoutSettings r = settings;
    for (const ScalarKey& k : ScalarKeys)
        readScalar(s, k, r);
    readFontsAndLabels(s, d, r);
    // Clamping runs on the whole copy after every key is read, just before the copy replaces
    // settings.
    KeepLayoutSettingsInRange(r);
    settings = r;
}

void WriteLayoutSettings(TDataFile& file, const QString& section, uint8_t group,
                         TLayoutSettings& settings, std::optional<bool> printerLandscape) {
    SettingsSection s(file, section);
    // v aliases settings, so the scalars written below include the Landscape value set just after.
    const TLayoutSettings& v = settings;
    // The printer's orientation replaces Landscape only when the layout group is written, and it
    // changes the caller's settings, not only the file.
    if ((group == 0 || group == 1) && printerLandscape)
        settings.Landscape = *printerLandscape;
    for (const ScalarKey& k : ScalarKeys)
        if (group == 0 || group == k.group)
            writeScalar(s, k, v);
    if (group == 0 || group == 3)
        writeFontsAndLabels(s, v);
}
