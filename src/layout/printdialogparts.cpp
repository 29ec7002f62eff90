#include "layout/printdialogparts.h"

#include "layout/printerpage.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <array>

namespace {

// The options that Qt's CUPS engine passes with the job (and that its dialogs fill), as
// name, value pairs: a property of the engine beyond the public ones.
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The property by which a list of Qt's properties dialog names the driver's option it
// offers, and the one that holds the item it goes back to when the dialog is cancelled.
const char* const DriverOptionProperty = "_q_ppd_option";
const char* const CancelledChoiceProperty = "_q_ppd_originally_selected_choice";

QComboBox* ListNamed(const QWidget& window, const char* name) {
    return window.findChild<QComboBox*>(QLatin1String(name));
}

bool HasChoice(const QStringList& choices, const QString& name) {
    for (qsizetype i = 0; i + 1 < choices.size(); i += 2)
        if (choices[i] == name)
            return true;
    return false;
}

// Selects the item of a list that offers the values in this order (as Qt's lists offer the
// print server's values); a list of another length or a value not offered is left.
template <std::size_t N>
void SelectValue(QComboBox* list, const std::array<const char*, N>& values, const QString& value) {
    if (!list || list->count() != int(N) || value.isEmpty())
        return;
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(values[i]))
            list->setCurrentIndex(int(i));
}

// The lists that offer the driver's options, each set to the choice for its option.
void ShowDriverChoices(QWidget& window, const QStringList& choices) {
    for (QComboBox* list : window.findChildren<QComboBox*>()) {
        const std::optional<TDriverOption> option = DriverOptionOfList(*list);
        if (!option)
            continue;
        const QByteArray chosen =
            ChoiceOf(choices, QString::fromLatin1(option->Keyword)).toLatin1();
        for (int i = 0; i < list->count() && !chosen.isEmpty(); ++i) {
            bool number = false;
            const int choice = list->itemData(i).toInt(&number);
            if (number && choice >= 0 && choice < option->Choices.size() &&
                option->Choices[choice] == chosen) {
                list->setCurrentIndex(i);
                list->setProperty(CancelledChoiceProperty, i);
            }
        }
    }
}

// Pages per sheet and their order, and the job's own options (held, banners, billing,
// priority).
void ShowJobChoices(QWidget& window, const QStringList& choices) {
    SelectValue(ListNamed(window, "pagesPerSheetCombo"), std::array{"1", "2", "4", "6", "9", "16"},
                ChoiceOf(choices, QStringLiteral("number-up")));
    SelectValue(ListNamed(window, "pagesPerSheetLayoutCombo"),
                std::array{"lrtb", "lrbt", "rltb", "rlbt", "btlr", "btrl", "tblr", "tbrl"},
                ChoiceOf(choices, QStringLiteral("number-up-layout")));
    SelectValue(ListNamed(window, "jobHoldComboBox"),
                std::array{"no-hold", "indefinite", "day-time", "night", "second-shift",
                           "third-shift", "weekend"},
                ChoiceOf(choices, QStringLiteral("job-hold-until")));
    const QStringList banners = ChoiceOf(choices, QStringLiteral("job-sheets")).split(u',');
    const auto bannerValues = std::array{"none",       "standard", "unclassified", "confidential",
                                         "classified", "secret",   "topsecret"};
    SelectValue(ListNamed(window, "startBannerPageCombo"), bannerValues, banners.value(0));
    SelectValue(ListNamed(window, "endBannerPageCombo"), bannerValues, banners.value(1));
    if (auto* billing = window.findChild<QLineEdit*>(QStringLiteral("jobBillingLineEdit"));
        billing && HasChoice(choices, QStringLiteral("job-billing")))
        billing->setText(ChoiceOf(choices, QStringLiteral("job-billing")));
    bool number = false;
    const int priority = ChoiceOf(choices, QStringLiteral("job-priority")).toInt(&number);
    if (auto* box = window.findChild<QSpinBox*>(QStringLiteral("jobPrioritySpinBox"));
        box && number)
        box->setValue(priority);
}

} // namespace

std::optional<QString> TypedPages(const QDialog& printDialog) {
    const auto* chosen = printDialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    const auto* field = printDialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    if (!chosen || !field || !chosen->isChecked())
        return std::nullopt;
    return field->text();
}

std::optional<TPageChoice::TSet> ChosenPageSet(const QDialog& printDialog) {
    const QComboBox* set = ListNamed(printDialog, "pageSetCombo");
    if (!set || set->count() != 3)
        return std::nullopt;
    switch (set->currentIndex()) {
    case 0:
        return TPageChoice::TSet::All;
    case 1:
        return TPageChoice::TSet::Odd;
    case 2:
        return TPageChoice::TSet::Even;
    default:
        return std::nullopt;
    }
}

std::optional<QString> QueueShown(const QDialog& printDialog) {
    if (const QComboBox* queues = ListNamed(printDialog, "printers"))
        return queues->currentText();
    return std::nullopt;
}

bool OffersChoices(const QWidget& window) {
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        if (list->objectName() == QLatin1String("pagesPerSheetCombo") ||
            list->property(DriverOptionProperty).isValid())
            return true;
    return false;
}

void ShowChoices(QWidget& window, const QStringList& choices) {
    ShowDriverChoices(window, choices);
    ShowJobChoices(window, choices);
}

std::optional<TDriverOption> DriverOptionOfList(const QComboBox& list) {
    return DriverOptionOf(list.property(DriverOptionProperty));
}

QStringList PrintServerOptions(QPrinter& printer) {
    return printer.printEngine()->property(CupsOptionsKey).toStringList();
}

void SetPrintServerOptions(QPrinter& printer, const QStringList& options) {
    printer.printEngine()->setProperty(CupsOptionsKey, options);
}
