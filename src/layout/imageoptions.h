#pragma once

#include "engine/outputsettings.h"

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

// The image settings that the OK of "Image Settings" stores for the three edits' texts and
// the chosen colour, or nothing when one of the numbers is zero. A text that is not a number
// keeps the current value; a resolution below 50 becomes 50, sides below 500 become 500,
// a resolution beyond 1200 becomes 1200.
std::optional<TOutputSettings> ImageOptionsFromInput(const TOutputSettings& current,
                                                     const QString& width, const QString& height,
                                                     const QString& resolution, int32_t color);

// "Image Settings": size in pixels, resolution and background colour of the saved page
// image. Every showing takes the values in force; OK writes them into the output settings
// and the settings store.
class TImageOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TImageOptionsForm(TOutputSettings& output, QWidget* parent = nullptr);

    // The 40 swatches of the colour selector, black first and white last, as stored colour
    // values; the selector's item 40 is "More Colors...".
    static const std::array<int32_t, 40> Swatches;

    int32_t SelectedColor() const { return color_; }
    // A swatch (0 to 39), or 40 for the full colour choice.
    void SelectSwatch(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QLineEdit* resolutionEdit_ = nullptr;
    QToolButton* colorButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    void Confirm();
    void SetColor(int32_t color);

    TOutputSettings& output_;
    int32_t color_ = 0;
};
