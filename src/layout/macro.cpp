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

    captionLabel =
        Named(new QLabel(tr_("Select a text macro from the list:"), this), "captionLabel");
    macroList = Named(new QTreeWidget(this), "macroList");
    macroList->setColumnCount(2);
    macroList->setHeaderHidden(true);
    macroList->setRootIsDecorated(false);
    macroList->setSelectionMode(QAbstractItemView::SingleSelection);
    macroList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    macroList->setMinimumSize(340, 220);
    descriptionLabel =
        Named(new QLabel(tr_("Use the text macros like you would any other word. When the text "
                             "is printed it will be replaced with the correct information."),
                         this),
              "descriptionLabel");
    descriptionLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    okButton = Named(buttons->addButton(tr_("Insert"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &TMacroForm::ChooseMacro);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A focused list has a current line before one is chosen; only a selected line counts.
    connect(macroList, &QTreeWidget::itemSelectionChanged, this,
            [this] { okButton->setEnabled(!macroList->selectedItems().isEmpty()); });
    connect(macroList, &QTreeWidget::itemDoubleClicked, this, &TMacroForm::ChooseMacro);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionLabel);
    layout->addWidget(macroList);
    layout->addWidget(descriptionLabel);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMacroForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TMacroForm::FormShow() {
    {
        const QSignalBlocker quiet(macroList);
        macroList->clear();
        for (const TMacroEntry& entry : MacroEntries(CellMode))
            macroList->addTopLevelItem(
                new QTreeWidgetItem({QString::fromLatin1(entry.Macro), tr_(entry.Description)}));
    }
    okButton->setEnabled(false);
    Macro.clear();
    setWindowTitle(MacroCaption(CellMode));
}

void TMacroForm::ChooseMacro() {
    if (const QList<QTreeWidgetItem*> selected = macroList->selectedItems(); !selected.isEmpty())
        Macro = selected.first()->text(0);
    accept();
}
