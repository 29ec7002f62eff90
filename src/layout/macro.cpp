/*
 * Builds a dialog whose two-column list shows one line per macro, the macro beside its translated
 * description. Every showing refills the list from MacroEntries for the mode set beforehand, so
 * SetCellMode only takes effect if it is called before the dialog is shown. Insert or a double
 * click copies the selected line's first column into macro_ and accepts. Cancel rejects and leaves
 * macro_ empty, as the showing left it.
 */
#include "layout/macro.h"
#include "layout/named.h"

#include "engine/macrolist.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TMacroForm::TMacroForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(SmallDialogFlags);

    captionLabel_ =
        Named(new QLabel(tr_("Select a text macro from the list:"), this), "captionLabel");
    macroList_ = Named(new QTreeWidget(this), "macroList");
    macroList_->setColumnCount(2);
    macroList_->setHeaderHidden(true);
    macroList_->setRootIsDecorated(false);
    macroList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The macro column is only as wide as its macros, and the description column takes the
    // remaining width.
    macroList_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    macroList_->setMinimumSize(340, 220);
    descriptionLabel_ =
        Named(new QLabel(tr_("Use the text macros like you would any other word. When the text "
                             "is printed it will be replaced with the correct information."),
                         this),
              "descriptionLabel");
    descriptionLabel_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(tr_("Insert"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton_ =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &TMacroForm::ChooseMacro);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // A focused list has a current line before one is chosen; only a selected line counts.
    connect(macroList_, &QTreeWidget::itemSelectionChanged, this,
            [this] { okButton_->setEnabled(!macroList_->selectedItems().isEmpty()); });
    // A double click takes the same path as Insert and closes the dialog at once.
    connect(macroList_, &QTreeWidget::itemDoubleClicked, this, &TMacroForm::ChooseMacro);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionLabel_);
    layout->addWidget(macroList_);
    layout->addWidget(descriptionLabel_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMacroForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TMacroForm::FormShow() {
    {
        // Blocked so that clearing and refilling the list raises no itemSelectionChanged; Insert's
        // state is set once below, after the blocker's scope ends.
        const QSignalBlocker quiet(macroList_);
        macroList_->clear();
        for (const TMacroEntry& entry : MacroEntries(cellMode_))
            macroList_->addTopLevelItem(
                new QTreeWidgetItem({QString::fromLatin1(entry.Macro), tr_(entry.Description)}));
    }
    okButton_->setEnabled(false);
    // Cleared so that a cancelled showing never returns the macro chosen in an earlier one.
    macro_.clear();
    setWindowTitle(MacroCaption(cellMode_));
}

void TMacroForm::ChooseMacro() {
    if (const QList<QTreeWidgetItem*> selected = macroList_->selectedItems(); !selected.isEmpty())
        macro_ = selected.first()->text(0);
    // With nothing selected the dialog still closes with OK, and Macro() stays empty.
    accept();
}
