/*
 * Builds the checkable actions for choosing the language and for sorting the picture list, and
 * keeps their checks in step with the list. The language actions share a group and only store the
 * choice, telling the user that it takes effect at the next start. The arrange-by and direction
 * actions forward to list_ when one is set. They then read back the list's sort column and
 * direction, so the marks show what the list does rather than what was clicked.
 */
#include "shell/sortandlanguageactions.h"

#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/picturelist.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMessageBox>
#include <utility>

TSortAndLanguageActions::TSortAndLanguageActions(const TTranslator& translator, QObject* parent)
    : QObject(parent), translator_(translator) {
    englishAction_ = CreateAction("englishAction", N_("English"));
    germanAction_ = CreateAction("germanAction", N_("German"));
    spanishAction_ = CreateAction("spanishAction", N_("Spanish"));
    auto* languages = new QActionGroup(this);
    // Each lambda captures its own action and code, so triggering it stores that language and
    // checks that action.
    for (const auto& [action, code] :
         {std::pair{englishAction_, "en"}, std::pair{germanAction_, "de"},
          std::pair{spanishAction_, "es"}}) {
        languages->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, a = action, c = code] { ChooseLanguage(a, QString::fromLatin1(c)); });
    }

    const struct {
        const char* ObjectName;
        const char* Caption;
    } columns[] = {{"arrangeByNameAction", N_("Name")},
                   {"arrangeBySizeAction", N_("Size")},
                   {"arrangeByTypeAction", N_("Type")},
                   {"arrangeByModifiedAction", N_("Modified")}};
    // The index is the detail column's number, 0 name to 3 modified, which is the number passed on
    // to the list.
    for (int column = 0; column < 4; ++column) {
        QAction* action = CreateAction(columns[column].ObjectName, columns[column].Caption);
        connect(action, &QAction::triggered, this, [this, column] { SortByColumn(column); });
        arrangeByActions_.append(action);
    }
    ascendingAction_ = CreateAction("ascendingAction", N_("Ascending"));
    connect(ascendingAction_, &QAction::triggered, this, [this] { SortDirection(sdAscending); });
    descendingAction_ = CreateAction("descendingAction", N_("Descending"));
    connect(descendingAction_, &QAction::triggered, this, [this] { SortDirection(sdDescending); });
}

// The caption is translated when the action is made; every action is checkable and owned by this
// object.
QAction* TSortAndLanguageActions::CreateAction(const char* objectName, const char* caption) {
    auto* action = new QAction(tr_(caption), this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setCheckable(true);
    return action;
}

QList<QAction*> TSortAndLanguageActions::LanguageActions() const {
    return {englishAction_, germanAction_, spanishAction_};
}

QList<QAction*> TSortAndLanguageActions::ArrangeByActions() const {
    return arrangeByActions_;
}

QList<QAction*> TSortAndLanguageActions::DirectionActions() const {
    return {ascendingAction_, descendingAction_};
}

// The check is set once SetLanguage returns, whether storing succeeded or a warning was shown.
void TSortAndLanguageActions::ChooseLanguage(QAction* action, const QString& code) {
    SetLanguage(code);
    action->setChecked(true);
}

void TSortAndLanguageActions::SetLanguage(const QString& code) {
    try {
        TSettingsStore store;
        // Choosing the language the program starts with by default stores no choice; for example,
        // "de" matches a default of "de_DE". Any other code is stored as it is.
        const bool startingLanguage = code == translator_.DefaultLanguage().left(2).toLower();
        WriteLanguageChoice(store, {startingLanguage ? std::nullopt : std::optional(code)});
    } catch (const SettingsWriteError& error) {
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             QString::fromStdString(error.what()));
        return;
    }
    // The notice is kept in the catalogue with its Windows line break; a label shows one.
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             tr_("Change will take effect the next time\r\nthe application starts")
                                 .replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// Any current language other than German or Spanish checks English.
void TSortAndLanguageActions::CheckLanguageAction() {
    const QString code = translator_.CurrentLanguage().left(2).toLower();
    if (code == QLatin1String("de"))
        germanAction_->setChecked(true);
    else if (code == QLatin1String("es"))
        spanishAction_->setChecked(true);
    else
        englishAction_->setChecked(true);
}

void TSortAndLanguageActions::SortByColumn(int column) {
    // A column beyond the list's columns is not passed on, but the marks are still refreshed.
    if (list_ && column < list_->ColumnCount())
        list_->SortByColumn(column);
    ShowListSortMarks();
}

void TSortAndLanguageActions::SortDirection(TSortDirection direction) {
    if (list_)
        list_->SetSortDirection(direction);
    ShowListSortMarks();
}

void TSortAndLanguageActions::ShowListSortMarks() {
    if (list_)
        ShowSortMarks(list_->SortColumn(), list_->SortDirection());
}

// SortInUse decides which column and direction count as in use. Each arrange-by action is checked
// only for that column, and neither direction is checked when the direction is neither ascending
// nor descending.
void TSortAndLanguageActions::ShowSortMarks(int column, TSortDirection direction) {
    const TSortInUse inUse = SortInUse(column, direction);
    for (int shown = 0; shown < arrangeByActions_.size(); ++shown)
        arrangeByActions_[shown]->setChecked(inUse.Column == shown);
    ascendingAction_->setChecked(inUse.Direction == sdAscending);
    descendingAction_->setChecked(inUse.Direction == sdDescending);
}
