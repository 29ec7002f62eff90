#pragma once

#include "platform/translation.h"

#include <QCoreApplication>
#include <QLocale>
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

// Numbers shown and read as the C locale writes them ("1.5") for the time of a test, whatever
// the machine's locale; the locale before comes back afterwards. Windows take the locale when
// they are made, so make them inside.
class InCLocale {
public:
    InCLocale() { QLocale::setDefault(QLocale::c()); }
    ~InCLocale() { QLocale::setDefault(before_); }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

private:
    QLocale before_;
};

// The three languages of the interface.
inline constexpr const char* InterfaceLanguages[] = {"en", "de", "es"};
