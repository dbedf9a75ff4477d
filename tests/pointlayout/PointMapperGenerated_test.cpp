// Generated layouts: random pictures, points and wrapped names laid out as a chart is, each label's
// text compared with where it would stand in its plain slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "PointMapperTestPeer.h"
#include "platform/Picture.h"

using Peer = PointMapperTestPeer;

namespace {

struct Sample {
    int32_t x;
    int32_t y;
    const char* name;
};

struct Layout {
    int32_t w;
    int32_t h;
    std::vector<Sample> points;
};

// Names of one word up to four lines in the label column of a narrow picture, in both languages.
const std::vector<const char*> kNames = {
    "Knee",
    "Hip",
    "Heel",
    "Shen Men",
    "Sympathetic",
    "Small intestine",
    "Pancreas and gall bladder",
    "Hypotensive groove",
    "Upper back",
    "Anterior ear apex",
    "Posterior groove of the antitragus",
    "Lower abdomen",
    "Punto de la ansiedad",
    "Surco hipotensor posterior",
    "Endocrine or Thalamus",
    "Brain stem",
    "Master sensorial point",
};

// A canvas widened from its ear picture as the picture composer widens it, with points anywhere on
// the ear. Only the generator's raw numbers are used, so a seed gives the same layout everywhere.
Layout generated(uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](int32_t lo, int32_t hi) { return lo + int32_t(random() % uint32_t(hi - lo + 1)); };
    const int32_t ear = pick(500, 1100);
    Layout layout{int32_t(ear * 1.3333), pick(600, 1200), {}};
    const int32_t left = int32_t(layout.w / 2.0 - ear / 2.0);
    const int32_t count = pick(1, 16);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = pick(left + 40, left + ear - 40);
        const int32_t y = pick(20, layout.h - 20);
        layout.points.push_back({x, y, kNames[size_t(pick(0, int32_t(kNames.size()) - 1))]});
    }
    return layout;
}

std::unique_ptr<PointMapper> laidOut(const Layout& layout) {
    auto m = std::make_unique<PointMapper>();
    m->setImage(Picture::New(layout.w, layout.h, 24));
    m->setFontSize(46);
    m->protocolID = 999; // no fixed label move names these points
    int32_t id = 100000;
    for (const Sample& s : layout.points)
        m->addPointInfo(makePoint(s.x, s.y, s.name, id++));
    m->mapPoints(2, false);
    return m;
}

int32_t quadrantOf(const PointMapper& m, const PointInfo& p) {
    const int32_t dx = p.x_coord - m.originX;
    const int32_t dy = m.originY - p.y_coord;
    if (dx >= 0)
        return dy >= 0 ? 1 : 4;
    return dy >= 0 ? 2 : 3;
}

// The rows a label's text takes in its column.
struct TextBox {
    const PointInfo* point;
    bool right;
    double top;
    double bottom;
};

TextBox textBox(PointMapper& m, const PointInfo& p, int32_t quadrant, int32_t labelY) {
    PointInfo at = p;
    at.labelY = labelY;
    const auto [top, bottom] = Peer::textRows(m, at, quadrant, int32_t(m.myImage->Width() / 4.0));
    return {&p, quadrant == 1 || quadrant == 4, top, bottom};
}

// Every label's text as drawn, and as it would stand in the plain slot of its place in its quadrant's
// order (the layout keeps that order).
struct Boxes {
    std::vector<TextBox> drawn;
    std::vector<TextBox> slots;
};

Boxes boxesOf(PointMapper& m) {
    std::map<int32_t, std::vector<const PointInfo*>> quadrants;
    for (const PointInfoPtr& p : m.points)
        quadrants[quadrantOf(m, *p)].push_back(p.get());
    Boxes boxes;
    for (auto& [quadrant, list] : quadrants) {
        std::stable_sort(list.begin(), list.end(),
                         [](const PointInfo* a, const PointInfo* b) { return a->labelY < b->labelY; });
        const int32_t n = int32_t(list.size());
        for (int32_t k = 0; k < n; ++k) {
            const PointInfo& p = *list[size_t(k)];
            boxes.drawn.push_back(textBox(m, p, quadrant, p.labelY));
            boxes.slots.push_back(textBox(m, p, quadrant, Peer::slotY(k, n, quadrant, m.originY, m.myImage->Height())));
        }
    }
    return boxes;
}

bool inside(const TextBox& b, int32_t height) { return b.top >= 0 && b.bottom <= height; }

bool overlap(const TextBox& a, const TextBox& b) { return a.right == b.right && a.top < b.bottom && b.top < a.bottom; }

