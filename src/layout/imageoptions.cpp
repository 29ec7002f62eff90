/*
 * Runs the "Image Settings" dialog over a referenced TOutputSettings. Each showing refills the
 * three number edits and the colour from those settings. The swatch buttons and "More Colors..."
 * all go through SelectSwatch to SetColor, which keeps color_ and the button's icon in step. OK
 * passes the edit texts and color_ to ImageOptionsFromInput, copies the result into the settings
 * and then writes it to the settings store. The dialog closes even when that write fails.
 */
#include "layout/imageoptions.h"
#include "layout/named.h"

#include "engine/colorvalue.h"
#include "layout/outputsettingsio.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace {

// A text that is not a whole decimal number keeps the current value.
int32_t NumberOr(const QString& text, int32_t current) {
    bool ok = false;
    // Converts the trimmed text as base 10: " 800 " gives 800, while "" or "8a" fails and keeps
    // current.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : current;
}

QIcon SwatchIcon(int32_t color, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(ColorFromValue(color));
    return QIcon(pixmap);
}

} // namespace

std::optional<TOutputSettings> ImageOptionsFromInput(const TOutputSettings& current,
                                                     const QString& width, const QString& height,
                                                     const QString& resolution, int32_t color) {
    const int32_t w = NumberOr(width, current.OutImageWidth);
    const int32_t h = NumberOr(height, current.OutImageHeight);
    int32_t dpi = NumberOr(resolution, current.OutImageDpi);
    // The zero test runs after the fallback, so an empty edit keeps the current value and only a
    // typed 0, or a current value of 0, is refused.
    if (w == 0 || h == 0 || dpi == 0)
        return std::nullopt;
    dpi = std::max(dpi, TOutputSettings::MinImageDpi);
    TOutputSettings s = current;
    // For example, a width of "300" becomes MinImageSide whenever that constant is larger, and
    // negative values are raised the same way.
    s.OutImageWidth = std::max(w, TOutputSettings::MinImageSide);
    s.OutImageHeight = std::max(h, TOutputSettings::MinImageSide);
    s.OutImageDpi = std::min(dpi, TOutputSettings::MaxImageDpi);
    // Only the low 24 bits are kept; any higher byte is dropped.
    s.OutImageColor = color & 0xFFFFFF;
    return s;
}

