#include "pointlayout/PointMapper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "platform/Graphics.h"
#include "platform/Thread.h"
#include "pointlayout/LabelMoves.h"

namespace {

// A real value becomes a pixel by dropping its fraction (toward zero). Values that no int32 holds
// (an infinite slope's end, NaN) are clamped rather than left undefined.
int32_t truncate(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// int32 arithmetic wraps on overflow, as the layout's sums and products are defined to.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

const char* const kDefaultFont = "Helvetica";
constexpr int32_t kLabelGap = 5;
constexpr int32_t kMarkerRadius = 10;
constexpr double kNearMissDistance = 13.0;

std::string trimTrailingBlanks(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(0, e);
}

// Moves the first entry with the point's id along the first route whose source list holds it.
std::vector<int32_t>
moveAlong(std::vector<int32_t> movedIDs, int32_t pointID,
          std::initializer_list<std::pair<PointMapper::QuadList*, PointMapper::QuadList*>> routes) {
    if (std::find(movedIDs.begin(), movedIDs.end(), pointID) != movedIDs.end())
        return movedIDs;
    for (const auto& [source, target] : routes) {
        for (size_t i = 0; i < source->size(); ++i) {
            if ((*source)[i]->ID == pointID) {
                PointInfoPtr found = (*source)[i];
                target->push_back(found);
                source->erase(source->begin() + std::ptrdiff_t(i));
                movedIDs.push_back(pointID);
                return movedIDs;
            }
            YieldPoint();
        }
    }
    return movedIDs;
}

bool isRightColumn(int32_t quadrant) { return quadrant == 1 || quadrant == 4; }
bool isLeftColumn(int32_t quadrant) { return quadrant == 2 || quadrant == 3; }
bool isUpperRow(int32_t quadrant) { return quadrant == 1 || quadrant == 2; }

// The width a label's name wraps in: from the label to the margin at the picture's edge, a left
// label's lines ending kLabelGap short of its leader line; 0 outside both columns.
int32_t labelWrapWidth(int32_t quadrant, int32_t labelX, int32_t pictureWidth) {
    if (isRightColumn(quadrant))
        return pictureWidth - labelX - PointMapper::kLabelEdgeMargin;
    if (isLeftColumn(quadrant))
        return labelX - kLabelGap - PointMapper::kLabelEdgeMargin;
    return 0;
}

} // namespace

PointMapper::PointMapper(FontSource fontSource) : fontSource(std::move(fontSource)) {}

void PointMapper::setImage(const PicturePtr& picture) {
    int32_t size = 16;
    if (myImage)
        size = truncate(myImage->graphics().TextSize);
    myImage = picture;
    setFontSize(size);
}

void PointMapper::setFontSize(int32_t size) {
    if (!myImage)
        return;
    Graphics& g = myImage->graphics();
    g.TextSize = size;
    g.TextFont = fontSource ? fontSource() : std::string(kDefaultFont);
    g.Bold = true;
}

void PointMapper::addPointInfo(const PointInfoPtr& point) {
    if (!point)
        return;
    for (const PointInfoPtr& p : points) {
        // Points within 3 px of each other share one marker; the first one keeps its place and data.
        if (point->x_coord - 3 <= p->x_coord && p->x_coord <= point->x_coord + 3 && point->y_coord - 3 <= p->y_coord &&
            p->y_coord <= point->y_coord + 3) {
            p->pointLabel = p->pointLabel + " or " + point->pointLabel;
            return;
        }
        YieldPoint();
    }
    points.push_back(point);
}

void PointMapper::flipXCoords() {
    if (!myImage)
        return;
    const int32_t w = myImage->Width();
    for (const PointInfoPtr& p : points) {
        p->x_coord = w - p->x_coord;
        YieldPoint();
    }
}

void PointMapper::mapPoints(int32_t mode, bool debug) {
    if (points.empty() || !myImage)
        return;
    slopes.clear();

    Graphics& g = myImage->graphics();
    const int32_t w = myImage->Width();
    const int32_t h = myImage->Height();

    if (debug) {
        g.ClearRect(0, 0, w, h);
        g.ForeColor = RGB(230, 230, 230);
        const int32_t gx = truncate(w / 10.0);
        const int32_t gy = truncate(h / 10.0);
        for (int32_t i = 1; i <= 9; ++i) {
            g.DrawLine(i * gx, 0, i * gx, h);
            g.DrawLine(0, i * gy, w, i * gy);
            YieldPoint();
        }
        g.DrawRect(0, 0, w, h);
    }

    // boxW is W/2 truncated, so an odd width leaves the box one pixel off centre.
    const int32_t boxX = truncate(w / 4.0);
    const int32_t boxY = truncate(h / 4.0);
    const int32_t boxW = truncate(w - 2 * (w / 4.0));
    const int32_t boxH = truncate(h - 2 * (h / 4.0));

    g.ForeColor = RGB(255, 220, 220);
    if (debug) {
        g.DrawRect(boxX, boxY, boxW, boxH);
        g.PenWidth = 4;
        g.DrawLine(truncate(w / 2.0), 0, truncate(w / 2.0), h);
        g.DrawLine(0, truncate(h / 2.0), w, truncate(h / 2.0));
        g.PenWidth = 1;
    }
    g.ForeColor = RGB(0, 0, 0);

    switch (mode) {
    case 0:
        mapPointsCenterRadiate(boxX, boxY, boxW, boxH);
        break;
    case 1:
        mapPointsQuadrantStacked(boxX, boxY, boxW, boxH);
        break;
    case 2:
        mapPointsQuadrantNoOverlap(boxX, boxY, boxW, boxH);
        break;
    default:
        break;
    }
}

void PointMapper::mapPointsQuadrantStacked(int32_t, int32_t, int32_t, int32_t) {}

void PointMapper::createRandomData(int32_t count) {
    if (!myImage)
        return;
    points.clear();
    const int32_t w = myImage->Width();
    const int32_t h = myImage->Height();
    int32_t xLo = truncate(w / 4.0 + 50), xHi = truncate(w - w / 4.0 - 50);
    int32_t yLo = truncate(h / 4.0 + 50), yHi = truncate(h - h / 4.0 - 50);
    // On a picture under 200 px the range turns over; take it the other way round.
    if (xLo > xHi)
        std::swap(xLo, xHi);
    if (yLo > yHi)
        std::swap(yLo, yHi);
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int32_t> xs(xLo, xHi), ys(yLo, yHi);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = xs(random);
        const int32_t y = ys(random);
        points.push_back(std::make_shared<PointInfo>(x, y, std::to_string(x) + ", " + std::to_string(y), 0, 1, 1));
        YieldPoint();
    }
}

