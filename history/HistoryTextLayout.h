#pragma once

// What the message-history view hangs on a message entry: one laid-out piece of its text. The
// view derives from it; the entry owns and frees what the view made.
class HistoryTextLayout {
public:
    virtual ~HistoryTextLayout() = default;
};
