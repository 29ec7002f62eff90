#include "layout/engine/layoutsettings.h"

#include "layout/engine/datafile.h"
#include "platform/i18n.h"

#include <algorithm>
#include <cmath>

TLayoutSettings DefaultLayoutSettings() {
    TLayoutSettings s;
    s.Inches = true;
    s.Columns = 2;
    s.Rows = 3;
    s.PictureBorder = 1;
    s.Spacing = 10;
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

namespace {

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

QString key(const char* prefix, const char* suffix = "", const char* suffix2 = "") {
    return QLatin1String(prefix) + QLatin1String(suffix) + QLatin1String(suffix2);
}

// The percentages of the dimension wizard; anything else in a file is damage.
double spacingPercent(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0;
}

// Reads and writes one section, so that the key names are spelled once for both directions.
class SettingsSection {
public:
    SettingsSection(TDataFile& file, const QString& section) : file_(file), section_(section) {}

    bool readBool(const QString& name, bool def) { return file_.ReadBool(section_, name, def); }
    int32_t readInt(const QString& name, int32_t def) {
        return file_.ReadInteger(section_, name, def);
    }
    int32_t readInt(const QString& name, int32_t def, int32_t lo, int32_t hi) {
        return std::clamp(readInt(name, def), lo, hi);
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

constexpr int32_t MinCells = 1, MaxCells = 15;
constexpr int32_t MaxSpacing = 100;
constexpr int32_t MaxMargin = 25;

void readFontsAndLabels(SettingsSection& s, const TLayoutSettings& d, TLayoutSettings& r) {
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
        style = {};
        for (const StyleKey& k : StyleKeys)
            style.*k.flag = s.readBool(key("FontStyle", f.suffix, k.suffix), false);
    }
    for (const TextKey& t : TextKeys)
        r.*t.text = s.readString(key(t.key), d.*t.text);
    for (const FlagKey& k : LabelFlagKeys)
        r.*k.flag = s.readBool(key(k.key), d.*k.flag);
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
    s.write(QStringLiteral("AlignCF"), static_cast<int32_t>(v.AlignCF));
}

} // namespace

void ReadLayoutSettings(TDataFile& file, const QString& section, TLayoutSettings& settings) {
    SettingsSection s(file, section);
    const TLayoutSettings d = DefaultLayoutSettings();
    // Read into a copy, so that a failure half-way leaves the settings as a whole, and
    // the values without a key (TextPH2) come along unchanged.
    TLayoutSettings r = settings;
    r.Inches = s.readBool(QStringLiteral("Inches"), d.Inches);
    r.Columns = s.readInt(QStringLiteral("Columns"), d.Columns, MinCells, MaxCells);
    r.Rows = s.readInt(QStringLiteral("Rows"), d.Rows, MinCells, MaxCells);
    // A flag (1 draws the frame), but also the picture's inset in pixels, so any other value
    // from a damaged file would shrink or overflow the picture's rectangle.
    r.PictureBorder = s.readInt(QStringLiteral("PictureBorder"), d.PictureBorder, 0, 1);
    r.DropShadow = s.readBool(QStringLiteral("DropShadow"), d.DropShadow);
    r.Spacing = s.readInt(QStringLiteral("Spacing"), d.Spacing, 0, MaxSpacing);
    r.CustomSpacing = s.readBool(QStringLiteral("CustomSpacing"), d.CustomSpacing);
    r.CustomSpacingX =
        spacingPercent(s.readFloat(QStringLiteral("CustomSpacingX"), d.CustomSpacingX));
    r.CustomSpacingY =
        spacingPercent(s.readFloat(QStringLiteral("CustomSpacingY"), d.CustomSpacingY));
    r.RotateBestFit = s.readBool(QStringLiteral("RotateBestFit"), d.RotateBestFit);
    r.GrowToFit = s.readBool(QStringLiteral("GrowToFit"), d.GrowToFit);
    r.MarginL = s.readInt(QStringLiteral("MarginL"), d.MarginL, 0, MaxMargin);
    r.MarginT = s.readInt(QStringLiteral("MarginT"), d.MarginT, 0, MaxMargin);
    r.MarginR = s.readInt(QStringLiteral("MarginR"), d.MarginR, 0, MaxMargin);
    r.MarginB = s.readInt(QStringLiteral("MarginB"), d.MarginB, 0, MaxMargin);
    r.Landscape = s.readBool(QStringLiteral("Landscape"), d.Landscape);
    readFontsAndLabels(s, d, r);
    settings = r;
}

void WriteLayoutSettings(TDataFile& file, const QString& section, uint8_t group,
                         TLayoutSettings& settings, std::optional<bool> printerLandscape) {
    SettingsSection s(file, section);
    const TLayoutSettings& v = settings;
    if (group == 0 || group == 1) {
        if (printerLandscape)
            settings.Landscape = *printerLandscape;
        s.write(QStringLiteral("Inches"), v.Inches);
        s.write(QStringLiteral("Columns"), v.Columns);
        s.write(QStringLiteral("Rows"), v.Rows);
        s.write(QStringLiteral("PictureBorder"), v.PictureBorder);
        s.write(QStringLiteral("DropShadow"), v.DropShadow);
        s.write(QStringLiteral("Spacing"), v.Spacing);
        s.write(QStringLiteral("CustomSpacing"), v.CustomSpacing);
        s.write(QStringLiteral("CustomSpacingX"), v.CustomSpacingX);
        s.write(QStringLiteral("CustomSpacingY"), v.CustomSpacingY);
        s.write(QStringLiteral("Landscape"), v.Landscape);
        s.write(QStringLiteral("RotateBestFit"), v.RotateBestFit);
        s.write(QStringLiteral("GrowToFit"), v.GrowToFit);
    }
    if (group == 0 || group == 2) {
        s.write(QStringLiteral("MarginL"), v.MarginL);
        s.write(QStringLiteral("MarginT"), v.MarginT);
        s.write(QStringLiteral("MarginR"), v.MarginR);
        s.write(QStringLiteral("MarginB"), v.MarginB);
    }
    if (group == 0 || group == 3)
        writeFontsAndLabels(s, v);
}
