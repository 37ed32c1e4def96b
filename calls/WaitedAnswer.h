#pragma once

#include "calls/RequestWaiter.h"

class XmlRpcResponseMethod;

// What the network thread leaves for a caller that waits for the answer of a file, size or
// call-GUID request, taken from the typed answer (a fault or another class stores nothing):
//   file list:                         the stored names joined by ":"
//   upload, voice-mail, speed-dial and presence-file transfers: "OK" or "FAILED"
//   voice-mail, speed-dial and presence-file sizes: the size as decimal text
//   call GUID:                         the GUID text
void StoreWaitedAnswer(const XmlRpcResponseMethod& answer, RequestResults& results);
