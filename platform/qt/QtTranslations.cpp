/*
 * Keeps at most one of Qt's translators installed on the application, held in a function-local
 * static, and builds the path of the qtbase file for a console language.
 */
#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "platform/StringTable.h"

namespace QtTranslations {

namespace {

std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

QString FileFor(uint16_t language, const QString& folder) {
    QString suffix;
    if (language == strings::kFrench) {
        suffix = QStringLiteral("fr");
    } else if (language == strings::kSpanish) {
        suffix = QStringLiteral("es");
    } else {
        return {};
    }
    // French with no folder gives qtbase_fr.qm in Qt's translations path; a folder that is given
    // replaces that path.
    return QDir(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)
        .filePath(QStringLiteral("qtbase_") + suffix + QStringLiteral(".qm"));
}

bool Use(uint16_t language, const QString& folder) {
    std::unique_ptr<QTranslator>& installed = Installed();
    // The old translator is removed before the new one is tried, so a failed load leaves Qt's own
    // English texts rather than the previous language.
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString file = FileFor(language, folder);
    if (file.isEmpty()) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace QtTranslations
