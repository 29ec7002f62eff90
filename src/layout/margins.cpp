#include "layout/margins.h"

#include "layout/layoutmodel.h"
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
    const auto edit = [&](const char* caption, int row, int column) {
        auto* spin = new TSpinEdit(this);
        spin->setRange(MinMargin, MaxMargin);
        auto* label = new QLabel(tr_(caption), this);
        label->setBuddy(spin);
        grid->addWidget(label, row, column * 3);
        grid->addWidget(spin, row, column * 3 + 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), this), row, column * 3 + 2);
        return spin;
    };
    RxED_Left = edit(N_("Left:"), 0, 0);
    RxED_Top = edit(N_("Top:"), 0, 1);
    RxED_Right = edit(N_("Right:"), 1, 0);
    RxED_Bottom = edit(N_("Bottom:"), 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TMarginsForm::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMarginsForm::showEvent(QShowEvent* event) {
    RxED_Left->SetValueSilently(settings_.MarginL);
    RxED_Top->SetValueSilently(settings_.MarginT);
    RxED_Right->SetValueSilently(settings_.MarginR);
    RxED_Bottom->SetValueSilently(settings_.MarginB);
    QDialog::showEvent(event);
}

void TMarginsForm::BitBtn1Click() {
    // A number still being typed counts as the box shows it, within its range.
    for (TSpinEdit* edit : {RxED_Left, RxED_Top, RxED_Right, RxED_Bottom})
        edit->interpretText();
    settings_.MarginL = RxED_Left->value();
    settings_.MarginT = RxED_Top->value();
    settings_.MarginR = RxED_Right->value();
    settings_.MarginB = RxED_Bottom->value();
    accept();
}
