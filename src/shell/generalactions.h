#pragma once

#include "shell/model/sortdirection.h"

#include <QObject>
#include <QString>

class QAction;
class QWidget;
class TPictureListView;

// The actions that choose the interface language for the next start and the sort order of
// the main window's picture list. Created first at start, before the main window, whose "File"
// and "View" menus show them in their "Language" and "Arrange by" sub-menus.
class TGeneralActionsModul : public QObject {
    Q_OBJECT
public:
    explicit TGeneralActionsModul(QObject* parent = nullptr);

    QAction* acLanguageEnglish;
    QAction* acLanguageGerman;
    QAction* acLanguageSpanish;
    QAction* acArrangeByName;
    QAction* acArrangeBySize;
    QAction* acArrangeByType;
    QAction* acArrangeByModified;
    QAction* acArrangeAscending;
    QAction* acArrangeDescending;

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
    void acLanguageEnglishExecute();
    void acLanguageGermanExecute();
    void acLanguageSpanishExecute();
    void acArrangeByNameExecute();
    void acArrangeBySizeExecute();
    void acArrangeByTypeExecute();
    void acArrangeByModifiedExecute();
    void acArrangeAscendingExecute();
    void acArrangeDescendingExecute();
    void SortDirection(TSortDirection direction);
    // A checkable action's trigger flips its check; the marks are put back from the list.
    void ShowListSortMarks();

    TPictureListView* list_ = nullptr;
};

extern TGeneralActionsModul* GeneralActionsModul;
