#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <utility>

// The access keys (Alt + a letter) of a window that two of its controls share, one line for
// each: "Alt+S: La&st, Printer &Setup...". Controls are counted whether or not they are on
// view now (a page button shows only with a second page), except that the pages of one tab
// widget or stack are never on view together. Its menus and dialogs are windows of their own.
inline QStringList AccessKeyClashes(const QWidget& window) {
    struct Keyed {
        QString Text;
        QList<std::pair<const QStackedWidget*, int>> Pages; // the stacked pages it lies on
    };
    QMap<QString, QList<Keyed>> byKey;
    const auto add = [&](const QWidget& owner, const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            return;
        Keyed keyed{text, {}};
        for (const QWidget* w = &owner; w && w != &window; w = w->parentWidget())
            if (auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
                keyed.Pages << std::pair{stack, stack->indexOf(const_cast<QWidget*>(w))};
        byKey[key.toString(QKeySequence::PortableText)] << keyed;
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window)
            continue;
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            add(*button, button->text());
        else if (auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            add(*label, label->text());
        else if (auto* group = qobject_cast<const QGroupBox*>(w))
            add(*group, group->title());
        else if (auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(*tabs, tabs->tabText(i));
        else if (auto* bar = qobject_cast<const QMenuBar*>(w))
            for (const QAction* action : bar->actions())
                add(*bar, action->text());
    }
    const auto together = [](const Keyed& a, const Keyed& b) {
        for (const auto& [stack, page] : a.Pages)
            for (const auto& [otherStack, otherPage] : b.Pages)
                if (stack == otherStack && page != otherPage)
                    return false;
        return true;
    };
    QStringList clashes;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        const QList<Keyed>& controls = it.value();
        QStringList texts;
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                if (together(controls[i], controls[j]))
                    texts << controls[i].Text << controls[j].Text;
        if (!texts.isEmpty()) {
            texts.removeDuplicates();
            clashes << it.key() + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
        }
    }
    return clashes;
}
