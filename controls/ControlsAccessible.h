#pragma once

#include <QAccessibleWidget>

class CLabel;
class CXeScrollBarBase;
class QMessageBox;
class QWidget;

// A control whose value is a position in pixels or units, one at a time.
class ValueControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    void* interface_cast(QAccessible::InterfaceType type) override;
    QVariant minimumStepSize() const override { return 1; }

protected:
    ValueControlAccessible(QWidget* control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}
};

// The console's own scroll bar as a screen reader reads it: a scroll bar whose value is its
// position, between its first position and the last that still fills a page; a value set from
// outside scrolls the owner as a dropped thumb does. GUI thread.
class ScrollBarAccessible final : public ValueControlAccessible {
public:
    explicit ScrollBarAccessible(CXeScrollBarBase* bar);

    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;

private:
    CXeScrollBarBase& Bar() const;
};

// The console's label as a screen reader reads it: static text named by its text.
class LabelAccessible final : public QAccessibleWidget {
public:
    explicit LabelAccessible(CLabel* label);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    // The window the label is part of when it says so (CLabel::SetLabelFor): a reader takes it
    // as that window's label, not as loose text.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;

private:
    CLabel& Label() const;
};

// A message box as a screen reader reads it: an alert named by its title, whose labels (the
// question, then what it adds) a reader speaks whole as the box opens, before the button that has
// the focus. Its description is its own only: one that repeated the labels was spoken twice. GUI
// thread.
class MessageBoxAccessible final : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QMessageBox* box);

    QString text(QAccessible::Text type) const override;

private:
    QMessageBox& Box() const;
};

// The value of a scroll bar or a splitter moved from before to now: listeners hear it.
void NotifyValueChanged(QWidget* control, int before, int now);
