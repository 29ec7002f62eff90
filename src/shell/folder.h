#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Creates the folder FolderPath + name, one level only: the parent must exist and the folder
// must not. No separator is added and no blanks are trimmed, so an empty name means the folder
// itself (which exists) and a name with "/" creates a nested folder only below an existing one.
bool CreateNewFolder(const QString& folderPath, const QString& name);

// The new-folder dialog ("Add new folder"): the caller sets FolderPath (ending in "/") and
// shows it modally; it returns Accepted when the folder was created.
class TFolderForm : public QDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget* parent = nullptr);

    QString FolderPath;

    QLabel* LA_current;
    QLineEdit* ED_folder;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void BitBtn1Click();
};

extern TFolderForm* FolderForm;
