#include "layout/multiply.h"

#include "layout/engine/gridedit.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"
#include "platform/widgets/spinedit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The number entered last, offered again for the rest of the run.
int LastCount = MultiplyMin;
} // namespace

TMultiplyForm::TMultiplyForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Multiply Picture"));
    setWindowFlags(SmallDialogFlags);

    LA_Picture = new QLabel(this);
    LA_Picture->setTextFormat(Qt::PlainText);
    // Takes "150" as typed (on its way to 100) rather than stopping at "15".
    RxED_Multiply = new TSpinEdit(this);
    RxED_Multiply->setRange(MultiplyMin, MultiplyMax);
    RxED_Multiply->setValue(LastCount);
    connect(RxED_Multiply, &QSpinBox::valueChanged, this, [](int value) { LastCount = value; });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbOK = buttons->button(QDialogButtonBox::Ok);
    bbCancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr_("Selected picture:"), this));
    layout->addWidget(LA_Picture);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr_("Number of pictures to be printed:"), this));
    layout->addWidget(RxED_Multiply);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMultiplyForm::SetPicture(const QString& fileName) {
    LA_Picture->setText(fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName());
}

int TMultiplyForm::Count() const {
    // interpretText takes a number still being typed, as the spin box would on losing focus.
    RxED_Multiply->interpretText();
    return RxED_Multiply->value();
}
