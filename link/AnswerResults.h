#pragma once

#include "link/RequestWaiter.h"
#include "protocol/XmlRpcResponseMethod.h"

// A fault document that names its code: the exchange refused a request. One without a code is
// matched by id only, as any other answer.
bool IsRefusal(const XmlRpcResponseMethod& answer);

// What a caller waiting for a request finds of its typed answer: for the file list the names
// joined by ":", for a boolean answer "OK" or "FAILED", for a size its decimal text. Answers of
// other requests leave the texts empty. The sign-in's answer is the link's own to read.
void StoreAnswerResults(const XmlRpcResponseMethod& answer, RequestResults& results);