PointMapper::RadialEnd PointMapper::radialEnd(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t boxX, int32_t boxY,
                                              int32_t boxW, int32_t boxH) {
    RadialEnd end;
    const int32_t dx = x - cx;
    const int32_t dy = cy - y; // counts upwards
    // The centre itself has no direction: its line has no length and its slope counts as flat.
    if (dx == 0 && dy == 0)
        return end;
    const double m = double(dy) / double(dx); // infinite on the centre's column
    end.slope = m;
    const bool right = dx >= 0;
    const bool upper = dy >= 0;
    // Shallow lines end on the box's side, steep ones on its top or bottom.
    const bool shallow = (right == upper) ? m < 1 : m > -1;
    if (shallow) {
        end.ex = right ? boxX + boxW - cx : boxX - cx;
        end.ey = truncate(end.ex * m);
    } else {
        end.ey = upper ? cy - boxY : cy - (boxY + boxH);
        end.ex = truncate(end.ey / m);
    }
    return end;
}

void PointMapper::mapPointsCenterRadiate(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH) {
    Graphics& g = myImage->graphics();
    const int32_t cx = truncate(myImage->Width() / 2.0);
    const int32_t cy = truncate(myImage->Height() / 2.0);
    for (const PointInfoPtr& p : points) {
        const RadialEnd end = radialEnd(p->x_coord, p->y_coord, cx, cy, boxX, boxY, boxW, boxH);
        slopes.push_back(end.slope);
        g.FillOval(p->x_coord - 5, p->y_coord - 5, 10, 10);
        g.DrawLine(p->x_coord, p->y_coord, cx + end.ex, cy - end.ey);
        YieldPoint();
    }
}