// What keeping wrapped labels apart may not do: take text out of the picture where its slot kept it
// in, or run two labels into each other that their slots kept apart.
std::string faults(PointMapper& m) {
    const Boxes boxes = boxesOf(m);
    const int32_t height = m.myImage->Height();
    std::ostringstream out;
    for (size_t i = 0; i < boxes.drawn.size(); ++i) {
        const TextBox& b = boxes.drawn[i];
        if (inside(boxes.slots[i], height) && !inside(b, height))
            out << "\"" << b.point->pointLabel << "\" (anchor " << b.point->labelY << ") runs from " << b.top << " to "
                << b.bottom << ", out of a picture " << height << " high\n";
        for (size_t j = i + 1; j < boxes.drawn.size(); ++j) {
            if (overlap(b, boxes.drawn[j]) && !overlap(boxes.slots[i], boxes.slots[j]))
                out << "\"" << b.point->pointLabel << "\" (anchor " << b.point->labelY << ") runs into \""
                    << boxes.drawn[j].point->pointLabel << "\" (anchor " << boxes.drawn[j].point->labelY << ")\n";
        }
    }
    return out.str();
}

// Whether any label's ink reaches the picture's top row, as a name cut off by the frame shows.
bool inkInTopRow(const Picture& picture) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
        const uint32_t argb = picture.pixel(x, 0);
        if (((argb >> 16) & 0xFF) < 128 && ((argb >> 8) & 0xFF) < 128 && (argb & 0xFF) < 128)
            return true;
    }
    return false;
}

} // namespace

// Three crowded layouts in which keeping wrapped labels apart used to pull text off the picture's top
// or into the labels of the other half.
TEST(GeneratedLayouts, CrowdedColumnsKeepTheirTextInThePictureAndApart) {
    ASSERT_TRUE(labelFontDrawsLatin());
    struct Row {
        const char* what;
        Layout layout;
    };
    const std::vector<Row> rows = {
        {"one two-line label near the top with nothing below it",
         {1000, 800, {{600, 62, "Small intestine"}, {400, 200, "Knee"}}}},
        {"eleven points",
         {1333,
          1000,
          {{346, 437, "Pancreas and gall bladder"},
           {1095, 907, "Pancreas and gall bladder"},
           {1032, 782, "Endocrine or Thalamus"},
           {828, 145, "Hip"},
           {637, 132, "Small intestine"},
           {276, 862, "Endocrine or Thalamus"},
           {1004, 288, "Upper back"},
           {339, 281, "Sympathetic"},
           {403, 270, "Small intestine"},
           {799, 419, "Hip"},
           {1000, 647, "Sympathetic"}}}},
        {"twelve points: a three-line label, lower left labels",
         {1000,
          1000,
          {{354, 755, "Surco hipotensor posterior"},
           {658, 292, "Anterior ear apex"},
           {768, 648, "Master sensorial point"},
           {283, 820, "Surco hipotensor posterior"},
           {191, 734, "Knee"},
           {559, 348, "Pancreas and gall bladder"},
           {616, 401, "Lower abdomen"},
           {680, 365, "Sympathetic"},
           {492, 707, "Punto de la ansiedad"},
           {362, 728, "Lower abdomen"},
           {603, 365, "Hip"},
           {501, 559, "Small intestine"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto m = laidOut(row.layout);
        EXPECT_EQ(faults(*m), "");
        EXPECT_FALSE(inkInTopRow(*m->myImage));
    }
}

// Over many generated layouts: keeping wrapped labels apart never takes text out of the picture or
// runs two labels together where their plain slots did not, and a label it moves runs into none.
TEST(GeneratedLayouts, KeepingWrappedLabelsApartOnlyEverHelps) {
    ASSERT_TRUE(labelFontDrawsLatin());
    bool moved = false;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto m = laidOut(generated(seed));
        ASSERT_EQ(faults(*m), "");
        const Boxes boxes = boxesOf(*m);
        for (size_t i = 0; i < boxes.drawn.size(); ++i) {
            const TextBox& a = boxes.drawn[i];
            if (a.top == boxes.slots[i].top)
                continue;
            moved = true;
            for (size_t j = 0; j < boxes.drawn.size(); ++j) {
                EXPECT_FALSE(j != i && overlap(a, boxes.drawn[j]))
                    << a.point->pointLabel << " runs into " << boxes.drawn[j].point->pointLabel;
            }
        }
    }
    EXPECT_TRUE(moved) << "no generated layout needed its labels moved apart";
}
