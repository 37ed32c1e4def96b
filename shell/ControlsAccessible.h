#pragma once

#include <QAccessibleWidget>

class CHalyxSplitter;
class CLabel;
class CXeScrollBarBase;
class QWidget;

// The console's own scroll bar as a screen reader reads it: a scroll bar whose value is its
// position, between its first position and the last that still fills a page; a value set from
// outside scrolls the owner as a dropped thumb does. GUI thread.
class ScrollBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScrollBarAccessible(CXeScrollBarBase* bar);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    CXeScrollBarBase& Bar() const;
};

// The bar between two panes as a screen reader reads it: a splitter whose value is where it
// stands in its range (its left edge, or its top for a horizontal bar); a value set from outside
// moves it there and lays the panes out again, as a drag does.
class SplitterAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SplitterAccessible(CHalyxSplitter* splitter);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    CHalyxSplitter& Splitter() const;
};

// The console's label as a screen reader reads it: static text named by its text.
class LabelAccessible final : public QAccessibleWidget {
public:
    explicit LabelAccessible(CLabel* label);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

private:
    CLabel& Label() const;
};

// The value of a scroll bar or a splitter moved from before to now: listeners hear it.
void NotifyValueChanged(QWidget* control, int before, int now);
