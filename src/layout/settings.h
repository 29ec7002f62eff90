#pragma once

#include "engine/labeling.h"
#include "layout/dialogrunner.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMacroForm;

// "Labeling": the texts, fonts and colours of the page header and footer and of the cell
// header and footer, where the cell labels go and how the cell footer is laid out. Every
// showing loads the layout settings; OK writes them back and sets Modified when a value
// really changed. The caller may bring a tab to the front (ShowTab) before showing it.
// Lets the user pick a font (name, size and style of the argument) over the parent; false
// when cancelled.
using TFontChooser = std::function<bool(QWidget& parent, TLabelFont& font)>;
// The standard font dialog.
bool ChooseFontWithDialog(QWidget& parent, TLabelFont& font);

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // The macro dialog runs through runDialog, and a font is picked through chooseFont; tests
    // answer both instead of waiting in their loops.
    explicit TSettingsForm(TLayoutSettings& settings, QWidget* parent = nullptr,
                           TDialogRunner runDialog = ExecDialog,
                           TFontChooser chooseFont = ChooseFontWithDialog);

    // After OK: whether a stored value changed. False after every showing.
    bool Modified() const { return modified_; }

    void ShowTab(TLabelBand band);

    // The text box that receives an inserted macro: the box entered last.
    const QLineEdit* MacroTarget() const { return targetEdit_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a showing does: every control takes its value from the settings.
    void FormShow();
    // OK: stores the controls into the settings, sets Modified and closes with OK.
    void Confirm();
    // The font button of a band: the font chooser preset with the band's font.
    void ChooseFontClick(TLabelBand band);
    // A macro button: the macro dialog for the tab in front, its macro into the macro target.
    void InsertMacro();
    void MultilineClicked();
    // The values the controls hold now.
    TLabelingValues CollectValues() const;

    TDialogRunner runDialog_;
    TFontChooser chooseFont_;
    bool modified_ = false;
    // The font sizes being edited, per band.
    std::array<int, LabelBandCount> sizes_{};
    QLineEdit* targetEdit_ = nullptr;
    TMacroForm* macroForm_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    // The three texts of each band, bands in TLabelBand order.
    std::array<QLineEdit*, 12> textEdits_{};
    std::array<QPushButton*, LabelBandCount> macroButtons_{};
    std::array<QPushButton*, LabelBandCount> fontButtons_{};
    std::array<QLineEdit*, LabelBandCount> fontBoxes_{};
    std::array<QComboBox*, LabelBandCount> colorBoxes_{};
    // "Align with" of the cell header (headerAlignRadios_) and footer (footerAlignRadios_), items
    // in TAlignWith order.
    std::array<QRadioButton*, 3> headerAlignRadios_{};
    std::array<QRadioButton*, 3> footerAlignRadios_{};
    QCheckBox* multilineCheck_ = nullptr;
    std::array<QLabel*, 3> footerLineLabels_{};
    QLabel* alignmentLabel_ = nullptr;
    QRadioButton* footerLeftRadio_ = nullptr;
    QRadioButton* footerCentreRadio_ = nullptr;
    QRadioButton* footerRightRadio_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    QWidget* MakeTab(TLabelBand band);
    QWidget* MakeTextGroup(TLabelBand band, QWidget* tab);
    QLayout* MakeFooterLinesRow(QWidget* group);
    QWidget* MakeFontGroup(TLabelBand band, QWidget* tab);
    QWidget* MakeAlignGroup(TLabelBand band, QWidget* tab);
    void TabShow(int index);
    void ShowFont(TLabelBand band, const TLabelFont& font);
    void SelectColor(TLabelBand band, int32_t color);
    TFooterAlign FooterAlign() const;

    TLayoutSettings& settings_;
    // Name and style of each band's font as chosen; the size lives in sizes_, the colour in
    // the colour box.
    std::array<TLabelFont, LabelBandCount> fonts_{};
};
