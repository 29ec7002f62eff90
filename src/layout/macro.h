#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTreeWidget;
class QPushButton;

// "Insert Text Macro": lists the page macros or the picture macros with a description each
// and hands the chosen one back. The caller sets the mode (SetCellMode), shows the dialog
// and, on OK, inserts Macro() into its text box.
class TMacroForm : public QDialog {
    Q_OBJECT
public:
    explicit TMacroForm(QWidget* parent = nullptr);

    // Before a showing: the picture macros (cell labels), else the page macros.
    void SetCellMode(bool cellMode) { cellMode_ = cellMode; }
    // The two characters of the chosen macro; empty until one is chosen.
    const QString& Macro() const { return macro_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What every showing does: the list filled afresh for the mode, nothing selected, Insert
    // disabled, Macro empty.
    void FormShow();
    // Insert, or a double click on a line: Macro := the selected line's macro; closes with OK.
    void ChooseMacro();

    bool cellMode_ = false;
    QString macro_;
    QLabel* captionLabel_ = nullptr;
    // One line per macro: the macro, and its description in a column beside it.
    QTreeWidget* macroList_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
