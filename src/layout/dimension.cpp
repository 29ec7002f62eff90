/*
 * Builds the Dimension Wizard dialog and keeps it in step with a TDimensionWizard that does the
 * arithmetic. Prepare stores the measured input, the address of the caller's unit flag and the
 * margin state. Each showing then runs FormShow, which restarts the wizard and fills every control
 * from it. Typing in a size box calls SizeChange, which hands the text to the wizard and redraws
 * the grid. The inches radio calls UnitClicked, which writes the unit to the caller's flag and to
 * the wizard, while an event filter on both size boxes drops keystrokes the wizard would not take.
 */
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

// Converts the wizard's inch figures for the millimetre column: an available width of 8 inches
// shows as 8 × 25.4 = 203.2 mm.
constexpr double MillimetresPerInch = 25.4;
// What the columns and rows show in place of a count.
constexpr const char* WidthExceeded = N_("Width exceeded!");
// Marked with N_ only; the translation happens through tr_ where MakeResultPanel and ShowGrid put
// the text on a label.
constexpr const char* HeightExceeded = N_("Height exceeded!");

// A label in its parent's font, made bold, for the computed values.
QLabel* BoldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Red when the side is exceeded; otherwise the style's standard text colour, so a caption turned
// red by one size goes back once a later size fits.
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
    // Every shortcut, and any key with no text, more than one character or a non-printable one,
    // passes through untouched.
    if (shortcut || text.size() != 1 || !text.front().isPrint())
        return false;
    // A single printable character is dropped unless the wizard's AcceptsKey takes it.
    return !TDimensionWizard::AcceptsKey(text.front());
}

} // namespace

TDimensionForm::TDimensionForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Dimension Wizard"));
    // Clears the context-help button flag from the title bar.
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
    // The dialog's size follows its layout's size hint and cannot be changed by the user, which is
    // why MakeResultPanel reserves room for the warnings.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The area available to the grid, in both units, and why it may be smaller than the page.
QWidget* TDimensionForm::MakeAreaGroup() {
    auto* area = new QGroupBox(tr_(" Available Area "), this);
    auto* areaGrid = new QGridLayout(area);
    availableWidthInch_ = Named(new QLabel(area), "availableWidthInch");
    availableHeightInch_ = Named(new QLabel(area), "availableHeightInch");
    availableWidthMillimetre_ = Named(new QLabel(area), "availableWidthMillimetre");
    availableHeightMillimetre_ = Named(new QLabel(area), "availableHeightMillimetre");
    areaGrid->addWidget(new QLabel(tr_("Width:"), area), 0, 0);
    areaGrid->addWidget(availableWidthInch_, 0, 1);
    areaGrid->addWidget(availableWidthMillimetre_, 0, 2);
    areaGrid->addWidget(new QLabel(tr_("Height:"), area), 1, 0);
    areaGrid->addWidget(availableHeightInch_, 1, 1);
    areaGrid->addWidget(availableHeightMillimetre_, 1, 2);
    marginNote_ = Named(new QLabel(area), "marginNote");
    marginNote_->setWordWrap(true);
    // With word wrap on, the minimum width keeps the longer note from being laid out as a tall,
    // narrow column.
    marginNote_->setMinimumWidth(300);
    areaGrid->addWidget(marginNote_, 2, 0, 1, 3);
    return area;
}

// The wanted cell size.
QWidget* TDimensionForm::MakeCellGroup() {
    auto* cell = new QGroupBox(tr_(" Enter Cell Dimensions "), this);
    auto* cellGrid = new QGridLayout(cell);
    widthLabel_ = Named(new QLabel(tr_("Cell width:"), cell), "widthLabel");
    widthEdit_ = Named(new QLineEdit(cell), "widthEdit");
    widthUnitLabel_ = Named(new QLabel(cell), "widthUnitLabel");
    heightLabel_ = Named(new QLabel(tr_("Cell height:"), cell), "heightLabel");
    heightEdit_ = Named(new QLineEdit(cell), "heightEdit");
    heightUnitLabel_ = Named(new QLabel(cell), "heightUnitLabel");
    for (QLineEdit* edit : {widthEdit_, heightEdit_}) {
        // The form filters the boxes' events, so eventFilter sees each key press before the box
        // does.
        edit->installEventFilter(this);
        edit->setMaximumWidth(100);
    }
    cellGrid->addWidget(widthLabel_, 0, 0);
    cellGrid->addWidget(widthEdit_, 0, 1);
    cellGrid->addWidget(widthUnitLabel_, 0, 2);
    cellGrid->addWidget(heightLabel_, 1, 0);
    cellGrid->addWidget(heightEdit_, 1, 1);
    cellGrid->addWidget(heightUnitLabel_, 1, 2);
    // Each text change, typed or pasted, recomputes the grid at once; ShowSizes blocks these
    // signals when it sets the texts itself.
    connect(widthEdit_, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Width); });
    connect(heightEdit_, &QLineEdit::textChanged, this, [this] { SizeChange(TCellSide::Height); });
    return cell;
}

