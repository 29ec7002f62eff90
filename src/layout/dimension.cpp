#include "layout/dimension.h"

#include "platform/i18n.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr double MillimetresPerInch = 25.4;

QLabel* BoldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

void ColorCaption(QLabel* caption, bool exceeded) {
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText,
                     exceeded ? QColor(255, 0, 0)
                              : caption->style()->standardPalette().color(QPalette::WindowText));
    caption->setPalette(palette);
}

// A key that would type a character the size boxes do not take (a letter, a blank, a sign).
// Shortcuts (Ctrl+A, Ctrl+V, Ctrl+Z) and editing keys (arrows, Home, End, Delete, Backspace)
// type nothing of their own and reach the box.
bool DiscardsKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // Ctrl with Alt is AltGr on many keyboards, which types characters.
    const bool shortcut =
        (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
    const QString text = key.text();
    if (shortcut || text.size() != 1 || !text.front().isPrint())
        return false;
    return !TDimensionWizard::AcceptsKey(text.front());
}

} // namespace

TDimensionForm::TDimensionForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Dimension Wizard"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* area = new QGroupBox(tr_(" Available Area "), this);
    auto* areaGrid = new QGridLayout(area);
    LA_pawIn = new QLabel(area);
    LA_pahIn = new QLabel(area);
    LA_pawMM = new QLabel(area);
    LA_pahMM = new QLabel(area);
    areaGrid->addWidget(new QLabel(tr_("Width:"), area), 0, 0);
    areaGrid->addWidget(LA_pawIn, 0, 1);
    areaGrid->addWidget(LA_pawMM, 0, 2);
    areaGrid->addWidget(new QLabel(tr_("Height:"), area), 1, 0);
    areaGrid->addWidget(LA_pahIn, 1, 1);
    areaGrid->addWidget(LA_pahMM, 1, 2);
    LA_Margin = new QLabel(area);
    LA_Margin->setWordWrap(true);
    LA_Margin->setMinimumWidth(300);
    areaGrid->addWidget(LA_Margin, 2, 0, 1, 3);

    auto* cell = new QGroupBox(tr_(" Enter Cell Dimensions "), this);
    auto* cellGrid = new QGridLayout(cell);
    LA_width = new QLabel(tr_("Cell width:"), cell);
    ED_width = new QLineEdit(cell);
    LA_widthunit = new QLabel(cell);
    LA_height = new QLabel(tr_("Cell height:"), cell);
    ED_height = new QLineEdit(cell);
    LA_heightunit = new QLabel(cell);
    for (QLineEdit* edit : {ED_width, ED_height}) {
        edit->installEventFilter(this);
        edit->setMaximumWidth(100);
    }
    cellGrid->addWidget(LA_width, 0, 0);
    cellGrid->addWidget(ED_width, 0, 1);
    cellGrid->addWidget(LA_widthunit, 0, 2);
    cellGrid->addWidget(LA_height, 1, 0);
    cellGrid->addWidget(ED_height, 1, 1);
    cellGrid->addWidget(LA_heightunit, 1, 2);
    connect(ED_width, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Width); });
    connect(ED_height, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Height); });

    auto* units = new QGroupBox(tr_(" Units "), this);
    auto* unitRow = new QVBoxLayout(units);
    RB_Inches = new QRadioButton(tr_("Inches"), units);
    RB_MM = new QRadioButton(QStringLiteral("mm"), units);
    unitRow->addWidget(RB_Inches);
    unitRow->addWidget(RB_MM);
    connect(RB_Inches, &QRadioButton::toggled, this, [this] { RB_InchesClick(); });

    auto* result = new QFrame(this);
    result->setFrameShape(QFrame::Panel);
    result->setFrameShadow(QFrame::Sunken);
    auto* resultGrid = new QGridLayout(result);
    LA_Cols = BoldLabel(result);
    LA_Rows = BoldLabel(result);
    LA_SpaX = BoldLabel(result);
    LA_SpaY = BoldLabel(result);
    resultGrid->addWidget(new QLabel(tr_("Columns:"), result), 0, 0);
    resultGrid->addWidget(LA_Cols, 0, 1);
    resultGrid->addWidget(new QLabel(tr_("Rows:"), result), 1, 0);
    resultGrid->addWidget(LA_Rows, 1, 1);
    resultGrid->addWidget(new QLabel(tr_("Custom spacing:"), result), 2, 0);
    resultGrid->addWidget(LA_SpaX, 2, 1);
    resultGrid->addWidget(new QLabel(tr_("(% horizontal)"), result), 2, 2);
    resultGrid->addWidget(LA_SpaY, 3, 1);
    resultGrid->addWidget(new QLabel(tr_("(% vertical)"), result), 3, 2);
    resultGrid->setColumnStretch(3, 1);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, result);
    BB_OK = buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole);
    BB_Cancel = buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole);
    BB_OK->setDefault(true);
    connect(BB_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resultGrid->addWidget(buttons, 0, 4, 4, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(cell, 1);
    top->addWidget(units);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area);
    layout->addLayout(top);
    layout->addWidget(result);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDimensionForm::Prepare(const TDimensionInput& input, bool& inches, bool maximumArea) {
    input_ = input;
    inches_ = &inches;
    maximumArea_ = maximumArea;
}

void TDimensionForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool TDimensionForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ED_width || watched == ED_height) && event->type() == QEvent::KeyPress &&
        DiscardsKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TDimensionForm::FormShow() {
    const bool inches = inches_ ? *inches_ : true;
    Wizard.Start(input_, inches);
    {
        const QSignalBlocker quiet(RB_Inches);
        RB_Inches->setChecked(inches);
        RB_MM->setChecked(!inches);
    }
    ShowUnit();
    const QLocale& locale = Wizard.Locale();
    const QString inchSign = QStringLiteral("\"");
    LA_pawIn->setText(FormatInches(Wizard.AvailWidthInches(), locale) + inchSign);
    LA_pahIn->setText(FormatInches(Wizard.AvailHeightInches(), locale) + inchSign);
    LA_pawMM->setText(FormatMillimetres(Wizard.AvailWidthInches() * MillimetresPerInch, locale) +
                      "mm");
    LA_pahMM->setText(FormatMillimetres(Wizard.AvailHeightInches() * MillimetresPerInch, locale) +
                      "mm");
    LA_Margin->setText(maximumArea_ ? tr_("(Maximum size available)")
                                    : tr_("(Remove margins and/or page header and footer to "
                                          "maximize the available area)"));
    ShowSizes();
    ShowGrid();
}

