#pragma once

class ContactLoad;

// The work of one loader thread (the Outlook import, the directory search). It is made on the
// GUI thread with a copy of the settings it needs and then runs on its own thread, where it only
// fills its ContactLoad.
class ContactSourceLoader {
public:
    virtual ~ContactSourceLoader() = default;
    virtual void Load(ContactLoad& load) = 0;
};
