/*
 * Builds and runs the Labeling dialog: one tab per label band, each with three text boxes and a
 * macro button, a font button with a read-only preview box and a colour box, plus an align-with
 * group on the two cell bands and the multiple-lines row on the cell footer. Each showing loads
 * the settings into the controls through FormShow, keeping each band's name and style in fonts_
 * and its size in sizes_, and clears the modified flag. The event filter records the text box
 * entered last, which the macro button writes into. OK reads the controls back with CollectValues
 * and stores them, and whether anything changed becomes Modified.
 */
#include "layout/settings.h"
#include "layout/named.h"

#include "layout/macro.h"
#include "layout/textmark.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Marked for translation here and translated when the tabs are built; each array is indexed by
// band.
constexpr std::array<const char*, LabelBandCount> TabCaptions = {
    N_("Page Header"), N_("Page Footer"), N_("Cell Header"), N_("Cell Footer")};
constexpr std::array<const char*, LabelBandCount> GroupCaptions = {
    N_(" Page Header Caption "), N_(" Page Footer Caption "), N_(" Cell Header Caption "),
    N_(" Cell Footer Caption ")};

// The per-band arrays and the tab index all use the band's underlying value.
size_t BandIndex(TLabelBand band) {
    return static_cast<size_t>(band);
}

