/*
 * Dialog asking how many times one picture is to be printed. SetPicture fills the name label
 * before the dialog is shown, and after OK the caller reads Count. OK and Cancel only accept or
 * reject, and nothing here resets the count box.
 */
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

    pictureLabel_ = Named(new QLabel(this), "pictureLabel");
    // Plain text so that a file name is shown exactly as it is and is never read as markup.
    pictureLabel_->setTextFormat(Qt::PlainText);
    // Takes "150" as typed (on its way to 100) rather than stopping at "15".
    countEdit_ = Named(new TSpinEdit(this), "countEdit");
    countEdit_->setRange(MultiplyMin, MultiplyMax);
    // The value is set only here, so later openings start from the last value entered.
    countEdit_->setValue(MultiplyMin);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton_ = Named(buttons->button(QDialogButtonBox::Ok), "okButton");
    cancelButton_ = Named(buttons->button(QDialogButtonBox::Cancel), "cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr_("Selected picture:"), this));
    layout->addWidget(pictureLabel_);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr_("Number of pictures to be printed:"), this));
    layout->addWidget(countEdit_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMultiplyForm::SetPicture(const QString& fileName) {
    // A path such as /photos/a.jpg shows as a.jpg; an empty name clears the label.
    pictureLabel_->setText(fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName());
}

int TMultiplyForm::Count() const {
    // interpretText takes a number still being typed, as the spin box would on losing focus.
    countEdit_->interpretText();
    // The spin box keeps its value within MultiplyMin to MultiplyMax, so the count is always in
    // that range.
    return countEdit_->value();
}
