#include "layout/dimension.h"
#include "layout/named.h"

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
#include <algorithm>

namespace {

constexpr double MillimetresPerInch = 25.4;
// What the columns and rows show in place of a count.
constexpr const char* WidthExceeded = N_("Width exceeded!");
constexpr const char* HeightExceeded = N_("Height exceeded!");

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
    QWidget* area = MakeAreaGroup();
    QWidget* cell = MakeCellGroup();
    QWidget* units = MakeUnitsGroup();
    QWidget* result = MakeResultPanel();
    auto* top = new QHBoxLayout;
    top->addWidget(cell, 1);
    top->addWidget(units);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area);
    layout->addLayout(top);
    layout->addWidget(result);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The area available to the grid, in both units, and why it may be smaller than the page.
QWidget* TDimensionForm::MakeAreaGroup() {
    auto* area = new QGroupBox(tr_(" Available Area "), this);
    auto* areaGrid = new QGridLayout(area);
    availableWidthInch = Named(new QLabel(area), "availableWidthInch");
    availableHeightInch = Named(new QLabel(area), "availableHeightInch");
    availableWidthMillimetre = Named(new QLabel(area), "availableWidthMillimetre");
    availableHeightMillimetre = Named(new QLabel(area), "availableHeightMillimetre");
    areaGrid->addWidget(new QLabel(tr_("Width:"), area), 0, 0);
    areaGrid->addWidget(availableWidthInch, 0, 1);
    areaGrid->addWidget(availableWidthMillimetre, 0, 2);
    areaGrid->addWidget(new QLabel(tr_("Height:"), area), 1, 0);
    areaGrid->addWidget(availableHeightInch, 1, 1);
    areaGrid->addWidget(availableHeightMillimetre, 1, 2);
    marginNote = Named(new QLabel(area), "marginNote");
    marginNote->setWordWrap(true);
    marginNote->setMinimumWidth(300);
    areaGrid->addWidget(marginNote, 2, 0, 1, 3);
    return area;
}

// The wanted cell size.
QWidget* TDimensionForm::MakeCellGroup() {
    auto* cell = new QGroupBox(tr_(" Enter Cell Dimensions "), this);
    auto* cellGrid = new QGridLayout(cell);
    widthLabel = Named(new QLabel(tr_("Cell width:"), cell), "widthLabel");
    widthEdit = Named(new QLineEdit(cell), "widthEdit");
    widthUnitLabel = Named(new QLabel(cell), "widthUnitLabel");
    heightLabel = Named(new QLabel(tr_("Cell height:"), cell), "heightLabel");
    heightEdit = Named(new QLineEdit(cell), "heightEdit");
    heightUnitLabel = Named(new QLabel(cell), "heightUnitLabel");
    for (QLineEdit* edit : {widthEdit, heightEdit}) {
        edit->installEventFilter(this);
        edit->setMaximumWidth(100);
    }
    cellGrid->addWidget(widthLabel, 0, 0);
    cellGrid->addWidget(widthEdit, 0, 1);
    cellGrid->addWidget(widthUnitLabel, 0, 2);
    cellGrid->addWidget(heightLabel, 1, 0);
    cellGrid->addWidget(heightEdit, 1, 1);
    cellGrid->addWidget(heightUnitLabel, 1, 2);
    connect(widthEdit, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Width); });
    connect(heightEdit, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Height); });
    return cell;
}

QWidget* TDimensionForm::MakeUnitsGroup() {
    auto* units = new QGroupBox(tr_(" Units "), this);
    auto* unitRow = new QVBoxLayout(units);
    inchesRadio = Named(new QRadioButton(tr_("Inches"), units), "inchesRadio");
    millimetresRadio = Named(new QRadioButton(QStringLiteral("mm"), units), "millimetresRadio");
    unitRow->addWidget(inchesRadio);
    unitRow->addWidget(millimetresRadio);
    connect(inchesRadio, &QRadioButton::toggled, this, [this] { UnitClicked(); });
    return units;
}