QWidget* TDimensionForm::MakeUnitsGroup() {
    auto* units = new QGroupBox(tr_(" Units "), this);
    auto* unitRow = new QVBoxLayout(units);
    inchesRadio_ = Named(new QRadioButton(tr_("Inches"), units), "inchesRadio");
    millimetresRadio_ = Named(new QRadioButton(QStringLiteral("mm"), units), "millimetresRadio");
    unitRow->addWidget(inchesRadio_);
    unitRow->addWidget(millimetresRadio_);
    // Only the inches button is connected: both buttons share a parent and are auto-exclusive, so
    // checking mm unchecks inches, and that emits toggled too.
    connect(inchesRadio_, &QRadioButton::toggled, this, [this] { UnitClicked(); });
    return units;
}

// The grid computed for the size, and OK and Cancel beside it.
QWidget* TDimensionForm::MakeResultPanel() {
    auto* result = new QFrame(this);
    result->setFrameShape(QFrame::Panel);
    result->setFrameShadow(QFrame::Sunken);
    auto* resultGrid = new QGridLayout(result);
    columnsLabel_ = Named(BoldLabel(result), "columnsLabel");
    rowsLabel_ = Named(BoldLabel(result), "rowsLabel");
    spacingXLabel_ = Named(BoldLabel(result), "spacingXLabel");
    spacingYLabel_ = Named(BoldLabel(result), "spacingYLabel");
    // The warnings have their room from the start: the window keeps its size when one shows.
    int widest = 0;
    for (const char* warning : {WidthExceeded, HeightExceeded}) {
        // Measures each translated warning in the bold font; the widest result becomes the minimum
        // width of both count labels.
        columnsLabel_->setText(tr_(warning));
        widest = std::max(widest, columnsLabel_->sizeHint().width());
    }
    // The measuring text is removed again; ShowGrid fills the label at each showing.
    columnsLabel_->clear();
    columnsLabel_->setMinimumWidth(widest);
    rowsLabel_->setMinimumWidth(widest);
    resultGrid->addWidget(new QLabel(tr_("Columns:"), result), 0, 0);
    resultGrid->addWidget(columnsLabel_, 0, 1);
    resultGrid->addWidget(new QLabel(tr_("Rows:"), result), 1, 0);
    resultGrid->addWidget(rowsLabel_, 1, 1);
    resultGrid->addWidget(new QLabel(tr_("Custom spacing:"), result), 2, 0);
    resultGrid->addWidget(spacingXLabel_, 2, 1);
    resultGrid->addWidget(new QLabel(tr_("(% horizontal)"), result), 2, 2);
    resultGrid->addWidget(spacingYLabel_, 3, 1);
    resultGrid->addWidget(new QLabel(tr_("(% vertical)"), result), 3, 2);
    // The empty, stretching column 3 keeps the values on the left and pushes the button box to the
    // right edge; the box sits in column 4, across all four rows.
    resultGrid->setColumnStretch(3, 1);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, result);
    okButton_ = Named(buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton_ =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton_->setDefault(true);
    // The buttons are added with roles, but they are wired to accept and reject explicitly here.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    resultGrid->addWidget(buttons, 0, 4, 4, 1);
    return result;
}

void TDimensionForm::Prepare(const TDimensionInput& input, bool& inches, bool maximumArea) {
    input_ = input;
    // Keeps the address, not the value: UnitClicked writes the user's unit choice through it, so
    // the referenced bool must live as long as the dialog can be shown or clicked.
    inches_ = &inches;
    maximumArea_ = maximumArea;
}

void TDimensionForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool TDimensionForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press, so the box never receives it; every other event, and
    // keys for other objects, go on to QDialog's filter.
    if ((watched == widthEdit_ || watched == heightEdit_) && event->type() == QEvent::KeyPress &&
        DiscardsKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TDimensionForm::FormShow() {
    // Without Prepare the pointer is null, and the form starts in inches.
    const bool inches = inches_ ? *inches_ : true;
    wizard_.Start(input_, inches);
    {
        // Blocks toggled during the two setChecked calls, so UnitClicked does not run and write
        // the caller's flag while the form is being filled.
        const QSignalBlocker quiet(inchesRadio_);
        inchesRadio_->setChecked(inches);
        millimetresRadio_->setChecked(!inches);
    }
    ShowUnit();
    // The wizard's locale formats both the available area and, in ShowGrid, the spacing
    // percentages.
    const QLocale& locale = wizard_.Locale();
    const QString inchSign = QStringLiteral("\"");
    availableWidthInch_->setText(FormatInches(wizard_.AvailWidthInches(), locale) + inchSign);
    availableHeightInch_->setText(FormatInches(wizard_.AvailHeightInches(), locale) + inchSign);
    availableWidthMillimetre_->setText(
        FormatMillimetres(wizard_.AvailWidthInches() * MillimetresPerInch, locale) + "mm");
    availableHeightMillimetre_->setText(
        FormatMillimetres(wizard_.AvailHeightInches() * MillimetresPerInch, locale) + "mm");
    // Prepare's maximumArea chooses between saying the area is already the largest and telling the
    // user what to remove to enlarge it.
    marginNote_->setText(maximumArea_ ? tr_("(Maximum size available)")
                                      : tr_("(Remove margins and/or page header and footer to "
                                            "maximize the available area)"));
    // Sizes come before the grid: ShowSizes puts the wizard's starting texts into the boxes
    // without signals, then ShowGrid shows the result and sets OK.
    ShowSizes();
    ShowGrid();
}

void TDimensionForm::ShowUnit() {
    const QString unit = wizard_.Inches() ? tr_("[Inch]") : QStringLiteral("[mm]");
    widthUnitLabel_->setText(unit);
    heightUnitLabel_->setText(unit);
}

void TDimensionForm::ShowSizes() {
    // The wizard has taken these texts already; a box's change would only repeat it.
    const QSignalBlocker quietWidth(widthEdit_);
    const QSignalBlocker quietHeight(heightEdit_);
    widthEdit_->setText(wizard_.SizeText(TCellSide::Width));
    heightEdit_->setText(wizard_.SizeText(TCellSide::Height));
}

void TDimensionForm::ShowGrid() {
    const QLocale& locale = wizard_.Locale();
    const bool wide = wizard_.WidthExceeded();
    const bool high = wizard_.HeightExceeded();
    // Each side is judged on its own: an exceeded side shows the warning, a dash for its spacing
    // and a red caption, so columns can show a count while rows warn.
    columnsLabel_->setText(wide ? tr_(WidthExceeded) : QString::number(wizard_.ColCount));
    spacingXLabel_->setText(wide ? QStringLiteral("-") : FormatPercent(wizard_.SpacingX, locale));
    ColorCaption(widthLabel_, wide);
    rowsLabel_->setText(high ? tr_(HeightExceeded) : QString::number(wizard_.RowCount));
    spacingYLabel_->setText(high ? QStringLiteral("-") : FormatPercent(wizard_.SpacingY, locale));
    ColorCaption(heightLabel_, high);
    // OK follows the wizard's OkEnabled; on accept the caller takes the counts and spacings from
    // the wizard.
    okButton_->setEnabled(wizard_.OkEnabled());
}

void TDimensionForm::UnitClicked() {
    const bool inches = inchesRadio_->isChecked();
    if (inches_)
        *inches_ = inches;
    // Compared before SetInches changes the wizard's unit: the unit captions are always refreshed,
    // but the size texts and grid are redone only on a real change.
    const bool changed = inches != wizard_.Inches();
    wizard_.SetInches(inches);
    ShowUnit();
    if (changed) {
        ShowSizes();
        ShowGrid();
    }
}

void TDimensionForm::SizeChange(TCellSide side) {
    // Hands the edited box's whole text to the wizard for that side; the other side keeps its last
    // value.
    wizard_.SizeEntered(side, (side == TCellSide::Width ? widthEdit_ : heightEdit_)->text());
    ShowGrid();
}
