/*
 * Implements the new-folder dialog and the function it calls. The caller sets the target folder
 * with SetFolderPath. Each showEvent shows that folder and clears the name field. OK runs
 * CreateFolder, which calls CreateNewFolder and accepts on success, or warns and rejects on
 * failure; Cancel rejects.
 */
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

bool CreateNewFolder(const QString& folderPath, const QString& name) {
    // A folder path that is not absolute (no folder on view) would land in the working folder.
    if (!QDir::isAbsolutePath(folderPath))
        return false;
    // The two strings are joined as they are: "/home/a/" + "pics" gives "/home/a/pics", with the
    // separator supplied by the caller's trailing "/".
    const QString path = folderPath + name;
    // A file or folder of that name is refused before mkdir is tried.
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
    currentFolderLabel_ = new QLabel(this);
    currentFolderLabel_->setObjectName(QStringLiteral("currentFolderLabel"));
    // Plain text makes a path containing markup characters show exactly as it is.
    currentFolderLabel_->setTextFormat(Qt::PlainText);
    grid->addWidget(currentFolderLabel_, 0, 1);
    grid->addWidget(new QLabel(tr_("New folder:"), this), 1, 0);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    nameEdit_->setMinimumWidth(300);
    grid->addWidget(nameEdit_, 1, 1);

    auto* okButton = new QPushButton(tr_("&OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is pressed by Enter in the name field.
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr_("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &TFolderForm::CreateFolder);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each showing starts with an empty name under the caller's folder.
void TFolderForm::showEvent(QShowEvent* event) {
    // Native separators are used only for display; folderPath_ itself is passed on unchanged.
    currentFolderLabel_->setText(QDir::toNativeSeparators(folderPath_));
    nameEdit_->clear();
    nameEdit_->setFocus();
    QDialog::showEvent(event);
}

void TFolderForm::CreateFolder() {
    if (CreateNewFolder(folderPath_, nameEdit_->text())) {
        accept();
        return;
    }
    QMessageBox::warning(this, windowTitle(), tr_("Could not create folder!"));
    // Rejecting after the warning makes a failure look like a cancel to the caller.
    reject();
}
