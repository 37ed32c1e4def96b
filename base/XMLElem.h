#pragma once

#include "base/AttrVector.h"
#include "base/XMLBuffer.h"

// One element as the navigator reports it: its name (without brackets or attributes) and its
// attributes.
struct XMLElem {
    XMLBuffer name{64};
    AttrVector attrs{10};
};
