// Places the labels of an entry's points in two columns beside the ear and draws markers, leader lines
// and labels onto one picture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Picture.h"
#include "pointlayout/PointInfo.h"

class PointMapper {
public:
    // The label font is read through this hook whenever the text size is set; the picture composer
    // hands in one that reads App.fontToUse, which keeps this library free of the application core.
    using FontSource = std::function<std::string()>;

    // Labels keep this far from the picture's left and right edges, so that no name seems cut off by
    // the frame.
    static constexpr int32_t kLabelEdgeMargin = 12;

    explicit PointMapper(FontSource fontSource = nullptr);
    virtual ~PointMapper() = default;

    PicturePtr myImage;
    // Kept for the record layout only; nothing reads or writes them.
    std::array<std::array<int32_t, 2>, 2> pointxCoords{};
    std::vector<std::string> pointxLabels;
    // One slope per point, appended by the radial layout (mode 0).
    std::vector<double> slopes;
    std::vector<PointInfoPtr> points;
    // The layout origin; the quadrant layout replaces it with the points' centroid.
    int32_t originX = 0;
    int32_t originY = 0;
    // The chart or protocol whose points are drawn, -1 for none.
    int32_t protocolID = -1;
    FontSource fontSource;

    // mode 0 radial, 1 nothing, 2 quadrant columns; any other mode lays nothing out.
    virtual void mapPoints(int32_t mode, bool debug);
    virtual void createRandomData(int32_t count);
    virtual void setFontSize(int32_t size);
    virtual void flipXCoords();
    virtual void addPointInfo(const PointInfoPtr& point);
    virtual void setImage(const PicturePtr& picture);

    using QuadList = std::vector<PointInfoPtr>;

private:
    void mapPointsCenterRadiate(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH);
    void mapPointsQuadrantStacked(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH);
    void drawQuadPointsToImageWithCoordTranslation(const QuadList& quadPoints, Color color, int32_t quadrant,
                                                   int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH);
    QuadList sortByYValue(QuadList list, const std::string& direction);
    int32_t DetectSegmentIntersection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                      int32_t x4, int32_t y4, int32_t& ix, int32_t& iy);
    QuadList attemptToRemoveIntersections(QuadList list, Color color, int32_t quadrant, int32_t boxX, int32_t boxY,
                                          int32_t boxW, int32_t boxH);
    void mapPointsQuadrantNoOverlap(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH);
    QuadList CalculateLabelCoords(QuadList list, int32_t quadrant, int32_t boxX, int32_t boxY);
    // labelY of slot k of n in a quadrant; 0 for a quadrant number other than 1 to 4.
    static int32_t slotY(int32_t k, int32_t n, int32_t quadrant, int32_t originY, int32_t height);
    void keepWrappedLabelsApart(QuadList& list, int32_t quadrant, int32_t boxX);
    std::string hyphenate(const std::string& text);
    void drawUpperLowerPoint(const PointInfoPtr& point, const std::string& text);
    bool DetectNearMiss(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
    double lineMagnitude(double x1, double y1, double x2, double y2);
    std::vector<int32_t> swapLeftRight(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                       QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight);
    std::vector<int32_t> swapTopToBottom(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                         QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight);
    std::vector<int32_t> swapBottomToTop(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                         QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight);

    // Where a label's text goes: x of its first line, the baseline and the wrap width (0: no wrapping).
    // A left label that wraps is drawn line by line, each line at its own x, one line height apart.
    struct TextPlacement {
        struct Line {
            std::string text;
            double x = 0;
        };
        double x = 0;
        int32_t baseline = 0;
        double wrapWidth = 0;
        std::vector<Line> lines;
        double lineHeight = 0;
    };
    TextPlacement labelTextPlacement(const PointInfo& point, int32_t quadrant, int32_t boxX);
    // How far below its anchor a label's first baseline lies.
    int32_t baselineOffset(int32_t boxX);
    // x of a one-line left label of the given width, which ends 5 px short of its anchor.
    static int32_t leftLabelX(int32_t lx, double textWidth);
    // Radial mode: where the line from the centre through (x, y) meets the box border, relative to the
    // centre with y counting upwards; also the slope stored for the point.
    struct RadialEnd {
        int32_t ex = 0;
        int32_t ey = 0;
        double slope = 0;
    };
    static RadialEnd radialEnd(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t boxX, int32_t boxY, int32_t boxW,
                               int32_t boxH);
    void drawMarker(const PointInfo& point);

    // True when one lone point of no chart or protocol is drawn: marker only.
    bool singleLabel = false;
    // How many labels each quadrant (1 to 4, at index quadrant - 1) of the layout being made holds:
    // the labels of an upper quadrant end where the lower quadrant of their column begins.
    std::array<int32_t, 4> quadrantSizes{};
    // Where the text of each quadrant's labels ends as last laid out (minus infinity: no labels). The
    // upper quadrants are laid out first; the lower quadrant of a column starts below that text.
    static constexpr double kNoText = -std::numeric_limits<double>::infinity();
    std::array<double, 4> labelTextEnds{kNoText, kNoText, kNoText, kNoText};

    friend struct PointMapperTestPeer;
};

using PointMapperPtr = std::shared_ptr<PointMapper>;