void PointMapper::mapPointsQuadrantNoOverlap(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH) {
    singleLabel = points.size() == 1 && protocolID == -1;

    // The centroid is taken from int32 sums, truncated.
    uint32_t sumX = 0;
    uint32_t sumY = 0;
    int32_t count = 0;
    for (const PointInfoPtr& p : points) {
        sumX += static_cast<uint32_t>(p->x_coord);
        sumY += static_cast<uint32_t>(p->y_coord);
        ++count;
        YieldPoint();
    }
    originX = truncate(double(int32_t(sumX)) / count);
    originY = truncate(double(int32_t(sumY)) / count);

    // The origin's column counts as right, its row as upper.
    QuadList q1, q2, q3, q4;
    for (const PointInfoPtr& p : points) {
        const int32_t dx = p->x_coord - originX;
        const int32_t dy = originY - p->y_coord;
        p->pointLabel = hyphenate(p->pointLabel);
        if (dx >= 0 && dy >= 0)
            q1.push_back(p);
        else if (dx < 0 && dy >= 0)
            q2.push_back(p);
        else if (dx < 0 && dy < 0)
            q3.push_back(p);
        else
            q4.push_back(p);
        YieldPoint();
    }

    std::vector<int32_t> movedIDs;
    for (const LabelMoves::Step& step : LabelMoves::steps()) {
        if (!step.appliesTo(protocolID))
            continue;
        for (const LabelMoves::Move& move : step.moves) {
            switch (move.action) {
            case LabelMoves::Action::LeftRight:
                movedIDs = swapLeftRight(std::move(movedIDs), move.pointID, q2, q1, q3, q4);
                break;
            case LabelMoves::Action::TopToBottom:
                movedIDs = swapTopToBottom(std::move(movedIDs), move.pointID, q2, q1, q3, q4);
                break;
            case LabelMoves::Action::BottomToTop:
                movedIDs = swapBottomToTop(std::move(movedIDs), move.pointID, q2, q1, q3, q4);
                break;
            case LabelMoves::Action::Unmark:
                std::erase(movedIDs, move.pointID);
                break;
            }
        }
    }

    quadrantSizes = {int32_t(q1.size()), int32_t(q2.size()), int32_t(q3.size()), int32_t(q4.size())};
    labelTextEnds.fill(kNoText);
    q1 = sortByYValue(std::move(q1), "asc");
    q2 = sortByYValue(std::move(q2), "asc");
    q3 = sortByYValue(std::move(q3), "asc");
    q4 = sortByYValue(std::move(q4), "asc");

    const Color black = RGB(0, 0, 0);
    q1 = attemptToRemoveIntersections(std::move(q1), black, 1, boxX, boxY, boxW, boxH);
    q2 = attemptToRemoveIntersections(std::move(q2), black, 2, boxX, boxY, boxW, boxH);
    q4 = attemptToRemoveIntersections(std::move(q4), black, 4, boxX, boxY, boxW, boxH);
    q3 = attemptToRemoveIntersections(std::move(q3), black, 3, boxX, boxY, boxW, boxH);

    drawQuadPointsToImageWithCoordTranslation(q1, black, 1, boxX, boxY, boxW, boxH);
    drawQuadPointsToImageWithCoordTranslation(q2, black, 2, boxX, boxY, boxW, boxH);
    drawQuadPointsToImageWithCoordTranslation(q3, black, 3, boxX, boxY, boxW, boxH);
    drawQuadPointsToImageWithCoordTranslation(q4, black, 4, boxX, boxY, boxW, boxH);
}

std::vector<int32_t> PointMapper::swapLeftRight(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                                QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight) {
    return moveAlong(
        std::move(movedIDs), pointID,
        {{&upperLeft, &upperRight}, {&lowerLeft, &lowerRight}, {&upperRight, &upperLeft}, {&lowerRight, &lowerLeft}});
}

std::vector<int32_t> PointMapper::swapTopToBottom(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                                  QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight) {
    return moveAlong(std::move(movedIDs), pointID, {{&upperRight, &lowerRight}, {&upperLeft, &lowerLeft}});
}

std::vector<int32_t> PointMapper::swapBottomToTop(std::vector<int32_t> movedIDs, int32_t pointID, QuadList& upperLeft,
                                                  QuadList& upperRight, QuadList& lowerLeft, QuadList& lowerRight) {
    return moveAlong(std::move(movedIDs), pointID, {{&lowerRight, &upperRight}, {&lowerLeft, &upperLeft}});
}

std::string PointMapper::hyphenate(const std::string& text) { return text; }

void PointMapper::drawUpperLowerPoint(const PointInfoPtr&, const std::string&) {}

// Not stable: equal y values may change their order, and the layout's label slots follow that order.
PointMapper::QuadList PointMapper::sortByYValue(QuadList list, const std::string& direction) {
    const bool ascending = direction == "asc";
    const bool descending = direction == "desc";
    if (!ascending && !descending)
        return list;
    const size_t n = list.size();
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                if ((ascending && list[j]->y_coord < list[i]->y_coord) ||
                    (descending && list[i]->y_coord < list[j]->y_coord)) {
                    std::swap(list[i], list[j]);
                    exchanged = true;
                }
                YieldPoint();
            }
            YieldPoint();
        }
    }
    return list;
}

