/*
 * Builds the layout window's left-column controls and keeps them in step with a layout model. User
 * edits reach the model through Guarded calls. ShowSettings and ShowSizeLabels copy model state
 * back into the controls with their signals quiet, so that showing a value does not send it back
 * to the model. Spin edits report only once a value settles, and the three dialogs are made on
 * first use and kept for later openings. The spacing edit's colours follow its focus, through an
 * event filter, and the model's custom-spacing flag.
 */
#include "layout/settingspanel.h"

#include "layout/dimension.h"
#include "layout/guarded.h"
#include "layout/layoutmodel.h"
#include "layout/margins.h"
#include "layout/named.h"
#include "layout/settings.h"
#include "platform/i18n.h"
#include "platform/widgets/spinedit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace {

// A panel of the left column: white on its grey, in the window's own colours.
QGroupBox* MakePanel(const QString& title, QWidget* parent) {
    auto* panel = new QGroupBox(title, parent);
    // Auto-fill paints the box's background from the palette set next, which is the window's, so
    // the panel does not take its parent's colour.
    panel->setAutoFillBackground(true);
    panel->setPalette(parent->window()->palette());
    return panel;
}

} // namespace

TSettingsPanel::TSettingsPanel(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent)
    : QWidget(parent), model_(model), runDialog_(runDialog) {
    auto* panels = new QVBoxLayout(this);
    panels->setContentsMargins(0, 0, 0, 0);
    // Layout order is top to bottom. Both calls also fill the member pointers that every other
    // method dereferences, so nothing may use them before the constructor finishes.
    panels->addWidget(MakeLayoutOptions());
    panels->addWidget(MakeCellPanel());
}

TSettingsPanel::~TSettingsPanel() = default;

QWidget* TSettingsPanel::MakeLayoutOptions() {
    QGroupBox* options = MakePanel(tr_("Layout Options"), this);
    const TLayoutSettings defaults = DefaultLayoutSettings();
    // Range and starting value come from the same member pointer, so a setting's limits and
    // default stay paired. The value is set silently so that building the panel sends nothing to
    // the model.
    const auto spin = [&](int32_t TLayoutSettings::*setting, const char* name) {
        auto* edit = Named(new TSpinEdit(options), name);
        const TSettingRange range = SettingRange(setting);
        edit->setRange(range.Min, range.Max);
        edit->SetValueSilently(defaults.*setting);
        return edit;
    };
    columnsEdit_ = spin(&TLayoutSettings::Columns, "columnsEdit");
    rowsEdit_ = spin(&TLayoutSettings::Rows, "rowsEdit");
    spacingEdit_ = spin(&TLayoutSettings::Spacing, "spacingEdit");
    spacingEdit_->setSuffix(QStringLiteral(" %"));
    // eventFilter recolours this edit when it gains or loses the focus.
    spacingEdit_->installEventFilter(this);
    // Both edits lead to ApplyGrid, which reads both values, so a change to either sends the
    // column and row pair together.
    connect(columnsEdit_, &TSpinEdit::Settled, this, &TSettingsPanel::ApplyGrid);
    connect(rowsEdit_, &TSpinEdit::Settled, this, &TSettingsPanel::ApplyGrid);
    connect(spacingEdit_, &TSpinEdit::Settled, this, &TSettingsPanel::ApplySpacing);
    bordersCheck_ = Named(new QCheckBox(tr_("Draw Borders"), options), "bordersCheck");
    shadowsCheck_ = Named(new QCheckBox(tr_("Soft Shadows"), options), "shadowsCheck");
    // clicked is emitted only for user action, not by setChecked, so ShowSettings does not echo
    // into the model through these handlers.
    connect(bordersCheck_, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { model_.SetBorders(on); }); });
    connect(shadowsCheck_, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { model_.SetShadows(on); }); });
    labelingButton_ = Named(new QPushButton(tr_("&Labeling..."), options), "labelingButton");
    marginsButton_ = Named(new QPushButton(tr_("Page &Margins..."), options), "marginsButton");
    // The lambda calls ShowLabeling with no band in front, rather than passing on the signal's
    // argument.
    connect(labelingButton_, &QPushButton::clicked, this, [this] { ShowLabeling(); });
    connect(marginsButton_, &QPushButton::clicked, this, &TSettingsPanel::ShowMargins);

    auto* grid = new QGridLayout(options);
    // Captions are marked with N_ and translated here. setBuddy lets the label's shortcut move the
    // focus to its edit.
    const auto row = [&](const char* caption, QWidget* edit, int at) {
        auto* label = new QLabel(tr_(caption), options);
        label->setBuddy(edit);
        grid->addWidget(label, at, 0);
        grid->addWidget(edit, at, 1);
    };
    row(N_("Columns:"), columnsEdit_, 0);
    row(N_("Rows:"), rowsEdit_, 1);
    row(N_("Spacing:"), spacingEdit_, 2);
    // Check boxes and buttons span both grid columns.
    grid->addWidget(bordersCheck_, 3, 0, 1, 2);
    grid->addWidget(shadowsCheck_, 4, 0, 1, 2);
    grid->addWidget(labelingButton_, 5, 0, 1, 2);
    grid->addWidget(marginsButton_, 6, 0, 1, 2);
    return options;
}

