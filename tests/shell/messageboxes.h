#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers the message boxes that the code under test shows modally, in order, each with its
// button, and keeps their texts. Boxes beyond the answers given stay open (and the test hangs
// visibly on them), so every expected box must be listed.
class MessageBoxAnswers {
public:
    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> answers)
        : answers_(std::move(answers)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    const QStringList& texts() const { return texts_; }

private:
    void answer() {
        if (answers_.isEmpty())
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            texts_.append(box->text());
            if (QAbstractButton* button = box->button(answers_.takeFirst()))
                button->click();
            else
                box->reject();
            return;
        }
    }

    QList<QMessageBox::StandardButton> answers_;
    QStringList texts_;
    QTimer timer_;
};
