/*
 * Drives positional parameter reading one "param" at a time. ReadParam first tries a one-step
 * lookahead for simple scalars, then falls back to reading element by element, and three flags
 * carry state between calls. failed_ is sticky, so a chained expression stops at the first
 * failure, and ended_ makes every later position absent. leftParams_ records whether the reader
 * already stands outside "params", which End() uses to decide whether to look for trailing
 * elements.
 */
#include "xmlrpc/ParamReader.h"

#include "base/XMLException.h"
#include "base/XMLNavigator.h"

ParamReader::Outcome ParamReader::ReadParam(int type, Mode mode,
                                            std::unique_ptr<XmlRpcValue>& value) {
    if (failed_) {
        return Outcome::Failed;
    }
    const bool required = mode == Mode::Required;
    if (ended_) {
        failed_ = required;
        return required ? Outcome::Failed : Outcome::Skipped;
    }
    // A type mismatch here is not final: a string offered for an int falls through, and the
    // general path below applies the mode's type rule.
    if (ReadSimpleParam(type, value)) {
        return Outcome::Read;
    }
    NextElement param;
    try {
        param = ExpectElementEx(nav_, "param");
    } catch (const XMLException&) {
        param = NextElement::Other;
    }
    // A reader exception counts as an unusable element and fails in every mode.
    if (param == NextElement::Other) {
        failed_ = true;
        return Outcome::Failed;
    }
    if (param == NextElement::None) {
        ended_ = true;
        leftParams_ = true;
        failed_ = required;
        return required ? Outcome::Failed : Outcome::Skipped;
    }
    NextElement found = ReadXmlRpcValueEx(nav_, value);
    if (found == NextElement::None) {
        // An empty "param": the reader has stepped back into "params".
        if (mode == Mode::OrEmpty) {
            return Outcome::Skipped;
        }
        // Nothing may follow.
        ended_ = true;
        failed_ = required;
        return required ? Outcome::Failed : Outcome::Skipped;
    }
    if (found != NextElement::Match) {
        failed_ = true;
        return Outcome::Failed;
    }
    if (type >= 0 && value->Type() != type) {
        value.reset();
        if (mode != Mode::Lenient) {
            failed_ = true;
            return Outcome::Failed;
        }
        // On a lenient mismatch the reader still stands in the type element, so three leaves exit
        // it, "value" and "param".
        nav_.LeaveElement();
        nav_.LeaveElement();
        nav_.LeaveElement();
        return Outcome::Skipped;
    }
    if (!value->read(nav_)) {
        value.reset();
        failed_ = true;
        return Outcome::Failed;
    }
    // read() leaves the reader inside "value", so two leaves bring it back into "params".
    nav_.LeaveElement();
    nav_.LeaveElement();
    return Outcome::Read;
}

bool ParamReader::ReadSimpleParam(int type, std::unique_ptr<XmlRpcValue>& value) {
    XMLNavigator::Lookahead look = nav_.Look();
    std::string_view typeName;
    std::string_view text;
    if (!look.Tag("<param>") || !look.Tag("<value>") || !look.TextElement(typeName, text) ||
        !look.Tag("</value>") || !look.Tag("</param>")) {
        return false;
    }
    // Other types, and a type other than the one asked for, are left to the general reading.
    std::unique_ptr<XmlRpcValue> read = ReadScalarText(typeName, text);
    if (!read || (type >= 0 && read->Type() != type)) {
        return false;
    }
    value = std::move(read);
    nav_.Take(look);
    return true;
}

bool ParamReader::Any(std::unique_ptr<XmlRpcValue>& slot, bool required) {
    slot.reset();
    return ReadParam(-1, required ? Mode::Required : Mode::Optional, slot) != Outcome::Failed;
}

bool ParamReader::End() {
    if (failed_) {
        return false;
    }
    if (leftParams_) {
        return true;
    }
    try {
        std::string_view name;
        // Any further element, even another "param", fails once the caller has read all it
        // expects.
        if (nav_.GetNextElement(name)) {
            failed_ = true;
            return false;
        }
    } catch (const XMLException&) {
        failed_ = true;
        return false;
    }
    leftParams_ = true;
    ended_ = true;
    return true;
}