QWidget* TSettingsPanel::MakeCellPanel() {
    // The group box has no title; sizeTitleLabel_ serves as the heading, and all three size labels
    // stay empty until ShowSizeLabels fills them.
    QGroupBox* cell = MakePanel(QString(), this);
    sizeTitleLabel_ = Named(new QLabel(cell), "sizeTitleLabel");
    sizeInchLabel_ = Named(new QLabel(cell), "sizeInchLabel");
    sizeMillimetreLabel_ = Named(new QLabel(cell), "sizeMillimetreLabel");
    dimensionWizardButton_ =
        Named(new QPushButton(tr_("Dimension Wizard..."), cell), "dimensionWizardButton");
    rotateBestFitCheck_ =
        Named(new QCheckBox(tr_("Rotate for best fit"), cell), "rotateBestFitCheck");
    growToFitCheck_ = Named(new QCheckBox(tr_("Grow to fill cell"), cell), "growToFitCheck");
    connect(rotateBestFitCheck_, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { model_.SetRotateBestFit(on); }); });
    connect(growToFitCheck_, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { model_.SetGrowToFit(on); }); });
    connect(dimensionWizardButton_, &QPushButton::clicked, this,
            &TSettingsPanel::ShowDimensionWizard);

    auto* grid = new QGridLayout(cell);
    grid->addWidget(sizeTitleLabel_, 0, 0, 1, 2);
    grid->addWidget(sizeInchLabel_, 1, 0);
    grid->addWidget(new QLabel(tr_("[inch]"), cell), 1, 1);
    grid->addWidget(sizeMillimetreLabel_, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("[mm]"), cell), 2, 1);
    grid->addWidget(dimensionWizardButton_, 3, 0, 1, 2);
    grid->addWidget(rotateBestFitCheck_, 4, 0, 1, 2);
    grid->addWidget(growToFitCheck_, 5, 0, 1, 2);
    return cell;
}

// Every model call from the panel goes through here, which hands the panel, the dialog runner and
// the action to the free ::Guarded.
template <typename Action> void TSettingsPanel::Guarded(Action action) {
    ::Guarded(*this, runDialog_, std::move(action));
}

