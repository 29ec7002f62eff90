#include "accesskeyclashes.h"
#include "colouredpictures.h"
#include "core/session.h"
#include "engine/layoutsettings.h"
#include "engine/outputsettings.h"
#include "inlanguage.h"
#include "layout/addpreset.h"
#include "layout/dimension.h"
#include "layout/imageoptions.h"
#include "layout/layout.h"
#include "layout/macro.h"
#include "layout/margins.h"
#include "layout/multiply.h"
#include "layout/pdfoptions.h"
#include "layout/picturelabeling.h"
#include "layout/progress.h"
#include "layout/report.h"
#include "layout/settings.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Every window of the layout side gives each Alt key to one control only, in every language:
// a key shared by two controls reaches only one of them (Alt+S opened no Printer Setup while
// "La&st" was on view).
TEST(LayoutAccessKeys, EachKeyOpensOneControlInEveryWindow) {
    for (const char* language : InterfaceLanguages) {
        SCOPED_TRACE(language);
        const InLanguage in(QString::fromLatin1(language));
        const TemporaryUserFolders home;
        const TempFolder pictures;
        TSession session;
        session.ReplaceMarkedPictures(ColouredPictures(pictures));
        TLayoutForm layout(session, nullptr, [](QDialog&) { return int(QDialog::Rejected); });
        // One picture a page: the page buttons are all on view.
        layout.Model().SettingsForDialogs().Columns = layout.Model().SettingsForDialogs().Rows = 1;
        layout.show();
        QCoreApplication::processEvents();
        ASSERT_GT(layout.Model().State().LastPage, 0);
        EXPECT_EQ(AccessKeyClashes(layout).join(u'\n').toStdString(), "");

        TLayoutSettings settings = DefaultLayoutSettings();
        TOutputSettings output;
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<TMarginsForm>(settings));
        dialogs.push_back(std::make_unique<TSettingsForm>(settings));
        dialogs.push_back(std::make_unique<TPictureLabelingForm>());
        dialogs.push_back(std::make_unique<TDimensionForm>());
        dialogs.push_back(std::make_unique<TMacroForm>());
        dialogs.push_back(std::make_unique<TMultiplyForm>());
        dialogs.push_back(std::make_unique<TPDFOptionsForm>(output, settings));
        dialogs.push_back(std::make_unique<TImageOptionsForm>(output));
        dialogs.push_back(std::make_unique<TdlgAddPreset>());
        dialogs.push_back(std::make_unique<TProgressForm>());
        dialogs.push_back(std::make_unique<TReportForm>());
        for (const auto& dialog : dialogs)
            EXPECT_EQ(AccessKeyClashes(*dialog).join(u'\n').toStdString(), "")
                << dialog->metaObject()->className();
        layout.close();
    }
}

} // namespace