// Office-style palette: eight hues in five shades, black first, white last (RGB as written).
const std::array<int32_t, 40> TImageOptionsForm::Swatches = [] {
    constexpr std::array<uint32_t, 40> rgb{
        0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
        0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
        0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
        0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
        0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
    std::array<int32_t, 40> values{};
    for (size_t i = 0; i < rgb.size(); ++i)
        values[i] = ValueFromColor(QColor(QRgb(rgb[i])));
    return values;
}();

TImageOptionsForm::TImageOptionsForm(TOutputSettings& output, QWidget* parent)
    : QDialog(parent), output_(output) {
    setWindowTitle(tr_("Image Settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const auto numberEdit = [this](int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(maxLength);
        // A maximum length of 5 goes with a range up to 99999, and 4 with up to 9999. Because the
        // bottom is 0, no minus sign can be typed. The text can still be left empty.
        edit->setValidator(new QIntValidator(0, maxLength == 5 ? 99999 : 9999, edit));
        return edit;
    };
    widthEdit_ = Named(numberEdit(5), "widthEdit");
    heightEdit_ = Named(numberEdit(5), "heightEdit");
    resolutionEdit_ = Named(numberEdit(4), "resolutionEdit");

    colorButton_ = Named(new QToolButton(this), "colorButton");
    colorButton_->setPopupMode(QToolButton::InstantPopup);
    colorButton_->setIconSize(QSize(48, 14));
    auto* menu = new QMenu(colorButton_);
    auto* palette = new QWidget(menu);
    auto* grid = new QGridLayout(palette);
    grid->setSpacing(2);
    for (int i = 0; i < int(Swatches.size()); ++i) {
        auto* swatch = new QToolButton(palette);
        swatch->setIcon(SwatchIcon(Swatches[i], QSize(14, 14)));
        swatch->setAutoRaise(true);
        // The menu is closed first, so that the popup is gone before a colour dialog opens.
        connect(swatch, &QToolButton::clicked, this, [this, menu, i] {
            menu->close();
            SelectSwatch(i);
        });
        // Eight columns give rows 0 to 4 for the 40 swatches: swatch 13 sits in row 1, column 5.
        // Row 5 is left for "More Colors...".
        grid->addWidget(swatch, i / 8, i % 8);
    }
    auto* more = new QPushButton(tr_("More Colors..."), palette);
    more->setToolTip(tr_("More Color"));
    connect(more, &QPushButton::clicked, this, [this, menu] {
        menu->close();
        // Swatches.size() is one past the last swatch, which makes SelectSwatch open the full
        // colour dialog.
        SelectSwatch(int(Swatches.size()));
    });
    grid->addWidget(more, 5, 0, 1, 8);
    // The whole palette grid becomes the menu's single item.
    auto* paletteAction = new QWidgetAction(menu);
    paletteAction->setDefaultWidget(palette);
    menu->addAction(paletteAction);
    colorButton_->setMenu(menu);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(QDialogButtonBox::Ok), "okButton");
    cancelButton_ = Named(buttons->addButton(QDialogButtonBox::Cancel), "cancelButton");
    connect(okButton_, &QPushButton::clicked, this, &TImageOptionsForm::Confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr_("Width (Pixels):"), widthEdit_);
    form->addRow(tr_("Height (Pixels):"), heightEdit_);
    form->addRow(tr_("Resolution (DPI):"), resolutionEdit_);
    form->addRow(tr_("Background Color:"), colorButton_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
    // Fixes the dialog to the size its layout asks for, so the user cannot resize it.
    box->setSizeConstraint(QLayout::SetFixedSize);
}

void TImageOptionsForm::showEvent(QShowEvent* event) {
    // Edits left over from a cancelled showing are replaced by the values in force.
    widthEdit_->setText(QString::number(output_.OutImageWidth));
    heightEdit_->setText(QString::number(output_.OutImageHeight));
    resolutionEdit_->setText(QString::number(output_.OutImageDpi));
    SetColor(output_.OutImageColor);
    QDialog::showEvent(event);
}

void TImageOptionsForm::SetColor(int32_t color) {
    color_ = color & 0xFFFFFF;
    colorButton_->setIcon(SwatchIcon(color_, colorButton_->iconSize()));
}

void TImageOptionsForm::SelectSwatch(int index) {
    // Any index outside 0 to 39, a negative one as well as 40, falls through to the colour dialog.
    if (index >= 0 && index < int(Swatches.size())) {
        SetColor(Swatches[index]);
        return;
    }
    const QColor chosen = QColorDialog::getColor(ColorFromValue(color_), this);
    // A cancelled colour dialog gives an invalid colour, and color_ stays as it was.
    if (chosen.isValid())
        SetColor(ValueFromColor(chosen));
}

void TImageOptionsForm::Confirm() {
    const std::optional<TOutputSettings> chosen = ImageOptionsFromInput(
        output_, widthEdit_->text(), heightEdit_->text(), resolutionEdit_->text(), color_);
    if (!chosen) {
        QMessageBox::information(this, windowTitle(), tr_("Zero values not allowed!"));
        // Returning without accept keeps the dialog open so the numbers can be corrected.
        return;
    }
    output_ = *chosen;
    try {
        TSettingsStore store;
        WriteImageOutputSettings(store, output_);
    } catch (const SettingsWriteError& e) {
        // The values are in force for this run all the same; the user learns that they will
        // not outlast it.
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
    accept();
}
