/*
 * Builds the checkable language and arrange-by actions and keeps their checks in step with the
 * stored language and with the picture list's sort state. Each action is wired to a private
 * handler. The language handlers store the choice through SetLanguage and then check their own
 * action. The arrange-by handlers pass a column or a direction to the list given by
 * SetPictureList. Every one of them ends in ShowListSortMarks, which takes the checks from what
 * the list reports rather than from what was clicked.
 */
#include "shell/generalactions.h"

#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/picturelist.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMessageBox>

// The constructor does not set this pointer; it stays null until it is assigned.
TGeneralActionsModul* GeneralActionsModul = nullptr;

TGeneralActionsModul::TGeneralActionsModul(QObject* parent) : QObject(parent) {
    // Every action made here is checkable and has the module as parent, so all nine are deleted
    // with it. The caption passes through tr_ once, at construction, so later language changes do
    // not rename the actions.
    const auto action = [this](const char* caption, void (TGeneralActionsModul::*handler)()) {
        auto* a = new QAction(tr_(caption), this);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    acLanguageEnglish = action(N_("English"), &TGeneralActionsModul::acLanguageEnglishExecute);
    acLanguageGerman = action(N_("German"), &TGeneralActionsModul::acLanguageGermanExecute);
    acLanguageSpanish = action(N_("Spanish"), &TGeneralActionsModul::acLanguageSpanishExecute);
    // A new QActionGroup is exclusive, so checking one language unchecks the other two. The
    // arrange-by actions have no group, which is why ShowSortMarks sets each of their checks
    // itself.
    auto* languages = new QActionGroup(this);
    for (QAction* a : {acLanguageEnglish, acLanguageGerman, acLanguageSpanish})
        languages->addAction(a);

    acArrangeByName = action(N_("Name"), &TGeneralActionsModul::acArrangeByNameExecute);
    acArrangeBySize = action(N_("Size"), &TGeneralActionsModul::acArrangeBySizeExecute);
    acArrangeByType = action(N_("Type"), &TGeneralActionsModul::acArrangeByTypeExecute);
    acArrangeByModified = action(N_("Modified"), &TGeneralActionsModul::acArrangeByModifiedExecute);
    acArrangeAscending = action(N_("Ascending"), &TGeneralActionsModul::acArrangeAscendingExecute);
    acArrangeDescending =
        action(N_("Descending"), &TGeneralActionsModul::acArrangeDescendingExecute);
}

void TGeneralActionsModul::SetLanguage(const QString& code) {
    try {
        TSettingsStore store;
        // Only the first two letters of DefaultLanguage count, lower-cased. For example, with
        // "de_DE" as the default, choosing "de" deletes the stored value, so the next start simply
        // follows the starting language again.
        if (code == DefaultLanguage.left(2).toLower())
            store.DeleteValue(QStringLiteral("Options"), QStringLiteral("Language"));
        else
            store.WriteString(QStringLiteral("Options"), QStringLiteral("Language"), code);
    } catch (const SettingsWriteError& error) {
        // A failed write is reported with the error's own text. The early return means the user is
        // never told that a change will take effect.
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             QString::fromStdString(error.what()));
        return;
    }
    // The notice is kept in the catalogue with its Windows line break; a label shows one.
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             tr_("Change will take effect the next time\r\nthe application starts")
                                 .replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TGeneralActionsModul::CheckLanguageAction() {
    // Region and charset are ignored: "es_MX" checks Spanish. Any code other than "de" or "es"
    // checks English.
    const QString code = CurrentLanguage().left(2).toLower();
    if (code == QLatin1String("de"))
        acLanguageGerman->setChecked(true);
    else if (code == QLatin1String("es"))
        acLanguageSpanish->setChecked(true);
    else
        acLanguageEnglish->setChecked(true);
}

void TGeneralActionsModul::acLanguageEnglishExecute() {
    SetLanguage(QStringLiteral("en"));
    // Checking the action here makes the exclusive group clear the other two language actions.
    acLanguageEnglish->setChecked(true);
}

void TGeneralActionsModul::acLanguageGermanExecute() {
    SetLanguage(QStringLiteral("de"));
    acLanguageGerman->setChecked(true);
}

void TGeneralActionsModul::acLanguageSpanishExecute() {
    SetLanguage(QStringLiteral("es"));
    acLanguageSpanish->setChecked(true);
}

void TGeneralActionsModul::SortByColumn(int column) {
    // A column that the list does not have is ignored. The marks are still redrawn from the list,
    // which undoes the check that the trigger flipped.
    if (list_ && column < list_->ColumnCount())
        list_->SortByColumn(column);
    ShowListSortMarks();
}

void TGeneralActionsModul::SortDirection(TSortDirection direction) {
    // With no list set, only the marks are refreshed; ShowListSortMarks does nothing in that case
    // too.
    if (list_)
        list_->SetSortDirection(direction);
    ShowListSortMarks();
}

void TGeneralActionsModul::ShowListSortMarks() {
    if (list_)
        ShowSortMarks(list_->SortColumn(), list_->SortDirection());
}

void TGeneralActionsModul::ShowSortMarks(int column, TSortDirection direction) {
    // SortInUse turns the list's raw column and direction into the order that is shown. Columns 0
    // to 3 map to name, size, type and modified; any other column leaves all four unchecked.
    const TSortInUse inUse = SortInUse(column, direction);
    acArrangeByName->setChecked(inUse.Column == 0);
    acArrangeBySize->setChecked(inUse.Column == 1);
    acArrangeByType->setChecked(inUse.Column == 2);
    acArrangeByModified->setChecked(inUse.Column == 3);
    acArrangeAscending->setChecked(inUse.Direction == sdAscending);
    acArrangeDescending->setChecked(inUse.Direction == sdDescending);
}

void TGeneralActionsModul::acArrangeByNameExecute() {
    // These column numbers must match the ones that ShowSortMarks tests.
    SortByColumn(0);
}

void TGeneralActionsModul::acArrangeBySizeExecute() {
    SortByColumn(1);
}

void TGeneralActionsModul::acArrangeByTypeExecute() {
    SortByColumn(2);
}

void TGeneralActionsModul::acArrangeByModifiedExecute() {
    SortByColumn(3);
}

void TGeneralActionsModul::acArrangeAscendingExecute() {
    SortDirection(sdAscending);
}

void TGeneralActionsModul::acArrangeDescendingExecute() {
    SortDirection(sdDescending);
}
