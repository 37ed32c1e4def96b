#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/CMAPIContact.h"

// One opened MAPI folder with its hierarchy table (its subfolders) and its contents table (its
// items), each read on demand.
class CMAPIFolder {
public:
    virtual ~CMAPIFolder() = default;

    // PR_DISPLAY_NAME of the folder.
    virtual std::string GetName() = 0;
    // Reads the table of subfolders (PR_DISPLAY_NAME, PR_ENTRYID) and starts its walk.
    virtual bool GetHierarchy() = 0;
    // The next subfolder: its name and the folder opened (none when it could not be opened).
    // False at the end, or when the hierarchy was not read.
    virtual bool GetNextSubFolder(std::string& name, std::unique_ptr<CMAPIFolder>& folder) = 0;
    // Reads the contents table (PR_MESSAGE_FLAGS, PR_ENTRYID) and starts its walk.
    virtual bool GetContents() = 0;
    // Later items come ordered by the property, ascending or descending.
    virtual bool SortContents(uint32_t sortTag, bool ascending) = 0;
    // The next item of the contents, opened; none at the end.
    virtual std::unique_ptr<CMAPIContact> GetNextContact() = 0;
};
