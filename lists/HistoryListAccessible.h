#pragma once

#include <QString>
#include <vector>

#include "controls/AccessibleRowList.h"
#include "popups/HistoryInfoLines.h"

class CHalyxHistoryList;

// The call-history, conversation, one-party message and voice-mail lists as a screen reader
// reads them: a list with a row per record, named by what the row's cells show (the type or
// direction picture as its word), described by what the record's pop-up tells, and selected as
// a click selects it. GUI thread.
class HistoryListAccessible : public AccessibleRowList {
public:
    explicit HistoryListAccessible(CHalyxHistoryList* list);

    int RowCount() const override;
    int64_t RowKey(int row) const override;
    QRect RowRect(int row) const override;
    int RowAtPoint(const QPoint& point) const override;
    std::optional<int64_t> SelectedKey() const override;
    bool SelectKey(std::optional<int64_t> key) override;

    // An empty list is described by what it would show ("No missed calls"): a reader otherwise
    // hears only its name and role, as if the list had not been filled.
    QString text(QAccessible::Text type) const override;

protected:
    CHalyxHistoryList& List() const;
    // What the list says while it has no row, in the operator's language.
    virtual QString EmptyText() const = 0;
};

// The pop-up's lines as one text: "Label value" sentences, a line without a label of its own
// continuing the one before.
QString SpokenInfoLines(const std::vector<HistoryInfoLine>& lines);

// Makes the interfaces of the history lists (Qt's accessibility factory).
QAccessibleInterface* MakeHistoryListAccessible(const QString& className, QObject* object);
