#include "platform/qt/AppSettingsFile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

namespace {

QString Key(const std::string& section, const std::string& name) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(name);
}

}  // namespace

std::string AppSettingsFile::DefaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + "/Quorvel Technologies/Halyx Console.ini").toStdString();
}

AppSettingsFile::AppSettingsFile(const std::string& path)
    : path_(path),
      settings_(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)) {
    // QSettings would write what little it made of such a file back over it at the first change.
    // It parses the file, and says whether it could, only once a value is asked for.
    settings_->allKeys();
    if (settings_->status() != QSettings::FormatError) {
        return;
    }
    settings_.reset();
    setAside_ = SetAsideFile(path, "it is not a settings file");
    leftInPlace_ = !setAside_->Moved();
    settings_ = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

AppSettingsFile::~AppSettingsFile() = default;

int AppSettingsFile::GetInt(const std::string& section, const std::string& name,
                            int defaultValue) const {
    settings_->sync();
    bool ok = false;
    const int value = settings_->value(Key(section, name)).toInt(&ok);
    return ok ? value : defaultValue;
}

std::string AppSettingsFile::GetString(const std::string& section, const std::string& name,
                                       const std::string& defaultValue) const {
    settings_->sync();
    const QVariant value = settings_->value(Key(section, name));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

bool AppSettingsFile::SetInt(const std::string& section, const std::string& name, int value) {
    if (leftInPlace_) {
        return false;
    }
    return Set(Key(section, name), value);
}

bool AppSettingsFile::SetString(const std::string& section, const std::string& name,
                                const std::string& value) {
    if (leftInPlace_) {
        return false;
    }
    return Set(Key(section, name), QString::fromStdString(value));
}

bool AppSettingsFile::Set(const QString& key, const QVariant& value) {
    // Each write waits for the disk to take the whole file, on the GUI thread: a value the file
    // already holds (what the updater or an earlier start wrote included) is not written again.
    settings_->sync();
    const QVariant held = settings_->value(key);
    if (held.isValid() && held.toString() == value.toString()) {
        return settings_->status() == QSettings::NoError;
    }
    settings_->setValue(key, value);
    return Sync();
}

bool AppSettingsFile::Sync() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}
