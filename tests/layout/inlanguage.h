#pragma once

#include "platform/translation.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The interface in a language for the time of a test, from the catalogues that the build
// compiled beside the program; English again afterwards. Windows translate their texts when
// they are made, so make them inside.
class InLanguage {
public:
    explicit InLanguage(const QString& code) {
        EXPECT_TRUE(code == QStringLiteral("en") ||
                    translator_.UseLanguage(code, {QCoreApplication::applicationDirPath() +
                                                   QStringLiteral("/../locale")}))
            << "no catalogue for " << code.toStdString();
    }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;

private:
    // Its catalogues go with it.
    TTranslator translator_;
};

// The three languages of the interface.
inline constexpr const char* InterfaceLanguages[] = {"en", "de", "es"};
