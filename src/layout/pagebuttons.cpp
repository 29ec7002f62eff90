/*
 * Builds the row of page buttons and the page label under the preview, and refreshes them from the
 * model. A click does not call the model itself: it hands its model step to the step callback, so
 * the window decides how the step runs. ShowPage then reads the model's navigation to set the
 * label text and which buttons are enabled.
 */
#include "layout/pagebuttons.h"

#include "layout/layoutmodel.h"
#include "layout/named.h"
#include "platform/i18n.h"

#include <QLabel>
#include <QPushButton>

TPageButtons::TPageButtons(TLayoutModel& model, std::function<void(void (TLayoutModel::*)())> step,
                           QWidget* window)
    : model_(model) {
    // The click handler captures step and go by value, because this lambda's captures by reference
    // are gone by the time a button is clicked.
    const auto button = [&](const char* caption, const char* name, void (TLayoutModel::*go)()) {
        auto* pageButton = Named(new QPushButton(tr_(caption), window), name);
        QObject::connect(pageButton, &QPushButton::clicked, [step, go] { step(go); });
        return pageButton;
    };
    firstPageButton_ = button(N_("&First"), "firstPageButton", &TLayoutModel::GoFirst);
    prevPageButton_ = button(N_("P&rev"), "prevPageButton", &TLayoutModel::GoPrev);
    pageNumberLabel_ = Named(new QLabel(window), "pageNumberLabel");
    pageNumberLabel_->setAlignment(Qt::AlignCenter);
    pageNumberLabel_->setMinimumWidth(80);
    nextPageButton_ = button(N_("&Next"), "nextPageButton", &TLayoutModel::GoNext);
    lastPageButton_ = button(N_("L&ast"), "lastPageButton", &TLayoutModel::GoLast);

    // Stretches on both sides keep the five widgets centred in the row.
    addStretch(1);
    for (QWidget* widget :
         {static_cast<QWidget*>(firstPageButton_), static_cast<QWidget*>(prevPageButton_),
          static_cast<QWidget*>(pageNumberLabel_), static_cast<QWidget*>(nextPageButton_),
          static_cast<QWidget*>(lastPageButton_)})
        addWidget(widget);
    addStretch(1);
}

void TPageButtons::ShowPage() {
    const TPageNavigation nav = model_.Navigation();
    pageNumberLabel_->setText(nav.Label);
    firstPageButton_->setEnabled(nav.First);
    prevPageButton_->setEnabled(nav.Prev);
    nextPageButton_->setEnabled(nav.Next);
    lastPageButton_->setEnabled(nav.Last);
}
