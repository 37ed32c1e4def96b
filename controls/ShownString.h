#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "platform/StringId.h"

// A text made ready for the screen (controls/ShownText.h): only the preparing functions make one,
// and none of them takes one, so no text is prepared twice. A second preparation would drop the
// isolates the first one set around a number and a right-to-left name ("+33 6 12 34" beside a
// Hebrew name drawn "34 12 6 33+"), so where a prepared text goes on (a notice, a tip, the status
// line), it goes as this type and is shown as it is.
class ShownString {
public:
    ShownString() = default;

    const QString& Text() const { return text_; }
    bool IsEmpty() const { return text_.isEmpty(); }
    bool operator==(const ShownString&) const = default;

    // At most maxUnits UTF-16 units of it, whole characters only, ending in an ellipsis where
    // anything was left out, with the isolates that the cut left open closed: what a place that
    // holds no more shows of it.
    ShownString Cut(qsizetype maxUnits) const;

private:
    friend class ShownStringMaker;
    explicit ShownString(QString text) : text_(std::move(text)) {}

    QString text_;
};

// The console's own words (a text of its string tables, a number or time it formats itself): they
// hold nothing that needs preparing. Never a text from outside.
ShownString OwnText(const QString& own);
// A text of the string tables with its blanks filled by prepared texts, each kept as it was
// prepared.
ShownString OwnText(StringId id, std::initializer_list<ShownString> blanks = {});
// A label and what it names, as the language writes the pair ("Sender: Ann 201").
ShownString Labelled(const ShownString& label, const ShownString& value);
// Prepared texts side by side, each kept as it was prepared.
ShownString operator+(const ShownString& first, const ShownString& second);
