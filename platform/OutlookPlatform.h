#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/MapiSession.h"

// What the Outlook import needs of the desktop: Windows Installer's look-up of Outlook's
// qualified component, the executable's file version, and extended MAPI. Outlook and MAPI exist
// only on Windows; on this platform nothing is registered, so every look-up answers that the
// component is missing and no session can be made. A platform that has them derives from this
// class.
class OutlookPlatform {
public:
    virtual ~OutlookPlatform() = default;

    // The length of the path of the qualified component (category, qualifier) in the given
    // install mode; false when the component is not registered.
    virtual bool QueryComponentPathLength(const std::string& category, const std::string& qualifier,
                                          int installMode, size_t& length);
    // The path itself, read into a buffer of bufferLength characters.
    virtual bool GetComponentPath(const std::string& category, const std::string& qualifier,
                                  int installMode, size_t bufferLength, std::string& path);
    // The file version of an executable ("14.0.7015.1000"), at most versionBufferLength - 1
    // characters.
    virtual bool GetFileVersion(const std::string& path, size_t versionBufferLength,
                                std::string& version);
    // A MAPI log-on object for the calling thread; none where MAPI does not exist.
    virtual std::unique_ptr<MapiSession> NewSession();
};
