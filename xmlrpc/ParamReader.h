#pragma once

#include <memory>

#include "xmlrpc/XmlRpcValue.h"

class XMLNavigator;

// Reads the positional parameters of a message, standing inside "params". Each parameter is one
// "param" holding one value of the expected type; chain the calls in wire order and finish with
// End():
//
//     ParamReader params(nav);
//     return params.Required(id_) && params.Required(state_) && params.Optional(error_) &&
//            params.End();
//
// Required: a missing parameter, a value of another type or one that does not read fails.
// Optional: skipped when the parameters have ended (no "param", or a "param" without a value);
//   once one is skipped every later one is too. A value of another type fails.
// OptionalLenient: like Optional, but a value of another type is dropped and reading goes on.
// OptionalOrEmpty: like Optional, but a "param" without a value skips only this position and
//   reading goes on with the next "param".
// End: the message must hold no further element.
class ParamReader {
public:
    explicit ParamReader(XMLNavigator& nav) : nav_(nav) {}

    template <class T>
    bool Required(std::unique_ptr<T>& slot) {
        return Take(slot, Mode::Required);
    }
    template <class T>
    bool Optional(std::unique_ptr<T>& slot) {
        return Take(slot, Mode::Optional);
    }
    template <class T>
    bool OptionalLenient(std::unique_ptr<T>& slot) {
        return Take(slot, Mode::Lenient);
    }
    template <class T>
    bool OptionalOrEmpty(std::unique_ptr<T>& slot) {
        return Take(slot, Mode::OrEmpty);
    }
    bool End();

    // Reads one more parameter of any type (null when the parameters have ended); false when what
    // follows is not a readable parameter.
    bool Any(std::unique_ptr<XmlRpcValue>& slot, bool required);

private:
    enum class Mode { Required, Optional, Lenient, OrEmpty };
    enum class Outcome { Read, Skipped, Failed };

    template <class T>
    bool Take(std::unique_ptr<T>& slot, Mode mode) {
        std::unique_ptr<XmlRpcValue> value;
        Outcome outcome = ReadParam(T::kType, mode, value);
        if (outcome == Outcome::Read) {
            slot.reset(static_cast<T*>(value.release()));
        }
        return outcome != Outcome::Failed;
    }

    // type < 0 accepts any type.
    Outcome ReadParam(int type, Mode mode, std::unique_ptr<XmlRpcValue>& value);
    // A parameter of the asked type holding a string or an int as one run of text, read in one
    // step; false, with the reader where it was, for anything else.
    bool ReadSimpleParam(int type, std::unique_ptr<XmlRpcValue>& value);

    XMLNavigator& nav_;
    bool failed_ = false;
    bool ended_ = false;       // no further parameter is read
    bool leftParams_ = false;  // the reader has stepped out of "params"
};
