/*
 * Dialog that edits the four page margins of a TLayoutSettings it holds by reference, so the
 * settings must outlive it. Each showing loads the current margins into the boxes. OK runs
 * Confirm, which settles any text still being typed and then writes all four margins back before
 * accepting. Cancel only rejects and leaves the settings as they were.
 */
#include "layout/margins.h"
#include "layout/named.h"

#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"
#include "platform/widgets/spinedit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMarginsForm::TMarginsForm(TLayoutSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(tr_("Page Margins"));
    setWindowFlags(SmallDialogFlags);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr_("Proportional offset values within the printable area:")));
    auto* grid = new QGridLayout;
    // Builds one caption, box and percent sign per margin, in three grid columns each: column 1
    // puts Top at grid columns 3, 4 and 5, beside Left at 0, 1 and 2.
    const auto edit = [&](const char* caption, int row, int column) {
        auto* spin = new TSpinEdit(this);
        // Every box takes the range that SettingRange gives for MarginL.
        const TSettingRange range = SettingRange(&TLayoutSettings::MarginL);
        spin->setRange(range.Min, range.Max);
        auto* label = new QLabel(tr_(caption), this);
        label->setBuddy(spin);
        grid->addWidget(label, row, column * 3);
        grid->addWidget(spin, row, column * 3 + 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), this), row, column * 3 + 2);
        return spin;
    };
    leftEdit_ = Named(edit(N_("Left:"), 0, 0), "leftEdit");
    topEdit_ = Named(edit(N_("Top:"), 0, 1), "topEdit");
    rightEdit_ = Named(edit(N_("Right:"), 1, 0), "rightEdit");
    bottomEdit_ = Named(edit(N_("Bottom:"), 1, 1), "bottomEdit");
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through Confirm so that the settings are written before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TMarginsForm::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMarginsForm::showEvent(QShowEvent* event) {
    // Reloaded at every showing, so values left in the boxes by a cancelled showing are thrown
    // away.
    leftEdit_->SetValueSilently(settings_.MarginL);
    topEdit_->SetValueSilently(settings_.MarginT);
    rightEdit_->SetValueSilently(settings_.MarginR);
    bottomEdit_->SetValueSilently(settings_.MarginB);
    QDialog::showEvent(event);
}

void TMarginsForm::Confirm() {
    // A number still being typed counts as the box shows it, within its range.
    for (TSpinEdit* edit : {leftEdit_, topEdit_, rightEdit_, bottomEdit_})
        edit->interpretText();
    settings_.MarginL = leftEdit_->value();
    settings_.MarginT = topEdit_->value();
    settings_.MarginR = rightEdit_->value();
    settings_.MarginB = bottomEdit_->value();
    accept();
}
