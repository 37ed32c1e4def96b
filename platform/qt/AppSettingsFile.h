#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/SetAsideFile.h"

class QSettings;
class QString;
class QVariant;

// The application's own small settings file, in place of the desktop registry's key of the
// company and product: values by section and name ("Update"/"Pending", "Update"/"Restart",
// "Update"/"LastUpdate"). Each write reaches the file at once, so the updater program and a
// later start see it; a value the file already holds is not written again. A file that is there but
// cannot be read as settings is never written over: it is moved aside and a new one started
// (SetAside says so, for the operator to be told); when it cannot be moved, nothing is written at
// all. GUI thread only.
class AppSettingsFile {
public:
    // The file: $XDG_CONFIG_HOME (else ~/.config), "Quorvel Technologies", "Halyx Console.ini".
    static std::string DefaultPath();

    explicit AppSettingsFile(const std::string& path = DefaultPath());
    ~AppSettingsFile();
    AppSettingsFile(const AppSettingsFile&) = delete;
    AppSettingsFile& operator=(const AppSettingsFile&) = delete;

    // The value, or the default when it is missing or not a whole number.
    int GetInt(const std::string& section, const std::string& name, int defaultValue) const;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& defaultValue = {}) const;
    // False when the file cannot be written.
    bool SetInt(const std::string& section, const std::string& name, int value);
    bool SetString(const std::string& section, const std::string& name, const std::string& value);

    const std::string& Path() const { return path_; }
    // What became of a file found unreadable when this one was opened; none when it read.
    const std::optional<SetAsideOutcome>& SetAside() const { return setAside_; }

private:
    bool Set(const QString& key, const QVariant& value);
    bool Sync();

    std::string path_;
    std::unique_ptr<QSettings> settings_;
    std::optional<SetAsideOutcome> setAside_;
    // The file could not be read and stays where it is: no write may replace it.
    bool leftInPlace_ = false;
};
