#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <vector>

#include "controls/OpenLink.h"
#include "controls/TextLayout.h"

// The edit inside every text box. In link mode the web and mail addresses in its text are
// underlined in blue (red under the pointer) and open on a press and release over the same
// link. A multi-line edit shows its vertical scroll bar only past a number of lines. The text
// is always plain text. GUI thread.
class CHalyxCustomEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    static inline const QColor kLinkColour{0, 0, 255};
    static inline const QColor kLinkHoverColour{255, 0, 0};
    static constexpr int kAutoScrollLineLimit = 4;

    explicit CHalyxCustomEdit(QWidget* parent = nullptr);
    ~CHalyxCustomEdit() override;

    // Places the edit; a multi-line edit wraps its lines and gets the automatic scroll bar.
    virtual bool Create(bool multiLine, const QRect& rect, int id);
    virtual void SetText(const QString& text);
    QString Text() const { return toPlainText(); }
    // The font, its underlined copy for links, and the line height.
    void SetLinkFont(const QFont& font);

    void SetLinkMode(bool on) { linkMode_ = on; }
    bool LinkMode() const { return linkMode_; }
    bool IsMultiLine() const { return multiLine_; }
    int LineHeight() const { return lineHeight_; }
    // The links of the text with their parts in the edit's client coordinates.
    const std::vector<LinkInfo>& Links() const { return links_; }
    // The link under a client point, -1 when none.
    int LinkAt(const QPoint& point) const;
    // The number of shown lines, wrapped lines counted.
    int ShownLineCount() const;
    bool IsScrollBarShown() const;

    void ScanLinks();
    // What a link is opened with; the desktop's opener unless changed.
    void SetLinkOpener(LinkOpenFunction opener) { linkOpener_ = std::move(opener); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnTextChanged();
    void UpdateAutoScrollBar();
    void PlaceSegments();
    void PaintLinks();

    bool linkMode_ = false;
    bool multiLine_ = false;
    int lineHeight_ = 10;
    QFont underlined_;
    QString pressTarget_;
    std::vector<LinkInfo> links_;
    bool autoScrollBar_ = false;
    int lineLimit_ = kAutoScrollLineLimit;
    QString textCopy_;
    LinkOpenFunction linkOpener_ = DesktopLinkOpener();
};
