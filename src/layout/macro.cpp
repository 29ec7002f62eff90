#include "layout/macro.h"

#include "layout/engine/macrolist.h"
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

    Label1 = new QLabel(tr_("Select a text macro from the list:"), this);
    ListBox1 = new QTreeWidget(this);
    ListBox1->setColumnCount(2);
    ListBox1->setHeaderHidden(true);
    ListBox1->setRootIsDecorated(false);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListBox1->setMinimumSize(340, 220);
    Label2 = new QLabel(tr_("Use the text macros like you would any other word. When the text "
                            "is printed it will be replaced with the correct information."),
                        this);
    Label2->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    BB_OK = buttons->addButton(tr_("Insert"), QDialogButtonBox::AcceptRole);
    BitBtn2 = buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole);
    BB_OK->setDefault(true);
    connect(BB_OK, &QPushButton::clicked, this, &TMacroForm::BB_OKClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A focused list has a current line before one is chosen; only a selected line counts.
    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this,
            [this] { BB_OK->setEnabled(!ListBox1->selectedItems().isEmpty()); });
    connect(ListBox1, &QTreeWidget::itemDoubleClicked, this, &TMacroForm::BB_OKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addWidget(Label2);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMacroForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TMacroForm::FormShow() {
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        for (const TMacroEntry& entry : MacroEntries(CellMode))
            ListBox1->addTopLevelItem(
                new QTreeWidgetItem({QString::fromLatin1(entry.Macro), tr_(entry.Description)}));
    }
    BB_OK->setEnabled(false);
    Macro.clear();
    setWindowTitle(MacroCaption(CellMode));
}

void TMacroForm::BB_OKClick() {
    if (const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems(); !selected.isEmpty())
        Macro = selected.first()->text(0);
    accept();
}
