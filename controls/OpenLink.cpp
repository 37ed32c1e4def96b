#include "controls/OpenLink.h"

#include <QStringList>
#include <QUrl>
#include <memory>

#include "platform/FileOpener.h"

namespace {

// A mail link from another party may carry fields that make the mail program attach a file or
// set headers; only the subject, the body and the copies are passed on, each as it was written.
void KeepMailFields(QUrl& url) {
    if (!url.hasQuery()) {
        return;
    }
    QStringList kept;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& field : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name =
            QUrl::fromPercentEncoding(field.section(QLatin1Char('='), 0, 0).toUtf8()).toLower();
        if (name == QStringLiteral("subject") || name == QStringLiteral("body") ||
            name == QStringLiteral("cc") || name == QStringLiteral("bcc")) {
            kept.append(field);
        }
    }
    if (kept.isEmpty()) {
        url.setQuery(QString());
    } else {
        url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
}

}  // namespace

std::optional<std::string> LinkOpenAddress(const QString& link) {
    QString target = link.trimmed();
    if (target.isEmpty() || target.size() > 2048) {
        return std::nullopt;
    }
    if (target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        target.prepend(QStringLiteral("http://"));
    }
    QUrl url(target, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        if (url.host().isEmpty()) {
            return std::nullopt;
        }
    } else if (scheme == QStringLiteral("mailto")) {
        if (url.path().isEmpty()) {
            return std::nullopt;
        }
        KeepMailFields(url);
        if (!url.isValid()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return url.toEncoded().toStdString();
}

LinkOpenFunction DesktopLinkOpener() {
    // Shared by the copies of the function, so that the openers it started are collected.
    auto desktop = std::make_shared<FileOpener>();
    return [desktop](const std::string& address) { return desktop->Open(address); };
}

bool OpenLink(const QString& link, const LinkOpenFunction& opener) {
    const std::optional<std::string> address = LinkOpenAddress(link);
    if (!address || !opener) {
        return false;
    }
    return opener(*address);
}