void TDimensionForm::ShowUnit() {
    const QString unit = Wizard.Inches() ? tr_("[Inch]") : QStringLiteral("[mm]");
    LA_widthunit->setText(unit);
    LA_heightunit->setText(unit);
}

void TDimensionForm::ShowSizes() {
    // The wizard has taken these texts already; a box's change would only repeat it.
    const QSignalBlocker quietWidth(ED_width);
    const QSignalBlocker quietHeight(ED_height);
    ED_width->setText(Wizard.SizeText(TCellSide::Width));
    ED_height->setText(Wizard.SizeText(TCellSide::Height));
}

void TDimensionForm::ShowGrid() {
    const QLocale& locale = Wizard.Locale();
    const bool wide = Wizard.WidthExceeded();
    const bool high = Wizard.HeightExceeded();
    LA_Cols->setText(wide ? tr_("Width exceeded!") : QString::number(Wizard.ColCount));
    LA_SpaX->setText(wide ? QStringLiteral("-") : FormatPercent(Wizard.SpacingX, locale));
    ColorCaption(LA_width, wide);
    LA_Rows->setText(high ? tr_("Height exceeded!") : QString::number(Wizard.RowCount));
    LA_SpaY->setText(high ? QStringLiteral("-") : FormatPercent(Wizard.SpacingY, locale));
    ColorCaption(LA_height, high);
    BB_OK->setEnabled(Wizard.OkEnabled());
}

void TDimensionForm::RB_InchesClick() {
    const bool inches = RB_Inches->isChecked();
    if (inches_)
        *inches_ = inches;
    const bool changed = inches != Wizard.Inches();
    Wizard.SetInches(inches);
    ShowUnit();
    if (changed) {
        ShowSizes();
        ShowGrid();
    }
}

void TDimensionForm::SizeChange(TCellSide side) {
    Wizard.SizeEntered(side, (side == TCellSide::Width ? ED_width : ED_height)->text());
    ShowGrid();
}
