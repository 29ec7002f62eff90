#include "shell/folder.h"

#include "platform/i18n.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFolderForm* FolderForm = nullptr;

bool CreateNewFolder(const QString& folderPath, const QString& name) {
    // A folder path that is not absolute (no folder on view) would land in the working folder.
    if (!QDir::isAbsolutePath(folderPath))
        return false;
    const QString path = folderPath + name;
    if (QFileInfo::exists(path))
        return false;
    // mkdir, not mkpath: a missing parent is a failure, never created on the way.
    return QDir().mkdir(path);
}

TFolderForm::TFolderForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FolderForm"));
    setWindowTitle(tr_("Add new folder"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr_("Current directory:"), this), 0, 0);
    LA_current = new QLabel(this);
    LA_current->setObjectName(QStringLiteral("LA_current"));
    LA_current->setTextFormat(Qt::PlainText);
    grid->addWidget(LA_current, 0, 1);
    grid->addWidget(new QLabel(tr_("New folder:"), this), 1, 0);
    ED_folder = new QLineEdit(this);
    ED_folder->setObjectName(QStringLiteral("ED_folder"));
    ED_folder->setMinimumWidth(300);
    grid->addWidget(ED_folder, 1, 1);

    BitBtn1 = new QPushButton(tr_("&OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr_("&Cancel"), this);
    connect(BitBtn1, &QPushButton::clicked, this, &TFolderForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFolderForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFolderForm::FormShow() {
    LA_current->setText(QDir::toNativeSeparators(FolderPath));
    ED_folder->clear();
    ED_folder->setFocus();
}

void TFolderForm::BitBtn1Click() {
    if (CreateNewFolder(FolderPath, ED_folder->text())) {
        accept();
        return;
    }
    QMessageBox::warning(this, windowTitle(), tr_("Could not create folder!"));
    reject();
}
