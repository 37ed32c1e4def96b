#pragma once

#include <QDialog>

class QTreeWidget;

// The list of the console's keys (F1, or the console's menu): each key and what it does, taken
// from the table the key handlers use. A list a reader walks row by row; Escape or Close shuts
// it.
class KeyListDialog : public QDialog {
    Q_OBJECT

public:
    explicit KeyListDialog(QWidget* parent = nullptr);
    ~KeyListDialog() override;

    QTreeWidget* List() const { return list_; }

private:
    QTreeWidget* list_ = nullptr;
};
