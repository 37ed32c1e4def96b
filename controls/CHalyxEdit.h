#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class CHalyxCustomEdit;
class QPainter;

// A framed text box: the outer window owns the font, the colours and the frame, and holds the
// inner edit 2 pixels inside its edges. The owner sets size, flags and the inner id before
// Create. GUI thread.
class CHalyxEdit : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kDefaultTextColour{7, 33, 49};
    static inline const QColor kDefaultBackground{255, 255, 255};

    explicit CHalyxEdit(QWidget* parent = nullptr);
    ~CHalyxEdit() override;

    // Places the box and makes its inner edit; the box's height follows its font. False when
    // the inner edit cannot be made.
    bool Create(const QString& text, bool visible, const QRect& rect, int id);
    // Removes the inner edit, then hides the box.
    void DestroyWindow();

    // Whether the inner edit has the keyboard focus.
    virtual bool HasFocus() const;
    virtual void DrawFrame(QPainter& painter) = 0;

    void SetFontSize(int tenthsOfPoint) { fontSize_ = tenthsOfPoint; }
    void SetFaceName(const QString& face) { faceName_ = face; }
    void SetMultiLine(bool on) { multiLine_ = on; }
    void SetLinkMode(bool on) { linkMode_ = on; }
    void SetInnerId(int id) { innerId_ = id; }
    void SetTextColor(const QColor& colour);
    void SetBkColor(const QColor& colour);
    const QColor& BkColor() const { return background_; }

    CHalyxCustomEdit* Inner() const { return inner_; }
    QString Text() const;
    bool IsHovered() const { return hover_; }
    bool IsFocused() const { return focus_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The inner edit's text changed.
    virtual void OnInnerTextChanged() {}
    // The pointer moved over the box or its inner edit.
    virtual void OnPointerOver() {}

    bool focus_ = false;
    bool hover_ = false;

private:
    void ApplyColours();
    void LayoutInner();

    int fontSize_ = 90;
    QString faceName_ = QStringLiteral("Arial");
    QColor textColour_ = kDefaultTextColour;
    QColor background_ = kDefaultBackground;
    bool multiLine_ = false;
    bool linkMode_ = false;
    int innerId_ = 0;
    CHalyxCustomEdit* inner_ = nullptr;  // child widget
};
