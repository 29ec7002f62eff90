#include "layout/layout.h"

#include "layout/multiply.h"
#include "platform/settingsstore.h"
#include "platform/widgets/spinedit.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The layout window over three pictures in a temporary home, its dialogs answered by the test.
class LayoutFormTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            const QString path = pictures_.file(QStringLiteral("p%1.png").arg(i));
            image.save(path);
            TPictureRec rec;
            InitPictureRec(rec, path);
            list_ << rec;
        }
    }

    std::unique_ptr<TLayoutForm> Open() {
        auto form = std::make_unique<TLayoutForm>(list_);
        form->RunDialog = [this](QDialog& dialog) {
            shown_ << dialog.windowTitle();
            if (auto* multiply = qobject_cast<TMultiplyForm*>(&dialog))
                multiply->RxED_Multiply->setValue(multiplyBy_);
            return int(QDialog::Accepted);
        };
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 700);
        form->show();
        return form;
    }

    TemporaryUserFolders home_;
    TempFolder pictures_;
    TPictureList list_;
    QStringList shown_;
    int multiplyBy_ = 1;
};

TEST_F(LayoutFormTest, AChangeStillSettlingWhenTheWindowClosesIsKept) {
    {
        auto form = Open();
        form->RxED_Columns->setValue(4); // typed, and the window closed within the wait
        EXPECT_EQ(form->Model.Settings().Columns, 2);
        form->close();
        EXPECT_EQ(form->Model.Settings().Columns, 4);
    }
    auto again = Open();
    EXPECT_EQ(again->Model.Settings().Columns, 4) << "saved as the working settings";
    EXPECT_EQ(again->RxED_Columns->value(), 4);
}

TEST_F(LayoutFormTest, StoredOutputTabAndStatusAtShow) {
    {
        TSettingsStore store;
        store.WriteInteger(QStringLiteral("Layout"), QStringLiteral("ActiveOutput"), 2);
    }
    auto form = Open();
    // Without a printer every showing brings the PDF tab to the front, whatever was stored.
    EXPECT_EQ(form->apcOutput->currentIndex(),
              QPrinterInfo::availablePrinterNames().isEmpty() ? 1 : 2);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral(" 3 pictures on 1 page"));
    EXPECT_EQ(form->Model.Navigation().Label, QStringLiteral("1 / 1"));
    form->apcOutput->setCurrentIndex(1);
    form->close();
    TSettingsStore store;
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Layout"), QStringLiteral("ActiveOutput"), 0), 1);
}

TEST_F(LayoutFormTest, GridMenuFollowsTheCellAndMultiplyAsksForTheCount) {
    auto form = Open();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->Model.State.HitList.size(), 3u) << "the preview was rendered";
    const QPoint second = form->Model.State.HitList[1].CellRect.toQRect().center();
    ASSERT_TRUE(form->Model.MouseDown(second));
    emit form->PopupMenu1->aboutToShow();
    const QList<QAction*> actions = form->PopupMenu1->actions();
    const auto action = [&](const char* caption) {
        for (QAction* a : actions)
            if (a->text() == QString::fromLatin1(caption))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(action("Multiply..."), nullptr);
    EXPECT_FALSE(action("&Reduce")->isEnabled());
    multiplyBy_ = 3;
    action("Multiply...")->trigger();
    EXPECT_EQ(list_.size(), 5);
    EXPECT_EQ(shown_, QStringList{QStringLiteral("Multiply Picture")});
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral(" 5 pictures on 1 page"));
}

} // namespace
