/*
 * A link is first checked and normalised into an address. The address then goes to an injected
 * opener, or to a shared desktop FileOpener when none is set.
 */
#include "shell/OpenLink.h"

#include <QUrl>

#include "platform/FileOpener.h"

namespace {

LinkOpenFunction& Opener() {
    // The opener is empty until SetLinkOpener is called, so OpenLink falls back to the desktop.
    static LinkOpenFunction opener;
    return opener;
}

bool OpenWithDesktop(const std::string& address) {
    static FileOpener desktop;
    return desktop.Open(address);
}

}  // namespace

std::optional<std::string> LinkOpenAddress(const QString& link) {
    QString target = link.trimmed();
    // Text that is empty after trimming, or longer than 2048 characters, is refused.
    if (target.isEmpty() || target.size() > 2048) {
        return std::nullopt;
    }
    if (target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        target.prepend(QStringLiteral("http://"));
    }
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    // Only http or https links with a host, and mailto links with a path, are accepted.
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        if (url.host().isEmpty()) {
            return std::nullopt;
        }
    } else if (scheme == QStringLiteral("mailto")) {
        if (url.path().isEmpty()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return url.toEncoded().toStdString();
}

void SetLinkOpener(LinkOpenFunction opener) {
    Opener() = std::move(opener);
}

bool OpenLink(const QString& link) {
    const std::optional<std::string> address = LinkOpenAddress(link);
    if (!address) {
        return false;
    }
    return Opener() ? Opener()(*address) : OpenWithDesktop(*address);
}
