#pragma once

#include <memory>

#include "base/XMLBuffer.h"
#include "base/XMLElem.h"

// Forward-only reader over one XML document, element by element in document order.
//
// The reader always stands inside one "current" element (at first the document itself).
// GetNextElement enters the next child element of the current one; when there is none it leaves
// the current element instead, so its parent becomes current, and returns false. Text between
// tags is skipped; GetElementText gives the current element's character data exactly as the
// document holds it (entities are not decoded, line ends are not changed, text made only of
// blanks is kept).
//
// The document is checked as a whole when it is first navigated: malformed input raises
// XMLException from the first GetNextElement, GetElementText or LeaveElement, never a crash.
// End tags must match their start tags exactly, letter case included.
//
// One reader per parse, used by one thread.
class XMLNavigator {
public:
    XMLNavigator();
    ~XMLNavigator();
    XMLNavigator(const XMLNavigator&) = delete;
    XMLNavigator& operator=(const XMLNavigator&) = delete;

    // The buffer must outlive the reader. Always returns true: errors surface on navigation.
    bool SetXMLSource(const XMLBuffer& source);

    bool GetNextElement(XMLElem& elem);
    bool GetElementText(XMLBuffer& text);
    void LeaveElement();

    // Number of elements entered and not yet left (0 at the document level).
    int Depth() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