// The colour value holds red in its lowest byte, then green, then blue: 0x0000FF fills red. The
// border rectangle is shrunk by one so that its right and bottom edges fall inside the 16 by 12
// pixmap.
QIcon ColorSwatch(int32_t value) {
    QPixmap swatch(16, 12);
    swatch.fill(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

// The standard colours' name in a colour box; any other by its red, green and blue.
QString ColorName(int32_t value) {
    // Other colours print their bytes from the lowest up, so 0x123456 reads "#563412".
    const int index = StandardColorIndex(value);
    if (index >= 0)
        return tr_(StandardColors[static_cast<size_t>(index)].Name);
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

// The dialog opens on the font's name, size and style; the colour is never read or written here.
bool ChooseFontWithDialog(QWidget& parent, TLabelFont& font) {
    QFont initial(font.Name, font.Size);
    initial.setBold(font.Style.Bold);
    initial.setItalic(font.Style.Italic);
    initial.setUnderline(font.Style.Underline);
    initial.setStrikeOut(font.Style.StrikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, &parent);
    // Cancelled: the font is left as it came.
    if (!ok)
        return false;
    font.Name = chosen.family();
    // A font sized in pixels reports a point size of -1; then the previous size stays.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
    font.Style = {chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut()};
    return true;
}

// The settings are held by reference and written on OK, so they must outlive the form.
TSettingsForm::TSettingsForm(TLayoutSettings& settings, QWidget* parent, TDialogRunner runDialog,
                             TFontChooser chooseFont)
    : QDialog(parent), runDialog_(std::move(runDialog)), chooseFont_(std::move(chooseFont)),
      settings_(settings) {
    setWindowTitle(tr_("Labeling"));
    setWindowFlags(SmallDialogFlags);
    // One macro dialog, made once and reused by every band's macro button.
    macroForm_ = new TMacroForm(this);

    tabs_ = Named(new QTabWidget(this), "tabs");
    // Every tab shows its whole caption (long ones in Spanish): the dialog grows to fit them
    // rather than offering scroll arrows.
    tabs_->setUsesScrollButtons(false);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    // Tabs are added in band order, so a tab's index is its band's value; ShowTab, TabShow and
    // InsertMacro depend on that.
    for (int band = 0; band < LabelBandCount; ++band)
        tabs_->addTab(MakeTab(static_cast<TLabelBand>(band)), tr_(TabCaptions[band]));
    // Opens on the cell footer unless the caller picks another tab with ShowTab.
    tabs_->setCurrentIndex(static_cast<int>(TLabelBand::CellFooter));
    connect(tabs_, &QTabWidget::currentChanged, this, &TSettingsForm::TabShow);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton_ =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton_->setDefault(true);
    // OK goes through Confirm so that the settings are stored before the dialog closes; Cancel
    // closes with the settings untouched.
    connect(okButton_, &QPushButton::clicked, this, &TSettingsForm::Confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TSettingsForm::MakeTab(TLabelBand band) {
    auto* tab = new QWidget(tabs_);
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(MakeTextGroup(band, tab));
    tabLayout->addWidget(MakeFontGroup(band, tab));
    // Only the two cell bands get an "Align with" group.
    if (band == TLabelBand::CellHeader || band == TLabelBand::CellFooter)
        tabLayout->addWidget(MakeAlignGroup(band, tab));
    tabLayout->addStretch();
    return tab;
}

// The band's three texts with their macro button; the cell footer also has its line layout.
QWidget* TSettingsForm::MakeTextGroup(TLabelBand band, QWidget* tab) {
    const size_t b = BandIndex(band);
    auto* caption = new QGroupBox(tr_(GroupCaptions[b]), tab);
    auto* grid = new QGridLayout(caption);
    const std::array<QString, 3> rows = {tr_("Left:"), tr_("Center:"), tr_("Right:")};
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(rows[row], caption);
        auto* edit = new QLineEdit(caption);
        edit->setMinimumWidth(300);
        // Lets the form see focus entering this box, so that it becomes the macro target.
        edit->installEventFilter(this);
        // Each box sits at band times three plus its row: band 2's centre row is at 7.
        textEdits_[b * 3 + row] = Named(edit, "textEdit", int(b) * 3 + row);
        if (band == TLabelBand::CellFooter)
            footerLineLabels_[row] = Named(label, "footerLineLabel", row);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    }
    auto* macro = new QPushButton(tr_("&Macro"), caption);
    macro->setToolTip(tr_("Insert Text Macro"));
    macro->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(macro, &QPushButton::clicked, this, &TSettingsForm::InsertMacro);
    macroButtons_[b] = Named(macro, "macroButton", int(b));
    // The macro button spans the three text rows in the third column.
    grid->addWidget(macro, 0, 2, 3, 1);
    if (band == TLabelBand::CellFooter)
        grid->addLayout(MakeFooterLinesRow(caption), 3, 0, 1, 3);
    return caption;
}

// "M&ultiple Lines" and the alignment of the lines.
QLayout* TSettingsForm::MakeFooterLinesRow(QWidget* group) {
    multilineCheck_ = Named(new QCheckBox(tr_("M&ultiple Lines"), group), "multilineCheck");
    connect(multilineCheck_, &QCheckBox::clicked, this, &TSettingsForm::MultilineClicked);
    alignmentLabel_ = Named(new QLabel(tr_("Alignment:"), group), "alignmentLabel");
    footerLeftRadio_ = Named(new QRadioButton(tr_("Left"), group), "footerLeftRadio");
    footerCentreRadio_ = Named(new QRadioButton(tr_("Center"), group), "footerCentreRadio");
    footerRightRadio_ = Named(new QRadioButton(tr_("Right"), group), "footerRightRadio");
    // One alignment is checked from the start, so FooterAlign has a choice before any settings are
    // loaded.
    footerLeftRadio_->setChecked(true);
    auto* alignment = new QHBoxLayout;
    alignment->addWidget(multilineCheck_);
    alignment->addStretch();
    alignment->addWidget(alignmentLabel_);
    for (QRadioButton* button : {footerLeftRadio_, footerCentreRadio_, footerRightRadio_})
        alignment->addWidget(button);
    return alignment;
}

// The font chooser, the font shown in a read-only box, and the colour.
QWidget* TSettingsForm::MakeFontGroup(TLabelBand band, QWidget* tab) {
    const size_t b = BandIndex(band);
    auto* fontGroup = new QGroupBox(tr_(" Font "), tab);
    auto* fontRow = new QHBoxLayout(fontGroup);
    fontButtons_[b] =
        Named(new QPushButton(tr_("Choose &Font..."), fontGroup), "fontButton", int(b));
    connect(fontButtons_[b], &QPushButton::clicked, this, [this, band] { ChooseFontClick(band); });
    fontBoxes_[b] = Named(new QLineEdit(fontGroup), "fontBox", int(b));
    fontBoxes_[b]->setReadOnly(true);
    fontBoxes_[b]->setFocusPolicy(Qt::NoFocus);
    QPalette face = fontBoxes_[b]->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    // The read-only box takes the button colour as its background.
    fontBoxes_[b]->setPalette(face);
    colorBoxes_[b] = Named(new QComboBox(fontGroup), "colorBox", int(b));
    // Every colour box starts with the standard colours, each item's data its colour value, which
    // findData and currentData read.
    for (const TNamedColor& color : StandardColors)
        colorBoxes_[b]->addItem(ColorSwatch(color.Value), tr_(color.Name), color.Value);
    fontRow->addWidget(fontButtons_[b]);
    fontRow->addWidget(fontBoxes_[b], 1);
    fontRow->addWidget(colorBoxes_[b]);
    return fontGroup;
}

// "Align with" of a cell band, the items in TAlignWith order.
QWidget* TSettingsForm::MakeAlignGroup(TLabelBand band, QWidget* tab) {
    auto* alignGroup = new QGroupBox(tr_(" Align with  "), tab);
    auto* alignRow = new QHBoxLayout(alignGroup);
    const bool header = band == TLabelBand::CellHeader;
    // The reference picks which member array this group fills.
    std::array<QRadioButton*, 3>& items = header ? headerAlignRadios_ : footerAlignRadios_;
    const std::array<const char*, 3> captions = {N_("C&ell Border"), N_("&Picture Border"),
                                                 N_("In&side Picture")};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i] = Named(new QRadioButton(tr_(captions[i]), alignGroup),
                         header ? "headerAlignRadio" : "footerAlignRadio", int(i));
        alignRow->addWidget(items[i]);
    }
    return alignGroup;
}

void TSettingsForm::ShowTab(TLabelBand band) {
    tabs_->setCurrentIndex(static_cast<int>(band));
}

void TSettingsForm::showEvent(QShowEvent* event) {
    // The controls are loaded before the base class shows the dialog; the first text box of the
    // tab in front gets focus after.
    FormShow();
    QDialog::showEvent(event);
    TabShow(tabs_->currentIndex());
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the three text boxes per band have this filter installed, so the target is always one
    // of them.
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            targetEdit_ = edit;
    return QDialog::eventFilter(watched, event);
}

void TSettingsForm::TabShow(int index) {
    // Also filters out the -1 the tab widget reports when it has no current tab.
    if (index < 0 || index >= LabelBandCount)
        return;
    // The tab's first box becomes the macro target and gets focus.
    targetEdit_ = textEdits_[static_cast<size_t>(index) * 3];
    targetEdit_->setFocus();
}

void TSettingsForm::FormShow() {
    const TLabelingValues v = LoadLabelingValues(settings_, FooterAlign());
    for (size_t i = 0; i < textEdits_.size(); ++i)
        textEdits_[i]->setText(v.Texts[i]);
    multilineCheck_->setChecked(v.MultilineCF);
    // Setting the check by code emits no click, so the row labels and the radios' visibility are
    // brought in line here.
    MultilineClicked();
    // The stored value is used as an index, so it must lie within the three items.
    headerAlignRadios_[static_cast<size_t>(v.AlignH)]->setChecked(true);
    footerAlignRadios_[static_cast<size_t>(v.AlignF)]->setChecked(true);
    switch (v.AlignCF) {
    case TFooterAlign::Left:
        footerLeftRadio_->setChecked(true);
        break;
    case TFooterAlign::Right:
        footerRightRadio_->setChecked(true);
        break;
    case TFooterAlign::Center:
        footerCentreRadio_->setChecked(true);
        break;
    }
    for (int band = 0; band < LabelBandCount; ++band) {
        const TLabelFont& font = v.Fonts[static_cast<size_t>(band)];
        ShowFont(static_cast<TLabelBand>(band), font);
        SelectColor(static_cast<TLabelBand>(band), font.Color);
    }
    // Cleared on every showing, so Modified reports only the OK that followed this showing.
    modified_ = false;
}

void TSettingsForm::ShowFont(TLabelBand band, const TLabelFont& font) {
    const size_t b = BandIndex(band);
    fonts_[b] = font;
    sizes_[b] = font.Size;
    QLineEdit* box = fontBoxes_[b];
    box->setText(FontBoxText(font.Name, font.Size));
    // The face and style at the box's own size and colour.
    QFont face = QDialog::font();
    face.setFamily(font.Name);
    face.setBold(font.Style.Bold);
    face.setItalic(font.Style.Italic);
    face.setUnderline(font.Style.Underline);
    face.setStrikeOut(font.Style.StrikeOut);
    box->setFont(face);
}

void TSettingsForm::SelectColor(TLabelBand band, int32_t color) {
    QComboBox* box = colorBoxes_[BandIndex(band)];
    // A colour from elsewhere than this dialog gets its own entry, so that OK keeps it.
    while (box->count() > static_cast<int>(StandardColors.size()))
        box->removeItem(box->count() - 1);
    int index = box->findData(color);
    if (index < 0) {
        // A colour not in the list is added last under its #rrggbb name, so the box can show it
        // and OK keeps it.
        box->addItem(ColorSwatch(color), ColorName(color), color);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void TSettingsForm::MultilineClicked() {
    const bool multiline = multilineCheck_->isChecked();
    const std::array<QString, 3> labels = CellFooterRowLabels(multiline);
    for (size_t i = 0; i < footerLineLabels_.size(); ++i)
        footerLineLabels_[i]->setText(labels[i]);
    // The alignment label and radios are only visible with several lines.
    for (QWidget* w : std::initializer_list<QWidget*>{alignmentLabel_, footerRightRadio_,
                                                      footerCentreRadio_, footerLeftRadio_})
        w->setVisible(multiline);
}

TFooterAlign TSettingsForm::FooterAlign() const {
    if (footerRightRadio_->isChecked())
        return TFooterAlign::Right;
    if (footerCentreRadio_->isChecked())
        return TFooterAlign::Center;
    // Left when neither Right nor Centre is checked.
    return TFooterAlign::Left;
}

void TSettingsForm::ChooseFontClick(TLabelBand band) {
    const size_t b = BandIndex(band);
    TLabelFont font = fonts_[b];
    font.Size = sizes_[b];
    // The chooser is preset with the size being edited and the colour selected in the box.
    font.Color = colorBoxes_[b]->currentData().toInt();
    if (!chooseFont_(*this, font))
        return;
    ShowFont(band, font);
    // A colour from the chooser that is not standard gets its own entry in the box.
    SelectColor(band, font.Color);
}

void TSettingsForm::InsertMacro() {
    QLineEdit* target = targetEdit_;
    // No box has been entered or shown yet: nothing to insert into.
    if (!target)
        return;
    // The box stays marked while the macro dialog runs, and is unmarked whether it was accepted or
    // not.
    MarkTextBox(target, true);
    // Tabs from the cell header on are the cell bands.
    macroForm_->SetCellMode(tabs_->currentIndex() >= static_cast<int>(TLabelBand::CellHeader));
    // An accepted but empty macro changes nothing.
    if (runDialog_(*macroForm_) == QDialog::Accepted && !macroForm_->Macro().isEmpty()) {
        QString text = target->text();
        int caret = target->cursorPosition();
        InsertMacroText(text, caret, macroForm_->Macro());
        target->setText(text);
        // setText moves the cursor to the end, so it is put back where InsertMacroText left it.
        target->setCursorPosition(caret);
    }
    MarkTextBox(target, false);
    target->setFocus();
}

TLabelingValues TSettingsForm::CollectValues() const {
    TLabelingValues v;
    for (size_t i = 0; i < textEdits_.size(); ++i)
        v.Texts[i] = textEdits_[i]->text();
    for (size_t b = 0; b < fonts_.size(); ++b) {
        v.Fonts[b] = fonts_[b];
        v.Fonts[b].Size = sizes_[b];
        v.Fonts[b].Color = colorBoxes_[b]->currentData().toInt();
    }
    // Each group gives the position of its first checked item as TAlignWith; with none checked it
    // gives PictureBorder.
    const auto choice = [](const std::array<QRadioButton*, 3>& items) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->isChecked())
                return static_cast<TAlignWith>(i);
        return TAlignWith::PictureBorder;
    };
    v.AlignH = choice(headerAlignRadios_);
    v.AlignF = choice(footerAlignRadios_);
    v.MultilineCF = multilineCheck_->isChecked();
    v.AlignCF = FooterAlign();
    return v;
}

void TSettingsForm::Confirm() {
    // StoreLabelingValues reports whether any stored value changed, and that becomes Modified.
    modified_ = StoreLabelingValues(CollectValues(), settings_);
    accept();
}
