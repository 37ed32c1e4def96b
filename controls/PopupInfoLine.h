#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

// One positioned piece of a wrapped text: its text and where its line starts (pop-up client
// coordinates).
struct PopupTextRun {
    std::string text;
    int x = 0;
    int y = 0;

    bool operator==(const PopupTextRun&) const = default;
};

// One line of an information pop-up: a label, a value and the value laid out in runs for the
// pop-up's width. The filling code names each line's role by its kind; the pop-up base does not
// read it.
struct PopupInfoLine {
    int32_t kind = 0;
    std::string label;
    std::string value;
    // The history pop-ups keep the label here while they lay the lines out.
    std::string extra;
    QRect labelRect;
    std::vector<PopupTextRun> runs;

    bool operator==(const PopupInfoLine&) const = default;
};