PointMapper::QuadList PointMapper::CalculateLabelCoords(QuadList list, int32_t quadrant, int32_t boxX, int32_t) {
    const int32_t w = myImage ? myImage->Width() : 0;
    const int32_t h = myImage ? myImage->Height() : 0;
    const int32_t n = int32_t(list.size());
    for (int32_t k = 0; k < n; ++k) {
        PointInfo& p = *list[size_t(k)];
        p.labelX = 0;
        if (isRightColumn(quadrant) || isLeftColumn(quadrant))
            p.labelX = isRightColumn(quadrant) ? w - boxX : boxX;
        p.labelY = slotY(k, n, quadrant, originY, h);
        YieldPoint();
    }
    keepWrappedLabelsApart(list, quadrant, boxX);
    return list;
}

// Three or more labels sit in n equal bands (upper: band centres, lower: band tops); one or two sit
// on the inner lines of n + 1 equal parts.
int32_t PointMapper::slotY(int32_t k, int32_t n, int32_t quadrant, int32_t originY, int32_t height) {
    if (isUpperRow(quadrant)) {
        if (n >= 3)
            return truncate((double(originY) / n) * (k + 0.5));
        return truncate((double(originY) / (n + 1)) * (k + 1));
    }
    if (quadrant == 3 || quadrant == 4) {
        const int32_t below = height - originY;
        if (n >= 3)
            return truncate(originY + (double(below) / n) * k);
        return truncate(originY + (double(below) / (n + 1)) * (k + 1));
    }
    return 0;
}

// A label whose name wraps must not read on into the next one: where a quadrant holds a wrapped label,
// each label starts at least half a line below the end of the one above it. Labels are pushed down
// where their slot is too close, then pulled back up from the end of the quadrant's band as far as
// the labels above allow. An upper quadrant's band runs from the picture's top to the slot of the
// first label of the lower quadrant in its column, or to the picture's bottom when that quadrant is
// empty; a lower quadrant's from the end of the text of the upper quadrant in its column (laid out
// before it), or from the picture's top, to the picture's bottom. So no label is moved out of the
// picture or into the other quadrant's labels. A band too short for its labels half a line apart
// shares out the room it has; one too short for the labels themselves, and a quadrant without a
// wrapped label, keep their slots.
void PointMapper::keepWrappedLabelsApart(QuadList& list, int32_t quadrant, int32_t boxX) {
    if (!myImage || !(isLeftColumn(quadrant) || isRightColumn(quadrant)))
        return;
    Graphics& g = myImage->graphics();
    const double line = g.TextHeight();
    // A label's text starts this far below its anchor (negative: above it).
    const double textTop = baselineOffset(boxX) - g.TextAscent();
    std::vector<double> height;
    double total = 0;
    bool wraps = false;
    for (const PointInfoPtr& p : list) {
        const double width = labelWrapWidth(quadrant, p->labelX, myImage->Width());
        height.push_back(g.StringHeight(trimTrailingBlanks(p->pointLabel), width));
        total += height.back();
        wraps = wraps || height.back() > line * 1.5;
        YieldPoint();
    }

    const int32_t h = myImage->Height();
    const int32_t n = int32_t(list.size());
    const bool upper = isUpperRow(quadrant);
    const int32_t lowerQuadrant = quadrant == 1 ? 4 : 3;
    const int32_t upperQuadrant = quadrant == 4 ? 1 : 2;
    // The band's limits: the other quadrant's labels, half a line away where there is room for that,
    // or the picture's edges.
    const double above = upper ? kNoText : labelTextEnds[size_t(upperQuadrant - 1)];
    const int32_t below = upper ? quadrantSizes[size_t(lowerQuadrant - 1)] : 0;
    const double first = above == kNoText ? 0 : std::max(0.0, above);
    const double last = below > 0 ? slotY(0, below, lowerQuadrant, originY, h) + textTop : h;
    const int32_t gaps = n - 1 + (above == kNoText ? 0 : 1) + (below > 0 ? 1 : 0);
    // Anchors are whole pixels: each label may lose up to one pixel to rounding.
    const double room = last - first - total - n;
    if (wraps && room >= 0) {
        const double gap = gaps > 0 ? std::min(line / 2, room / gaps) : 0;
        double lowest = above == kNoText ? first : first + gap;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k]->labelY + textTop < lowest)
                list[k]->labelY = int32_t(std::ceil(lowest - textTop));
            lowest = list[k]->labelY + textTop + height[k] + gap;
        }
        double end = below > 0 ? last - gap : last;
        for (size_t k = list.size(); k-- > 0;) {
            if (list[k]->labelY + textTop + height[k] > end)
                list[k]->labelY = int32_t(std::floor(end - height[k] - textTop));
            end = list[k]->labelY + textTop - gap;
        }
    }
    double textEnd = kNoText;
    for (size_t k = 0; k < list.size(); ++k)
        textEnd = std::max(textEnd, list[k]->labelY + textTop + height[k]);
    labelTextEnds[size_t(quadrant - 1)] = textEnd;
}

