#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTreeWidget;
class QPushButton;

// "Insert Text Macro": lists the page macros or the picture macros with a description each
// and hands the chosen one back. The caller sets CellMode, shows the dialog and, on OK,
// inserts Macro into its text box.
class TMacroForm : public QDialog {
    Q_OBJECT
public:
    explicit TMacroForm(QWidget* parent = nullptr);

    bool CellMode = false;
    QString Macro; // the two characters of the chosen macro; empty until one is chosen

    // What every showing does: the list filled afresh for the mode, nothing selected, Insert
    // disabled, Macro empty.
    void FormShow();
    // Insert, or a double click on a line: Macro := the selected line's macro; closes with OK.
    void ChooseMacro();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* captionLabel = nullptr;
    // One line per macro: the macro, and its description in a column beside it.
    QTreeWidget* macroList = nullptr;
    QLabel* descriptionLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
