#pragma once

class QImage;
class QPainter;
struct CardLayout;

// Paints a card as its layout says, every pixel of it, at the painter's origin. glow is the card
// list's drop-target glow (may be none); in the blink phase a ringing card shows on white.
void PaintCard(QPainter& painter, const CardLayout& layout, const QImage* glow, bool blinkPhase);