int32_t PointMapper::DetectSegmentIntersection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                               int32_t x4, int32_t y4, int32_t& ix, int32_t& iy) {
    const double d = (double(x2) - x1) * (double(y4) - y3) - (double(y2) - y1) * (double(x4) - x3);
    // Parallel and collinear segments never meet, even when they overlap.
    if (d == 0)
        return 0;
    const double t = ((double(x3) - x1) * (double(y4) - y3) - (double(y3) - y1) * (double(x4) - x3)) / d;
    if (t < 0 || t > 1)
        return 0;
    const double u = ((double(x3) - x1) * (double(y2) - y1) - (double(y3) - y1) * (double(x2) - x1)) / d;
    if (u < 0 || u > 1)
        return 0;
    ix = truncate(x1 + t * (double(x2) - x1));
    iy = truncate(y1 + t * (double(y2) - y1));
    return 1;
}

double PointMapper::lineMagnitude(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// Only a point whose perpendicular foot lies on the segment can be a near miss; one close to an end
// but beyond it is not.
bool PointMapper::DetectNearMiss(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
    if (x1 == x2 && y1 == y2)
        return false;
    const int32_t sx = x2 - x1;
    const int32_t sy = y2 - y1;
    const int32_t cross = wrap32(int64_t(sx) * (y1 - py) - int64_t(x1 - px) * sy);
    const int32_t squares = wrap32(int64_t(sx) * sx + int64_t(sy) * sy);
    const double length = std::sqrt(double(squares));
    const double dist = std::fabs(double(cross)) / length;
    const int32_t along = wrap32(int64_t(px - x1) * sx + int64_t(py - y1) * sy);
    const double u = along / (length * length);
    if (u < 0 || u > 1)
        return false;
    return dist <= kNearMissDistance;
}

PointMapper::QuadList PointMapper::attemptToRemoveIntersections(QuadList list, Color, int32_t quadrant, int32_t boxX,
                                                                int32_t boxY, int32_t, int32_t) {
    if (list.empty())
        return list;
    list = CalculateLabelCoords(std::move(list), quadrant, boxX, boxY);
    const size_t n = list.size();
    if (n < 2)
        return list;

    // The budget counts all of the mapper's points, not this quadrant's: after N - 2 restarts an
    // exchange only moves the scan on, so a conflict may remain. That is accepted.
    const int64_t budget = int64_t(points.size()) - 1;
    int64_t exchanges = 0;
    size_t i = 0;
    while (i <= n - 1) {
        bool exchanged = false;
        for (size_t j = i + 1; j < n; ++j) {
            const PointInfo& a = *list[i];
            const PointInfo& b = *list[j];
            int32_t ix = 0;
            int32_t iy = 0;
            const bool conflict = DetectSegmentIntersection(a.x_coord, a.y_coord, a.labelX, a.labelY, b.x_coord,
                                                            b.y_coord, b.labelX, b.labelY, ix, iy) == 1 ||
                                  DetectNearMiss(b.x_coord, b.y_coord, b.labelX, b.labelY, a.x_coord, a.y_coord) ||
                                  DetectNearMiss(a.x_coord, a.y_coord, a.labelX, a.labelY, b.x_coord, b.y_coord);
            YieldPoint();
            if (conflict) {
                std::swap(list[i], list[j]);
                ++exchanges;
                list = CalculateLabelCoords(std::move(list), quadrant, boxX, boxY);
                exchanged = true;
                break;
            }
        }
        if (exchanged && exchanges < budget) {
            i = 0;
            continue;
        }
        ++i;
        YieldPoint();
    }
    return list;
}

void PointMapper::drawQuadPointsToImageWithCoordTranslation(const QuadList& quadPoints, Color color, int32_t quadrant,
                                                            int32_t boxX, int32_t, int32_t, int32_t) {
    if (!myImage)
        return;
    Graphics& g = myImage->graphics();
    g.ForeColor = color;
    for (const PointInfoPtr& p : quadPoints) {
        g.ForeColor = color;
        if (!singleLabel) {
            const TextPlacement place = labelTextPlacement(*p, quadrant, boxX);
            if (place.lines.empty()) {
                g.DrawString(p->pointLabel, place.x, place.baseline, place.wrapWidth, false);
            } else {
                for (size_t i = 0; i < place.lines.size(); ++i)
                    g.DrawString(place.lines[i].text, place.lines[i].x, place.baseline + double(i) * place.lineHeight);
            }
            g.DrawLine(p->x_coord, p->y_coord, p->labelX, p->labelY);
        }
        // Last, so that the marker covers the start of its own leader line.
        drawMarker(*p);
        YieldPoint();
    }
}

int32_t PointMapper::leftLabelX(int32_t lx, double textWidth) { return truncate(lx - textWidth - 5.0); }

PointMapper::TextPlacement PointMapper::labelTextPlacement(const PointInfo& point, int32_t quadrant, int32_t boxX) {
    Graphics& g = myImage->graphics();
    const std::string& text = point.pointLabel;
    const int32_t lx = point.labelX;
    TextPlacement place;
    place.x = lx;

    place.wrapWidth = labelWrapWidth(quadrant, lx, myImage->Width());
    if (isLeftColumn(quadrant)) {
        // Left labels are right-aligned: every line ends 5 px short of the leader line, so no line of a
        // wrapped label runs into the ear. Blanks at the end of a name (left where a view's suffix was
        // cut off) take no room.
        const std::string shown = trimTrailingBlanks(text);
        const bool oneLine = truncate(g.StringHeight(shown, place.wrapWidth)) == truncate(g.StringHeight("A", lx));
        // A word wider than the column starts at the picture's edge rather than outside it.
        if (oneLine) {
            place.x = std::max(leftLabelX(lx, g.StringWidth(shown)), 0);
        } else {
            for (const std::string& line : g.WrappedLines(shown, place.wrapWidth)) {
                const std::string ink = trimTrailingBlanks(line);
                place.lines.push_back({ink, double(std::max(leftLabelX(lx, g.StringWidth(ink)), 0))});
                YieldPoint();
            }
            if (!place.lines.empty())
                place.x = place.lines.front().x;
            place.lineHeight = g.TextHeight();
        }
    }

    place.baseline = point.labelY + baselineOffset(boxX);
    return place;
}

// Every label's baseline sits a third of one line below its anchor.
int32_t PointMapper::baselineOffset(int32_t boxX) {
    const int32_t lineHeight = truncate(myImage->graphics().StringHeight("TEST", boxX));
    return truncate(lineHeight / 3.0);
}

void PointMapper::drawMarker(const PointInfo& point) {
    Graphics& g = myImage->graphics();
    const int32_t x = point.x_coord;
    const int32_t y = point.y_coord;
    // Exactly 1 is secondary; every other value takes the shape's colour.
    const bool secondary = point.isSecondary == 1;
    const int32_t r = kMarkerRadius;
    g.ForeColor = RGB(255, 255, 255);
    switch (point.pointType) {
    case 1:
        if (!secondary)
            g.ForeColor = RGB(0, 0, 255);
        g.FillOval(x - r, y - r, 2 * r, 2 * r);
        g.ForeColor = RGB(0, 0, 0);
        g.DrawOval(x - r, y - r, 2 * r, 2 * r);
        break;
    case 2: {
        const int32_t t = truncate(kMarkerRadius * 1.3);
        const std::vector<int> triangle = {0, x - t, y + t, x, y - t, x + t, y + t, x - t, y + t};
        if (!secondary)
            g.ForeColor = RGB(0, 255, 0);
        g.FillPolygon(triangle);
        g.ForeColor = RGB(0, 0, 0);
        g.DrawPolygon(triangle);
        break;
    }
    case 3:
        if (!secondary)
            g.ForeColor = RGB(255, 113, 0);
        g.FillRect(x - r, y - r, 2 * r, 2 * r);
        g.ForeColor = RGB(0, 0, 0);
        g.DrawRect(x - r, y - r, 2 * r, 2 * r);
        break;
    default:
        break;
    }
}
