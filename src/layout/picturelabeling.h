#pragma once

#include "core/picturerec.h"
#include "engine/layoutsettings.h"
#include "engine/macros.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Picture Labeling": one picture's own cell-header and cell-footer texts. A box shows the
// picture's own text, or the template's text for the picture in yellow; OK keeps an own text
// only where a box differs from the template's text.
class TPictureLabelingForm : public QDialog {
    Q_OBJECT
public:
    explicit TPictureLabelingForm(QWidget* parent = nullptr);

    // Before each showing: the picture to edit (a record of env.Pictures, which must stay in
    // place while the dialog is open), the settings with the templates and what the templates'
    // macros read.
    void Prepare(TPictureRec& picture, const TLayoutSettings& settings, const TMacroEnv& env);

    // After OK: whether an own text of the picture changed.
    bool Modified() const { return modified_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Forgets the picture: the next showing needs Prepare again.
    void done(int result) override;

private:
    // What a showing does: caption, row labels, the six boxes and their colours.
    void FormShow();
    // OK: stores the boxes into the picture's own texts and closes with OK.
    void Confirm();

    QTabWidget* tabs_ = nullptr;
    // The three cell-header texts, then the three cell-footer texts.
    std::array<QLineEdit*, 6> edits_{};
    std::array<QLabel*, 3> footerLineLabels_{};
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    void EditChange(size_t line);
    QString AutomaticText(size_t line) const;

    bool modified_ = false;
    TPictureRec* picture_ = nullptr;
    const TLayoutSettings* settings_ = nullptr;
    TMacroEnv env_;
};
