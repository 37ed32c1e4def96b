#pragma once

#include <cstddef>
#include <memory>

#include "contacts/ContactSourceLoader.h"

class CMAPIContact;
class CMAPIFolder;
class CHalyxContact;
class ContactLoad;
class MapiSession;
class OutlookPlatform;

// The Outlook contacts import: logs on to the default MAPI profile, walks the folders below the
// top of the personal folders and adds every contact item with a name and a number to the
// Outlook source, with its picture. Made on the GUI thread; Load runs on the import's own
// thread, where the MAPI log-on is made, used and closed. Progress and failures go to the log.
class OutlookImport : public ContactSourceLoader {
public:
    // Contact pictures are small; an attachment larger than this is not read.
    static constexpr size_t kMaxPictureBytes = 16 * 1024 * 1024;

    explicit OutlookImport(std::shared_ptr<OutlookPlatform> platform);

    // The import when a 64-bit Outlook is installed; otherwise none, after a warning in the log.
    static std::unique_ptr<OutlookImport> Make(std::shared_ptr<OutlookPlatform> platform);

    void Load(ContactLoad& load) override;

    // Imports the folder's subfolders, depth first, then its own contacts in subject order.
    static void ImportOutlookFolder(ContactLoad& load, MapiSession& session, CMAPIFolder& folder);

private:
    static void ImportPicture(CMAPIContact& item, CHalyxContact& contact);

    std::shared_ptr<OutlookPlatform> platform_;
};
