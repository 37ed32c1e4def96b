/*
 * Fills a ContactLoad from Outlook through MAPI: Make builds an import only for an installed
 * 64-bit Outlook, and Load logs on, opens the default store and hands each subfolder of the root
 * to ImportOutlookFolder. That function recurses into subfolders first, then turns each contact
 * item into a field map through kContactFields, adds it to the load and gives the stored contact
 * its picture through ImportPicture. Every loop checks StopRequested before it takes the next
 * folder or item.
 */
#include "contacts/OutlookImport.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contacts/CHalyxContact.h"
#include "contacts/ContactLoad.h"
#include "contacts/FindOutlook.h"
#include "platform/MapiTags.h"
#include "platform/OutlookPlatform.h"
#include "platform/Picture.h"
#include "store/WriteLog.h"

namespace {

struct ContactField {
    const char* label;
    int isNumber;
    uint32_t tag;  // 0: the first e-mail address
};

// Read in this order for each item; a field with an empty value is left out of the map. Number
// labels end in ':', name labels do not.
constexpr ContactField kContactFields[] = {
    {"FirstName", 0, PR_GIVEN_NAME},
    {"MiddleName", 0, PR_MIDDLE_NAME},
    {"LastName", 0, PR_SURNAME},
    {"DisplayName", 0, PR_DISPLAY_NAME},
    {"Email", 0, 0},
    {"Home:", 1, PR_HOME_TELEPHONE_NUMBER},
    {"Home2:", 1, PR_HOME2_TELEPHONE_NUMBER},
    {"Business:", 1, PR_BUSINESS_TELEPHONE_NUMBER},
    {"Business2:", 1, PR_BUSINESS2_TELEPHONE_NUMBER},
    {"Mobile:", 1, PR_MOBILE_TELEPHONE_NUMBER},
    {"Car:", 1, PR_CAR_TELEPHONE_NUMBER},
    {"Other:", 1, PR_OTHER_TELEPHONE_NUMBER},
};

constexpr size_t kReadPiece = 4096;

// A tag of 0 takes the first e-mail address, any other tag that property's string. E.g. an item
// holding only a given name and a mobile number yields {"FirstName": {0, name}, "Mobile:": {1,
// number}}.
ContactFieldMap ReadFields(CMAPIContact& item) {
    ContactFieldMap map;
    for (const ContactField& field : kContactFields) {
        std::string value = field.tag != 0 ? item.GetPropertyString(field.tag) : item.GetEmail(1);
        if (!value.empty()) {
            map[field.label] = {field.isNumber, std::move(value)};
        }
    }
    return map;
}

// Compared without regard to case, and only against the whole name.
bool IsDeletedItems(const std::string& name) {
    return strcasecmp(name.c_str(), "Deleted Items") == 0;
}

}  // namespace

OutlookImport::OutlookImport(std::shared_ptr<OutlookPlatform> platform)
    : platform_(std::move(platform)) {}

std::unique_ptr<OutlookImport> OutlookImport::Make(std::shared_ptr<OutlookPlatform> platform) {
    std::string version;
    int is64 = 0;
    if (!platform || !FindOutlook(*platform, version, is64)) {
        WriteLog("WARNING: Microsoft Office Outlook is missing\n");
        // The line above is the one every console's log has carried; on this system it only
        // means that no Outlook address book is there to read.
        WriteLog(
            "[CONTACTS] No Outlook address book on this system: the contacts list shows "
            "the directory's and the console's own contacts\n");
        return nullptr;
    }
    if (!is64) {
        // MAPI runs in-process, and this program is a 64-bit one.
        WriteLog("WARNING: Incompatible outlook version (%d bit)\n", 32);
        return nullptr;
    }
    std::string name = OutlookVersionName(version);
    WriteLog("MS Office Outlook %s %d-bit (%s) installed\n", name.c_str(), 64, version.c_str());
    return std::make_unique<OutlookImport>(std::move(platform));
}

