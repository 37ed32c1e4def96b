#pragma once

// An area of the pane round (F6) that knows where the keyboard was when it left, so that coming
// back by the pane keys puts the operator where she was, not on the area's first control.
class KeyboardArea {
public:
    // Gives the keyboard back to where it last was in the area (or the nearest place still
    // there), shown; false when the area has no such place and its first control should take it.
    virtual bool TakeKeyboard() = 0;

protected:
    ~KeyboardArea() = default;
};
