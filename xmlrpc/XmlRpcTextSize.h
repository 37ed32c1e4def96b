#pragma once

#include <cstddef>

class XmlRpcValue;

// The length of the text XmlRpcValue::write appends for a value, found without writing it. A
// writer reserves a large parameter's room (a list of a thousand extensions is half a megabyte)
// in one step: grown by doubling, the text is copied a dozen times, and each larger block is
// fresh memory the system supplies page by page.
size_t XmlRpcTextSize(const XmlRpcValue& value);
