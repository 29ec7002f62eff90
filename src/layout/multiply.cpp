#include "layout/multiply.h"
#include "layout/named.h"

#include "engine/gridedit.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"
#include "platform/widgets/spinedit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMultiplyForm::TMultiplyForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Multiply Picture"));
    setWindowFlags(SmallDialogFlags);

    pictureLabel = Named(new QLabel(this), "pictureLabel");
    pictureLabel->setTextFormat(Qt::PlainText);
    // Takes "150" as typed (on its way to 100) rather than stopping at "15".
    countEdit = Named(new TSpinEdit(this), "countEdit");
    countEdit->setRange(MultiplyMin, MultiplyMax);
    countEdit->setValue(MultiplyMin);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = Named(buttons->button(QDialogButtonBox::Ok), "okButton");
    cancelButton = Named(buttons->button(QDialogButtonBox::Cancel), "cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr_("Selected picture:"), this));
    layout->addWidget(pictureLabel);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr_("Number of pictures to be printed:"), this));
    layout->addWidget(countEdit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMultiplyForm::SetPicture(const QString& fileName) {
    pictureLabel->setText(fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName());
}

int TMultiplyForm::Count() const {
    // interpretText takes a number still being typed, as the spin box would on losing focus.
    countEdit->interpretText();
    return countEdit->value();
}
