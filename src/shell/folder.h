#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// Creates the folder folderPath + name, one level only: the parent must exist and the folder
// must not. No separator is added and no blanks are trimmed, so an empty name means the folder
// itself (which exists) and a name with "/" creates a nested folder only below an existing one.
bool CreateNewFolder(const QString& folderPath, const QString& name);

// The new-folder dialog ("Add new folder"): the caller sets the folder (SetFolderPath) and
// shows it modally; it returns Accepted when the folder was created. Its parts are named
// "currentFolderLabel", "nameEdit", "okButton" and "cancelButton".
class TFolderForm : public QDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget* parent = nullptr);

    // Before each showing: the folder the new one goes into, ending in "/".
    void SetFolderPath(const QString& folderPath) { folderPath_ = folderPath; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Creates the folder and closes; a failure is reported and closes as a cancel.
    void CreateFolder();

    QString folderPath_;
    QLabel* currentFolderLabel_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
};
