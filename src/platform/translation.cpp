#include "platform/translation.h"

#include "platform/datafolders.h"
#include "platform/mocatalog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QtDebug>

namespace {

QString g_currentLanguage = QStringLiteral("en");
QPointer<QTranslator> g_ownTranslator;
QPointer<QTranslator> g_qtTranslator;

void RemoveTranslators() {
    for (QPointer<QTranslator>* t : {&g_ownTranslator, &g_qtTranslator}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete t->data();
        }
    }
}

} // namespace

const QStringList& SupportedLanguages() {
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("de"),
                                          QStringLiteral("es")};
    return languages;
}

QString LanguageOfLocaleName(const QString& localeName) {
    QString code = localeName;
    for (const QChar stop : {u'.', u'@', u'_', u'-'}) {
        const qsizetype at = code.indexOf(stop);
        if (at >= 0)
            code.truncate(at);
    }
    return code.trimmed().toLower();
}

QString StartingLanguage(const QString& langVariable, const QString& systemLocaleName) {
    return LanguageOfLocaleName(langVariable.isEmpty() ? systemLocaleName : langVariable);
}

QString StartingLanguage() {
    return StartingLanguage(qEnvironmentVariable("LANG"), QLocale::system().name());
}

QStringList CatalogueFolders() {
    return DataFolders(QStringLiteral("locale"));
}

bool UseLanguage(const QString& code, const QStringList& catalogueFolders) {
    RemoveTranslators();
    g_currentLanguage = code;
    if (!SupportedLanguages().contains(code) || code == QLatin1String("en"))
        return false;

    QString catalogueFile;
    for (const QString& folder : catalogueFolders) {
        const QString candidate = folder + u'/' + code + QStringLiteral("/LC_MESSAGES/default.mo");
        if (QFileInfo::exists(candidate)) {
            catalogueFile = candidate;
            break;
        }
    }
    if (catalogueFile.isEmpty())
        return false;
    TMoCatalog catalog;
    if (const TOutcome loaded = catalog.Load(catalogueFile); !loaded) {
        qWarning().noquote() << "Ignoring the damaged catalogue" << catalogueFile << "-"
                             << loaded.Reason();
        return false;
    }

    // Qt's catalogue goes in first: translators are asked in the reverse order of
    // installation, so ours answer first for the texts that both know.
    auto* qtTranslator = new QTranslator(QCoreApplication::instance());
    if (qtTranslator->load(QStringLiteral("qtbase_") + code,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTranslator);
        g_qtTranslator = qtTranslator;
    } else {
        delete qtTranslator;
    }
    g_ownTranslator = new TMoTranslator(std::move(catalog), QCoreApplication::instance());
    QCoreApplication::installTranslator(g_ownTranslator);
    return true;
}

QString CurrentLanguage() {
    return g_currentLanguage;
}
