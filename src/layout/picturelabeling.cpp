/*
 * Edits one picture's own cell-header and cell-footer texts in six line edits, three per tab.
 * Prepare hands in the picture, the settings and the macro environment. Each showing fills the
 * boxes from the picture's texts, falling back to the templates expanded for the picture, and
 * marks the boxes that show the expanded text. Typing re-marks a box against a freshly expanded
 * text, and OK stores the six boxes with their expanded texts beside them. Closing drops the
 * picture and settings, so Prepare must come before every showing.
 */
#include "layout/picturelabeling.h"
#include "layout/named.h"

#include "engine/labeling.h"
#include "layout/textmark.h"
#include "platform/i18n.h"
#include "platform/widgets/smalldialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TPictureLabelingForm::TPictureLabelingForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Picture Labeling"));
    setWindowFlags(SmallDialogFlags);

    tabs_ = Named(new QTabWidget(this), "tabs");
    const std::array<const char*, 2> captions = {N_("Picture Header"), N_("Picture Footer")};
    const std::array<const char*, 2> groups = {N_(" Picture Header Caption "),
                                               N_(" Picture Footer Caption ")};
    const std::array<QString, 3> rows = {tr_("Left:"), tr_("Center:"), tr_("Right:")};
    // A box's index is tab * 3 + row, so the header's boxes are 0 to 2 and the footer's are 3 to
    // 5; the footer's centre box, tab 1 row 1, is box 4.
    for (size_t tab = 0; tab < captions.size(); ++tab) {
        auto* page = new QWidget(tabs_);
        auto* pageLayout = new QVBoxLayout(page);
        auto* group = new QGroupBox(tr_(groups[tab]), page);
        auto* grid = new QGridLayout(group);
        for (size_t row = 0; row < rows.size(); ++row) {
            auto* label = new QLabel(rows[row], group);
            // Only the footer's row labels are kept, because FormShow relabels them from the
            // MultilineCF setting; the header's rows keep Left, Center and Right.
            if (tab == 1)
                footerLineLabels_[row] = Named(label, "footerLineLabel", int(row));
            const size_t line = tab * 3 + row;
            edits_[line] = Named(new QLineEdit(group), "edit", int(line));
            edits_[line]->setMinimumWidth(320);
            // The line is captured by value, so each box reports its own index to EditChange.
            connect(edits_[line], &QLineEdit::textChanged, this,
                    [this, line] { EditChange(line); });
            grid->addWidget(label, static_cast<int>(row), 0);
            grid->addWidget(edits_[line], static_cast<int>(row), 1);
        }
        pageLayout->addWidget(group);
        pageLayout->addStretch();
        tabs_->addTab(page, tr_(captions[tab]));
    }
    // The dialog opens on the footer tab.
    tabs_->setCurrentIndex(1);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = Named(buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole), "okButton");
    cancelButton_ =
        Named(buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole), "cancelButton");
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &TPictureLabelingForm::Confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPictureLabelingForm::Prepare(TPictureRec& picture, const TLayoutSettings& settings,
                                   const TMacroEnv& env) {
    picture_ = &picture;
    settings_ = &settings;
    env_ = env;
}

void TPictureLabelingForm::showEvent(QShowEvent* event) {
    // The boxes are filled before the base class handles the show.
    FormShow();
    QDialog::showEvent(event);
}

void TPictureLabelingForm::done(int result) {
    // The base class closes first and the pointers are cleared afterwards, so Modified stays
    // readable while EditChange and Confirm skip the picture until Prepare is called again.
    QDialog::done(result);
    picture_ = nullptr;
    settings_ = nullptr;
}

QString TPictureLabelingForm::AutomaticText(size_t line) const {
    // Expanded afresh each time: the clock and the list may have moved on since the showing.
    return AutomaticLabel(*picture_, CellTemplates(*settings_)[line], env_);
}

void TPictureLabelingForm::FormShow() {
    // Reset on every showing, so a Cancel after an earlier OK reports no change.
    modified_ = false;
    // Without Prepare, the boxes keep whatever they held before.
    if (!picture_)
        return;
    setWindowTitle(tr_("Picture Labeling") + QStringLiteral(" <") +
                   QFileInfo(picture_->FileName).fileName() + u'>');
    const std::array<QString, 3> rows = CellFooterRowLabels(settings_->MultilineCF);
    for (size_t row = 0; row < rows.size(); ++row)
        footerLineLabels_[row]->setText(rows[row]);
    // Each template is expanded once here, and the same text decides both what a box shows and
    // whether it is marked.
    std::array<QString, 6> automatic;
    for (size_t line = 0; line < automatic.size(); ++line)
        automatic[line] = AutomaticText(line);
    const std::array<QString, 6> texts = PictureLabelTexts(*picture_, automatic);
    for (size_t line = 0; line < edits_.size(); ++line) {
        // setText fires textChanged and so EditChange, which expands the template again; the mark
        // set on the next line uses the text computed above.
        edits_[line]->setText(texts[line]);
        MarkTextBox(edits_[line], ShowsAutomaticLabel(texts[line], automatic[line]));
    }
}

void TPictureLabelingForm::EditChange(size_t line) {
    // The mark follows every change, so a box typed back to exactly the expanded text is marked
    // again.
    if (picture_)
        MarkTextBox(edits_[line], ShowsAutomaticLabel(edits_[line]->text(), AutomaticText(line)));
}

void TPictureLabelingForm::Confirm() {
    // Without a picture, OK still accepts the dialog, and modified_ stays false from FormShow.
    if (picture_) {
        std::array<QString, 6> boxes;
        std::array<QString, 6> automatic;
        for (size_t line = 0; line < boxes.size(); ++line) {
            boxes[line] = edits_[line]->text();
            automatic[line] = AutomaticText(line);
        }
        modified_ = StorePictureLabels(*picture_, boxes, automatic);
    }
    accept();
}
