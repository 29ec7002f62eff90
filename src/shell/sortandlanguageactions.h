#pragma once

#include "shell/model/sortdirection.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class TPictureListView;
class TTranslator;

// The action module: the actions that choose the interface language for the next start and
// the sort order of the main window's picture list. Created first at start, before the main
// window, whose "File" and "View" menus show them in their "Language" and "Arrange by"
// sub-menus. The program's entry makes the one instance and hands it to the main window.
//
// Each action's object name says its job ("germanAction", "arrangeBySizeAction",
// "descendingAction").
class TSortAndLanguageActions : public QObject {
    Q_OBJECT
public:
    // The translator tells which language runs and which was in effect at start.
    explicit TSortAndLanguageActions(const TTranslator& translator, QObject* parent = nullptr);

    // English, German, Spanish.
    QList<QAction*> LanguageActions() const;
    // Name, size, type, modified: the list's columns in order.
    QList<QAction*> ArrangeByActions() const;
    // Ascending, descending.
    QList<QAction*> DirectionActions() const;

    // The list that the arrange-by actions sort; the main window hands over its own.
    void SetPictureList(TPictureListView* list) { list_ = list; }

    // Stores the language for the next start (or deletes the stored choice when it is the
    // starting language) and tells the user so. A failed write is reported instead.
    void SetLanguage(const QString& code);
    // Checks the action of the language the program runs in (English for any language that
    // has no catalogue).
    void CheckLanguageAction();
    // Makes the column the list's sort column; ascending when the list has no direction yet.
    void SortByColumn(int column);
    // Checks the arrange-by actions that show the order in use for a sort column and
    // direction (names ascending while the list has no direction).
    void ShowSortMarks(int column, TSortDirection direction);

private:
    QAction* CreateAction(const char* objectName, const char* caption);
    void ChooseLanguage(QAction* action, const QString& code);
    void SortDirection(TSortDirection direction);
    // A checkable action's trigger flips its check; the marks are put back from the list.
    void ShowListSortMarks();

    QAction* englishAction_ = nullptr;
    QAction* germanAction_ = nullptr;
    QAction* spanishAction_ = nullptr;
    QList<QAction*> arrangeByActions_;
    QAction* ascendingAction_ = nullptr;
    QAction* descendingAction_ = nullptr;

    const TTranslator& translator_;
    TPictureListView* list_ = nullptr;
};