// Setup runs in a fixed order: Initialize, Login, store, root, hierarchy. Each failure after
// Initialize breaks out of the do-while(false), so the teardown below still runs, with Logout only
// once Login has succeeded.
void OutlookImport::Load(ContactLoad& load) {
    std::unique_ptr<MapiSession> session = platform_ ? platform_->NewSession() : nullptr;
    if (!session) {
        WriteLog("Failed to initialize MAPI: Error: 0x%.8X\n", MAPI_E_NOT_INITIALIZED);
        WriteLog("MAPI disconnected\n");
        return;
    }
    if (!session->Initialize()) {
        WriteLog("Failed to initialize MAPI: Error: 0x%.8X\n", session->LastErrorCode());
        WriteLog("MAPI disconnected\n");
        return;
    }
    bool loggedOn = false;
    do {
        if (!session->Login()) {
            WriteLog("Failed to login using MAPI:\n");
            break;
        }
        loggedOn = true;
        if (!session->OpenMessageStore(kMapiDefaultStoreFlags)) {
            WriteLog("Failed to open default messagestore \n");
            break;
        }
        WriteLog("MAPI connected\n");
        WriteLog("MessageStore Count: %d\n", session->GetMessageStoreCount());
        std::unique_ptr<CMAPIFolder> root = session->OpenRootFolder();
        if (!root) {
            WriteLog("Root folder is null\n");
            break;
        }
        if (!root->GetHierarchy()) {
            WriteLog("getHierarchy failed\n");
            break;
        }
        std::string name;
        std::unique_ptr<CMAPIFolder> folder;
        // Only the root's direct subfolders are taken here, never the root's own items; a stop
        // request ends the walk between folders.
        while (!load.StopRequested() && root->GetNextSubFolder(name, folder)) {
            // Deleted contacts are not offered for dialling; a folder of that name further
            // down is an ordinary folder.
            if (IsDeletedItems(name)) {
                folder.reset();
                continue;
            }
            if (!folder) {
                WriteLog("Failed to open folder :%s.\n", name.c_str());
                continue;
            }
            ImportOutlookFolder(load, *session, *folder);
            folder.reset();
        }
    } while (false);
    if (loggedOn) {
        session->Logout();
    }
    session->Uninitialize();
    WriteLog("MAPI disconnected\n");
}

// A folder whose hierarchy cannot be read is still read for its own items; its subfolders'
// contacts reach the load before its own.
void OutlookImport::ImportOutlookFolder(ContactLoad& load, MapiSession& session,
                                        CMAPIFolder& folder) {
    if (folder.GetHierarchy()) {
        std::string name;
        std::unique_ptr<CMAPIFolder> subfolder;
        while (!load.StopRequested() && folder.GetNextSubFolder(name, subfolder)) {
            if (!subfolder) {
                WriteLog("Failed to open folder :%s.\n", name.c_str());
                continue;
            }
            ImportOutlookFolder(load, session, *subfolder);
            subfolder.reset();
        }
    }
    std::string folderName = folder.GetName();
    if (!folder.GetContents()) {
        WriteLog("Failed to read the contents of folder :%s.\n", folderName.c_str());
        return;
    }
    folder.SortContents(PR_SUBJECT, true);
    int count = 0;
    bool first = true;
    while (!load.StopRequested()) {
        std::unique_ptr<CMAPIContact> item = folder.GetNextContact();
        if (!item) {
            break;
        }
        // A folder whose first item is not a contact is no contact folder (the Inbox) and is
        // left at once. A distribution list further down a contact folder is only passed over:
        // ending there would lose every contact filed after it.
        if (!item->IsContact()) {
            if (first) {
                return;
            }
            continue;
        }
        first = false;
        // An id of 0, or an id the load cannot find again, means the item was not taken: it is not
        // counted and gets no picture.
        uint64_t id = load.AddContact(ReadFields(*item));
        CHalyxContact* contact = id != 0 ? load.FindContactById(id) : nullptr;
        if (contact == nullptr) {
            continue;
        }
        ++count;
        if (item->HasPicture()) {
            ImportPicture(*item, *contact);
        }
    }
    WriteLog("Loaded %d contacts from \"%s\".\n", count, folderName.c_str());
}

// The first pass only counts bytes and stops once more than kMaxPictureBytes have come, so an
// oversized attachment is never held in memory; the second pass reopens the stream and reads into
// a buffer of exactly the counted size.
void OutlookImport::ImportPicture(CMAPIContact& item, CHalyxContact& contact) {
    std::unique_ptr<CMAPIAttachment> attachment = item.OpenAttachment(0);
    if (!attachment || !attachment->OpenStream()) {
        return;
    }
    std::vector<uint8_t> piece(kReadPiece);
    size_t total = 0;
    // total can pass the limit by up to one piece before the loop ends; that case is turned away
    // below, as are an empty attachment and a stream that will not reopen.
    while (total <= kMaxPictureBytes) {
        size_t read = attachment->Read(piece.data(), piece.size());
        if (read == 0) {
            break;
        }
        total += read;
    }
    attachment->CloseStream();
    if (total == 0 || total > kMaxPictureBytes || !attachment->OpenStream()) {
        return;
    }
    // The second pass never reads past the size the first one counted, even when the stream
    // now holds more.
    std::vector<uint8_t> data(total);
    size_t got = 0;
    while (got < total) {
        size_t want = std::min(kReadPiece, total - got);
        size_t read = attachment->Read(data.data() + got, want);
        // A read longer than asked counts only up to want, so got never exceeds total; a short
        // read ends the pass and the picture keeps the bytes got so far, stored as JPEG whatever
        // the attachment holds.
        got += std::min(read, want);
        if (read < want) {
            break;
        }
    }
    attachment->CloseStream();
    contact.SetPicture(data.data(), got, Picture::Format::Jpeg);
}
