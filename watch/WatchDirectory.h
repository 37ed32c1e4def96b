#pragma once

#include <string>

class HUDExtension;
class WatchExtension;

// The look-ups of the watched and the exchange's extensions that the watch model needs; the
// connection and card settings (HudConfig) answer them.
class WatchDirectory {
public:
    virtual ~WatchDirectory() = default;
    // The first watched extension with exactly that extension text, or none.
    virtual const WatchExtension* FindWatchExtension(const std::string& extension) const = 0;
    // The first extension of the exchange's list with exactly that extension text, or none.
    virtual const HUDExtension* FindHudExtension(const std::string& extension) const = 0;
};

// The name the console gives an extension of the exchange: the watch list's (as the operator
// renamed its card), else the exchange's own; empty when neither knows the extension.
std::string ExtensionName(const WatchDirectory& directory, const std::string& extension);
