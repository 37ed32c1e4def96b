#pragma once

// Where the exchange links' diagnostic lines go: nowhere unless a sink is set. The lines name
// methods, ids, states and addresses; never a document, a digest or a password. Any thread.
using LinkTraceSink = void (*)(const char* line);

void SetLinkTraceSink(LinkTraceSink sink);
void LinkTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
