#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <vector>

// A device that keeps the texts painted on it, in the order the painter was handed them: what a
// window really draws, with no pixels to read. The painter hands it a text in runs of one
// direction, each where it stands on the line, so it also tells the text as the eye meets it.
class TextRecorder : public QPaintDevice {
public:
    // One run as the painter placed it: its left end on its baseline, its characters in the
    // order they are stored, and whether its glyphs stand right to left.
    struct Run {
        QPointF at;
        QString text;
        bool rightToLeft = false;
    };

    std::vector<QString> texts;
    std::vector<Run> runs;

    // What was drawn as it reads on the screen: line by line from the top, each line from the
    // left, a right-to-left run's characters in the order they stand. Characters that draw
    // nothing are left out, so a number drawn "+33 6 12 34" reads so, and one drawn with its
    // groups turned round reads "34 12 6 33+".
    QString Visual() const {
        std::vector<Run> placed = runs;
        std::stable_sort(placed.begin(), placed.end(), [](const Run& a, const Run& b) {
            const double ay = std::round(a.at.y());
            const double by = std::round(b.at.y());
            return ay != by ? ay < by : a.at.x() < b.at.x();
        });
        QString seen;
        double line = placed.empty() ? 0 : std::round(placed.front().at.y());
        for (const Run& run : placed) {
            if (std::round(run.at.y()) != line) {
                seen += QLatin1Char('\n');
                line = std::round(run.at.y());
            }
            QString text;
            for (const QChar unit : run.text) {
                const QChar::Category category = unit.category();
                if (category != QChar::Other_Format && category != QChar::Mark_NonSpacing) {
                    text += unit;
                }
            }
            if (run.rightToLeft) {
                std::reverse(text.begin(), text.end());
            }
            seen += text;
        }
        return seen;
    }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 1000;
            case PdmHeight:
                return 1000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine(std::vector<QString>& texts, std::vector<Run>& runs) : texts_(texts), runs_(runs) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Shapes draw nothing here: a whole window (its frame, its lines) can be painted on the
        // recorder for its texts alone.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            texts_.push_back(item.text());
            // Where it stands on the device, whichever child window drew it.
            const QPointF placed = painter() != nullptr ? painter()->deviceTransform().map(at) : at;
            runs_.push_back(
                {placed, item.text(), (item.renderFlags() & QTextItem::RightToLeft) != 0});
        }
        Type type() const override { return User; }

    private:
        std::vector<QString>& texts_;
        std::vector<Run>& runs_;
    };
    mutable Engine engine_{texts, runs};
};