// The grid computed for the size, and OK and Cancel beside it.
QWidget* TDimensionForm::MakeResultPanel() {
    auto* result = new QFrame(this);
    result->setFrameShape(QFrame::Panel);
    result->setFrameShadow(QFrame::Sunken);
    auto* resultGrid = new QGridLayout(result);
    columnsLabel = Named(BoldLabel(result), "columnsLabel");
    rowsLabel = Named(BoldLabel(result), "rowsLabel");
    spacingXLabel = Named(BoldLabel(result), "spacingXLabel");
    spacingYLabel = Named(BoldLabel(result), "spacingYLabel");
    // The warnings have their room from the start: the window keeps its size when one shows.
    int widest = 0;
    for (const char* warning : {WidthExceeded, HeightExceeded}) {
        columnsLabel->setText(tr_(warning));
        widest = std::max(widest, columnsLabel->sizeHint().width());
    }
    columnsLabel->clear();
    columnsLabel->setMinimumWidth(widest);
    rowsLabel->setMinimumWidth(widest);
    resultGrid->addWidget(new QLabel(tr_("Columns:"), result), 0, 0);
    resultGrid->addWidget(columnsLabel, 0, 1);
    resultGrid->addWidget(new QLabel(tr_("Rows:"), result), 1, 0);
    resultGrid->addWidget(rowsLabel, 1, 1);
    resultGrid->addWidget(new QLabel(tr_("Custom spacing:"), result), 2, 0);
    resultGrid->addWidget(spacingXLabel, 2, 1);
    resultGrid->addWidget(new QLabel(tr_("(% horizontal)"), result), 2, 2);
    resultGrid->addWidget(spacingYLabel, 3, 1);
    resultGrid->addWidget(new QLabel(tr_("(% vertical)"), result), 3, 2);
    resultGrid->setColumnStretch(3, 1);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, result);
    okButton = Named(buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resultGrid->addWidget(buttons, 0, 4, 4, 1);
    return result;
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
    if ((watched == widthEdit || watched == heightEdit) && event->type() == QEvent::KeyPress &&
        DiscardsKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TDimensionForm::FormShow() {
    const bool inches = inches_ ? *inches_ : true;
    Wizard.Start(input_, inches);
    {
        const QSignalBlocker quiet(inchesRadio);
        inchesRadio->setChecked(inches);
        millimetresRadio->setChecked(!inches);
    }
    ShowUnit();
    const QLocale& locale = Wizard.Locale();
    const QString inchSign = QStringLiteral("\"");
    availableWidthInch->setText(FormatInches(Wizard.AvailWidthInches(), locale) + inchSign);
    availableHeightInch->setText(FormatInches(Wizard.AvailHeightInches(), locale) + inchSign);
    availableWidthMillimetre->setText(
        FormatMillimetres(Wizard.AvailWidthInches() * MillimetresPerInch, locale) + "mm");
    availableHeightMillimetre->setText(
        FormatMillimetres(Wizard.AvailHeightInches() * MillimetresPerInch, locale) + "mm");
    marginNote->setText(maximumArea_ ? tr_("(Maximum size available)")
                                     : tr_("(Remove margins and/or page header and footer to "
                                           "maximize the available area)"));
    ShowSizes();
    ShowGrid();
}

void TDimensionForm::ShowUnit() {
    const QString unit = Wizard.Inches() ? tr_("[Inch]") : QStringLiteral("[mm]");
    widthUnitLabel->setText(unit);
    heightUnitLabel->setText(unit);
}

void TDimensionForm::ShowSizes() {
    // The wizard has taken these texts already; a box's change would only repeat it.
    const QSignalBlocker quietWidth(widthEdit);
    const QSignalBlocker quietHeight(heightEdit);
    widthEdit->setText(Wizard.SizeText(TCellSide::Width));
    heightEdit->setText(Wizard.SizeText(TCellSide::Height));
}

void TDimensionForm::ShowGrid() {
    const QLocale& locale = Wizard.Locale();
    const bool wide = Wizard.WidthExceeded();
    const bool high = Wizard.HeightExceeded();
    columnsLabel->setText(wide ? tr_(WidthExceeded) : QString::number(Wizard.ColCount));
    spacingXLabel->setText(wide ? QStringLiteral("-") : FormatPercent(Wizard.SpacingX, locale));
    ColorCaption(widthLabel, wide);
    rowsLabel->setText(high ? tr_(HeightExceeded) : QString::number(Wizard.RowCount));
    spacingYLabel->setText(high ? QStringLiteral("-") : FormatPercent(Wizard.SpacingY, locale));
    ColorCaption(heightLabel, high);
    okButton->setEnabled(Wizard.OkEnabled());
}

void TDimensionForm::UnitClicked() {
    const bool inches = inchesRadio->isChecked();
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
    Wizard.SizeEntered(side, (side == TCellSide::Width ? widthEdit : heightEdit)->text());
    ShowGrid();
}
