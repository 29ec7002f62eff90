#include "layout/engine/layoutsettings.h"

#include "platform/i18n.h"

TLayoutSettings LayoutSettings;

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
