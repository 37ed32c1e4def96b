#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

// Opening a link found in a text. Links come from other parties, so only web and mail links are
// opened (a "www." word as a web address), through the desktop's opener with the address as its
// one argument; anything else ("file:", "ftp://", made-up schemes) is refused. GUI thread.

// The address handed to the opener for a link target, or nothing when it is not opened.
std::optional<std::string> LinkOpenAddress(const QString& link);

// Starts the opener with the address; true when it was started.
using LinkOpenFunction = std::function<bool(const std::string& address)>;
// The desktop's opener. Each window that opens links holds one (tests hand it a recording one).
LinkOpenFunction DesktopLinkOpener();

// Opens a link target with the opener; false when it is refused or the opener could not start.
bool OpenLink(const QString& link, const LinkOpenFunction& opener);