void TSettingsPanel::ShowSettings() {
    const TLayoutSettings& s = model_.Settings();
    columnsEdit_->SetValueSilently(s.Columns);
    rowsEdit_->SetValueSilently(s.Rows);
    spacingEdit_->SetValueSilently(s.Spacing);
    // CustomSpacing may have changed with the settings, so the spacing colours are recomputed.
    ShowSpacingColours();
    // Borders show as checked only when PictureBorder is exactly 1; any other value shows
    // unchecked.
    const std::pair<QCheckBox*, bool> checks[] = {{bordersCheck_, s.PictureBorder == 1},
                                                  {shadowsCheck_, s.DropShadow},
                                                  {rotateBestFitCheck_, s.RotateBestFit},
                                                  {growToFitCheck_, s.GrowToFit}};
    for (const auto& [box, on] : checks) {
        // The blocker silences each box only while its state is set.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}

void TSettingsPanel::ShowSizeLabels() {
    sizeTitleLabel_->setText(model_.SizeTitle());
    sizeInchLabel_->setText(model_.SizeInch());
    sizeMillimetreLabel_->setText(model_.SizeMillimetre());
}

void TSettingsPanel::ShowSpacingColours() {
    RecolourSpacing(spacingEdit_->hasFocus());
}

void TSettingsPanel::Flush() {
    for (TSpinEdit* edit : {columnsEdit_, rowsEdit_, spacingEdit_})
        edit->Flush();
}

bool TSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == spacingEdit_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        RecolourSpacing(event->type() == QEvent::FocusIn);
    // The event is passed on to the base class, so focus handling in the edit itself still takes
    // place.
    return QWidget::eventFilter(watched, event);
}

// While custom spacing is in force, the spacing typed here does not apply: the number is
// hidden in the button colour, and shows on white only while the edit has the focus.
void TSettingsPanel::RecolourSpacing(bool focused) {
    // Starting from the standard palette each time undoes earlier recolouring. Without custom
    // spacing, the edit therefore goes back to the normal text and base colours.
    QPalette colours = spacingEdit_->style()->standardPalette();
    if (model_.Settings().CustomSpacing) {
        const QColor face = colours.color(QPalette::Button);
        colours.setColor(QPalette::Text, face);
        if (!focused)
            colours.setColor(QPalette::Base, face);
    }
    spacingEdit_->setPalette(colours);
}

// A change settling after the window closed belongs to no showing of it.
void TSettingsPanel::ApplyGrid() {
    if (!window()->isVisible())
        return;
    Guarded([&] { model_.SetGrid(columnsEdit_->value(), rowsEdit_->value()); });
}

void TSettingsPanel::ApplySpacing() {
    if (!window()->isVisible())
        return;
    Guarded([&] { model_.SetSpacing(spacingEdit_->value()); });
}

void TSettingsPanel::ShowMargins() {
    // Created once with the dialog settings and reused on every later opening.
    if (!margins_)
        margins_ = std::make_unique<TMarginsForm>(model_.SettingsForDialogs(), window());
    // A copy, so it keeps the values from before the dialog even if the dialog writes into the
    // settings the model returns.
    const TLayoutSettings before = model_.Settings();
    if (runDialog_(*margins_) == QDialog::Accepted)
        Guarded([&] { model_.MarginsConfirmed(before); });
}

void TSettingsPanel::ShowLabeling(std::optional<TLabelBand> front) {
    if (!labeling_)
        labeling_ =
            std::make_unique<TSettingsForm>(model_.SettingsForDialogs(), window(),
                                            [this](QDialog& dialog) { return runDialog_(dialog); });
    if (front)
        labeling_->ShowTab(*front);
    const TLayoutSettings& s = model_.Settings();
    // s refers to the live settings, so emptiness is taken before the dialog runs. The band counts
    // as empty only when all three texts are; for example "", "" and "x" join to "x", so the band
    // is not empty.
    const bool headerWasEmpty = (s.TextPH1 + s.TextPH2 + s.TextPH3).isEmpty();
    const bool footerWasEmpty = (s.TextPF1 + s.TextPF2 + s.TextPF3).isEmpty();
    // The model hears nothing unless the dialog was accepted and the form reports a change.
    if (runDialog_(*labeling_) != QDialog::Accepted || !labeling_->Modified())
        return;
    Guarded([&] { model_.LabelingConfirmed(headerWasEmpty, footerWasEmpty); });
}

void TSettingsPanel::ShowDimensionWizard() {
    if (!dimension_)
        dimension_ = std::make_unique<TDimensionForm>(window());
    const TTargetPage& page = model_.Geometry().Page;
    const TPageMeasure& measure = model_.Measure();
    // The wizard gets the page resolution, the available and cell sizes, the unit choice and the
    // largest available area.
    dimension_->Prepare({page.DpiX, page.DpiY, measure.AvailWidth, measure.AvailHeight,
                         measure.CellWidth, measure.CellHeight},
                        model_.SettingsForDialogs().Inches,
                        MaximumAreaAvailable(model_.Settings()));
    // Only a grid computed for the size on view may be applied.
    if (runDialog_(*dimension_) != QDialog::Accepted || !dimension_->Wizard().OkEnabled())
        return;
    Guarded([&] {
        model_.DimensionWizardConfirmed(dimension_->ColCount(), dimension_->RowCount(),
                                        dimension_->SpacingX(), dimension_->SpacingY());
    });
    // The model's grid and spacing have just changed. This copies them into the edits without
    // sending them back, and it runs whether or not the guarded call succeeded.
    ShowSettings();
}
