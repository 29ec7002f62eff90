#include "layout/pagebuttons.h"

#include "layout/layoutmodel.h"
#include "layout/named.h"
#include "platform/i18n.h"

#include <QLabel>
#include <QPushButton>

TPageButtons::TPageButtons(TLayoutModel& model, std::function<void(void (TLayoutModel::*)())> step,
                           QWidget* window)
    : model_(model) {
    const auto button = [&](const char* caption, const char* name, void (TLayoutModel::*go)()) {
        auto* pageButton = Named(new QPushButton(tr_(caption), window), name);
        QObject::connect(pageButton, &QPushButton::clicked, [step, go] { step(go); });
        return pageButton;
    };
    firstPageButton = button(N_("&First"), "firstPageButton", &TLayoutModel::GoFirst);
    prevPageButton = button(N_("P&rev"), "prevPageButton", &TLayoutModel::GoPrev);
    pageNumberLabel = Named(new QLabel(window), "pageNumberLabel");
    pageNumberLabel->setAlignment(Qt::AlignCenter);
    pageNumberLabel->setMinimumWidth(80);
    nextPageButton = button(N_("&Next"), "nextPageButton", &TLayoutModel::GoNext);
    lastPageButton = button(N_("L&ast"), "lastPageButton", &TLayoutModel::GoLast);

    addStretch(1);
    for (QWidget* widget :
         {static_cast<QWidget*>(firstPageButton), static_cast<QWidget*>(prevPageButton),
          static_cast<QWidget*>(pageNumberLabel), static_cast<QWidget*>(nextPageButton),
          static_cast<QWidget*>(lastPageButton)})
        addWidget(widget);
    addStretch(1);
}

void TPageButtons::ShowPage() {
    const TPageNavigation nav = model_.Navigation();
    pageNumberLabel->setText(nav.Label);
    firstPageButton->setEnabled(nav.First);
    prevPageButton->setEnabled(nav.Prev);
    nextPageButton->setEnabled(nav.Next);
    lastPageButton->setEnabled(nav.Last);
}
