// The shipped content, read from the generated resources folder as the program reads it.
#include "common/TestSupport.h"
#include "ContentPicturesParts.h"
#include "content/EntryPicture.h"
#include "mainwindow/EntrySearch.h"
#include "platform/Fonts.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "pointlayout/LabelMoves.h"
#include "pointlayout/PointMapper.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::string kResources = CONCHIVA_BUNDLE_DIR "/Resources/";
constexpr uint32_t kPaper = 0xFFFFFFFF;

std::shared_ptr<SQLDatabase> open(const std::string& file) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(kResources + file);
    db->EncryptionKey = Settings::DatabaseKey();
    return db->Connect() ? db : nullptr;
}

using Row = std::map<std::string, std::string>;

std::vector<Row> rows(SQLDatabase& db, const std::string& sql, const std::vector<std::string>& columns) {
    std::vector<Row> out;
    RecordSetPtr rs = db.SQLSelect(sql);
    EXPECT_TRUE(rs) << sql << ": " << db.ErrorMessage();
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        Row row;
        for (const auto& c : columns)
            row[c] = rs->Field(c) ? rs->Field(c)->StringValue() : "<missing>";
        out.push_back(row);
    }
    return out;
}

// The other names of a point, from its comma-separated list: a code such as "CO6,10i" holds commas
// of its own, so a piece that starts with a digit stays with the one before.
std::vector<std::string> otherNames(const std::string& aka) {
    std::vector<std::string> names;
    std::istringstream pieces(aka);
    for (std::string piece; std::getline(pieces, piece, ',');) {
        piece.erase(0, piece.find_first_not_of(' '));
        if (!piece.empty() && std::isdigit(uint8_t(piece[0])) && !names.empty())
            names.back() += "," + piece;
        else
            names.push_back(piece);
    }
    return names;
}

bool looksNumeric(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(uint8_t(c)) || c == '.' || c == '-'; });
}

class Content : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The test binary is not in the bundle, so the settings are pointed at the bundle's file.
        Settings::setConfigFile(kResources + "conchiva.conf");
        for (const char* f : {"tu.dat", "tu-es.dat", "hinh.dat", "hinh-en.dat", "hinh-es.dat"})
            s_db[f] = open(f);
    }
    static void TearDownTestSuite() { s_db.clear(); }

public:
    // The open content files, by name; searches outside a test's body reach them too.
    static SQLDatabase& db(const std::string& file) { return *s_db.at(file); }
    static const std::shared_ptr<SQLDatabase>& handle(const std::string& file) { return s_db.at(file); }

protected:
    void SetUp() override {
        for (const auto& [name, handle] : s_db)
            ASSERT_TRUE(handle) << name << " does not open with the database key";
    }

    // The lookup order of pictures by id: image database first, then the localised one;
    // in each, table background before table image.
    static PicturePtr pictureWhere(const std::string& localised, const std::string& column, const std::string& value) {
        for (const std::string& file : {std::string("hinh.dat"), localised}) {
            for (const char* table : {"background", "image"}) {
                RecordSetPtr rs = db(file).SQLSelect(std::string("SELECT image FROM ") + table + " WHERE " + column +
                                                     " = '" + value + "'");
                if (rs && !rs->IsEOF())
                    return Picture::FromPNGData(rs->Field("image")->StringValue());
            }
        }
        return nullptr;
    }
    static PicturePtr pictureById(const std::string& localised, const std::string& id) {
        return pictureWhere(localised, "id", id);
    }
    static PicturePtr pictureByName(const std::string& localised, const std::string& name) {
        return pictureWhere(localised, "file_name", name);
    }
    static bool inImageTable(const std::string& file, const std::string& id) {
        RecordSetPtr rs = db(file).SQLSelect("SELECT file_name FROM image WHERE id = '" + id + "'");
        return rs && !rs->IsEOF();
    }

    static inline std::map<std::string, std::shared_ptr<SQLDatabase>> s_db;
};

const std::vector<std::pair<std::string, std::string>> kLanguages = {{"tu.dat", "hinh-en.dat"},
                                                                     {"tu-es.dat", "hinh-es.dat"}};
const std::vector<std::string> kPointColumns = {"id",         "name",     "description",  "x_coord",      "y_coord",
                                                "point_type", "image_id", "is_posterior", "background_id"};
const std::vector<std::string> kViewColumns = {"id",
                                               "name",
                                               "description",
                                               "ant_left_image_id",
                                               "ant_right_image_id",
                                               "post_left_image_id",
                                               "post_right_image_id"};

TEST_F(Content, EnoughOfEveryKindInBothLanguages) {
    for (const auto& [text, _] : kLanguages) {
        EXPECT_GE(rows(db(text), "SELECT * FROM PointInfo", kPointColumns).size(), 80u) << text;
        EXPECT_GE(rows(db(text), "SELECT * FROM ProtocolInfo", kViewColumns).size(), 20u) << text;
        EXPECT_GE(rows(db(text), "SELECT * FROM ChartInfo", kViewColumns).size(), 6u) << text;
        const auto info = rows(db(text), "SELECT text FROM imageText WHERE name = 'Disclaimer'", {"text"});
        ASSERT_EQ(info.size(), 1u) << text;
        EXPECT_NE(info[0].at("text").find("<img src=\"[PULSENDAURL]\""), std::string::npos) << text;
        for (const auto& p : rows(db(text), "SELECT * FROM PointInfo", kPointColumns))
            EXPECT_FALSE(p.at("name").empty() || p.at("description").empty()) << text << " point " << p.at("id");
        // Every chart says in its own words what it shows; without a text its page would only list
        // the descriptions of its points.
        for (const auto& c : rows(db(text), "SELECT name, description FROM ChartInfo", {"name", "description"})) {
            const std::string shown = std::regex_replace(c.at("description"), std::regex("<[^>]*>"), "");
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](char ch) { return std::isalpha(uint8_t(ch)); }))
                << text << ": chart " << c.at("name") << " has no text of its own";
        }
    }
}

TEST_F(Content, EveryLinkNamesAnExistingRow) {
    for (const auto& [text, _] : kLanguages) {
        for (const char* sql : {
                 "SELECT chart_id AS id FROM ChartToPoint WHERE chart_id NOT IN (SELECT id FROM ChartInfo)",
                 "SELECT point_id AS id FROM ChartToPoint WHERE point_id NOT IN (SELECT id FROM PointInfo)",
                 "SELECT protocol_id AS id FROM ProtocolToPoint WHERE protocol_id NOT IN (SELECT id FROM ProtocolInfo)",
                 "SELECT point_id AS id FROM ProtocolToPoint WHERE point_id NOT IN (SELECT id FROM PointInfo)",
                 "SELECT protocol_id AS id FROM ProtocolToPoint WHERE isSecondary NOT IN (0, 1)",
                 "SELECT protocol_id AS id FROM ProtocolToPoint GROUP BY protocol_id, point_id HAVING count(*) > 1",
                 "SELECT id FROM ProtocolInfo WHERE id NOT IN (SELECT protocol_id FROM ProtocolToPoint WHERE "
                 "isSecondary = 0)",
             })
            EXPECT_TRUE(rows(db(text), sql, {"id"}).empty()) << text << ": " << sql;
    }
}

TEST_F(Content, BothLanguagesHoldTheSameIdsPlacesAndLinks) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> queries = {
        {"SELECT id, x_coord, y_coord, point_type, image_id, is_posterior, background_id FROM PointInfo ORDER BY id",
         {"id", "x_coord", "y_coord", "point_type", "image_id", "is_posterior", "background_id"}},
        {"SELECT * FROM ChartInfo ORDER BY id",
         {"id", "ant_left_image_id", "ant_right_image_id", "post_left_image_id", "post_right_image_id"}},
        {"SELECT * FROM ProtocolInfo ORDER BY id",
         {"id", "ant_left_image_id", "ant_right_image_id", "post_left_image_id", "post_right_image_id"}},
        {"SELECT * FROM ChartToPoint ORDER BY chart_id, point_id", {"chart_id", "point_id"}},
        {"SELECT * FROM ProtocolToPoint ORDER BY protocol_id, point_id", {"protocol_id", "point_id", "isSecondary"}},
    };
    for (const auto& [sql, columns] : queries)
        EXPECT_EQ(rows(db("tu.dat"), sql, columns), rows(db("tu-es.dat"), sql, columns)) << sql;
}

TEST_F(Content, NamedPicturesExistAndNoPictureNameLooksLikeANumber) {
    for (const auto& [_, localised] : kLanguages) {
        for (const char* name : {"Ant", "Post", "Frequency Zones", "Legend", "ElectricalFrequencyLegend",
                                 "ChromaticFrequencyLegend", "LaserFrequencyLegend"})
            EXPECT_TRUE(pictureByName(localised, name)) << localised << ": " << name;
    }
    for (const char* file : {"hinh.dat", "hinh-en.dat", "hinh-es.dat"}) {
        for (const char* table : {"background", "image"}) {
            for (const auto& r :
                 rows(db(file), std::string("SELECT id, file_name FROM ") + table, {"id", "file_name"})) {
                EXPECT_FALSE(looksNumeric(r.at("file_name"))) << file << " " << r.at("file_name");
                EXPECT_EQ(r.at("file_name").find('\''), std::string::npos) << file << " " << r.at("file_name");
            }
        }
    }
    // The overlay registers with the anterior ear and lets it show through outside the zones.
    const PicturePtr ant = pictureByName("hinh-en.dat", "Ant");
    const PicturePtr zones = pictureByName("hinh-en.dat", "Frequency Zones");
    ASSERT_TRUE(ant && zones);
    EXPECT_EQ(zones->Width(), ant->Width());
    EXPECT_EQ(zones->Height(), ant->Height());
    EXPECT_EQ(zones->pixel(0, 0) >> 24, 0u);
}

// Views of ordinary entries must not name rows of table image: such a row marks a chart that is
// drawn from its own pictures instead of its points.
TEST_F(Content, EveryViewIdNamesAPictureAndOnlyOwnPictureChartsNameImageRows) {
    for (const auto& [text, localised] : kLanguages) {
        for (const char* table : {"ChartInfo", "ProtocolInfo"}) {
            for (const auto& r : rows(db(text), std::string("SELECT * FROM ") + table, kViewColumns)) {
                int points = int(
                    rows(db(text),
                         std::string(table[0] == 'C' ? "SELECT point_id FROM ChartToPoint WHERE chart_id = "
                                                     : "SELECT point_id FROM ProtocolToPoint WHERE protocol_id = ") +
                             r.at("id"),
                         {"point_id"})
                        .size());
                const bool ownPicture = inImageTable(localised, r.at("ant_left_image_id")) ||
                                        inImageTable("hinh.dat", r.at("ant_left_image_id")) ||
                                        inImageTable(localised, r.at("ant_right_image_id")) ||
                                        inImageTable("hinh.dat", r.at("ant_right_image_id"));
                EXPECT_TRUE(ownPicture || points > 0) << table << " " << r.at("name") << " shows nothing";
                EXPECT_FALSE(table[0] == 'P' && ownPicture) << r.at("name");
                for (const char* view :
                     {"ant_left_image_id", "ant_right_image_id", "post_left_image_id", "post_right_image_id"}) {
                    if (r.at(view) != "0") {
                        EXPECT_TRUE(pictureById(localised, r.at(view)))
                            << text << " " << table << " " << r.at("name") << " " << view;
                    }
                }
            }
        }
        for (const auto& p : rows(db(text), "SELECT * FROM PointInfo", kPointColumns)) {
            ASSERT_NE(p.at("image_id"), "0") << p.at("name") << " would have no view";
            EXPECT_TRUE(pictureById(localised, p.at("image_id"))) << p.at("name");
            // A point drawn by its own picture needs a row of table image that covers the ear.
            if (p.at("point_type") == "4") {
                const bool ok = inImageTable("hinh.dat", p.at("image_id")) || inImageTable(localised, p.at("image_id"));
                EXPECT_TRUE(ok) << p.at("name");
                EXPECT_EQ(pictureById(localised, p.at("image_id"))->Width(), pictureByName(localised, "Ant")->Width());
            } else {
                EXPECT_TRUE(p.at("point_type") == "1" || p.at("point_type") == "2" || p.at("point_type") == "3")
                    << p.at("name");
            }
        }
    }
}

TEST_F(Content, SidesAreConsistent) {
    for (const auto& [text, _] : kLanguages) {
        std::map<std::string, bool> posterior;
        for (const auto& p : rows(db(text), "SELECT * FROM PointInfo", kPointColumns)) {
            const bool back = p.at("is_posterior") == "1";
            posterior[p.at("id")] = back;
            EXPECT_EQ(p.at("background_id"), back ? "2" : "1") << p.at("name");
            EXPECT_TRUE(p.at("is_posterior") == "0" || back) << p.at("name");
            if (text == "tu.dat") {
                EXPECT_EQ(p.at("name").find("(Posterior)") != std::string::npos, back) << p.at("name");
            }
        }
        // A chart draws all its points in every view: one side per chart, views of that side only.
        for (const auto& c : rows(db(text), "SELECT * FROM ChartInfo", kViewColumns)) {
            std::set<bool> sides;
            for (const auto& l :
                 rows(db(text), "SELECT point_id FROM ChartToPoint WHERE chart_id = " + c.at("id"), {"point_id"}))
                sides.insert(posterior.at(l.at("point_id")));
            EXPECT_LE(sides.size(), 1u) << c.at("name");
            const bool hasAnt = c.at("ant_left_image_id") != "0" && c.at("ant_right_image_id") != "0";
            const bool hasPost = c.at("post_left_image_id") != "0" && c.at("post_right_image_id") != "0";
            EXPECT_NE(hasAnt, hasPost) << c.at("name");
            if (!sides.empty()) {
                EXPECT_EQ(hasPost, *sides.begin()) << c.at("name");
            }
        }
        // A protocol shows the views of the sides on which it has points, and no empty view.
        for (const auto& r : rows(db(text), "SELECT * FROM ProtocolInfo", kViewColumns)) {
            std::set<bool> sides;
            for (const auto& l :
                 rows(db(text), "SELECT point_id FROM ProtocolToPoint WHERE protocol_id = " + r.at("id"), {"point_id"}))
                sides.insert(posterior.at(l.at("point_id")));
            EXPECT_EQ(r.at("ant_left_image_id") != "0", sides.count(false) == 1) << r.at("name");
            EXPECT_EQ(r.at("ant_right_image_id") != "0", sides.count(false) == 1) << r.at("name");
            EXPECT_EQ(r.at("post_left_image_id") != "0", sides.count(true) == 1) << r.at("name");
            EXPECT_EQ(r.at("post_right_image_id") != "0", sides.count(true) == 1) << r.at("name");
        }
    }
}

// The label layout moves some points by id in every picture, and more for some chart and protocol
// ids; the content keeps clear of all of them.
TEST_F(Content, IdsStayClearOfTheFixedLabelMoves) {
    std::set<std::string> movedPoints, layoutIds;
    for (const auto& step : LabelMoves::steps()) {
        for (const auto& move : step.moves)
            movedPoints.insert(std::to_string(move.pointID));
        for (int32_t id : step.ids)
            layoutIds.insert(std::to_string(id));
    }
    ASSERT_FALSE(movedPoints.empty() || layoutIds.empty());
    for (const auto& [text, _] : kLanguages) {
        for (const auto& p : rows(db(text), "SELECT id FROM PointInfo", {"id"}))
            EXPECT_EQ(movedPoints.count(p.at("id")), 0u) << p.at("id");
        for (const char* table : {"ChartInfo", "ProtocolInfo"})
            for (const auto& r : rows(db(text), std::string("SELECT id FROM ") + table, {"id"})) {
                EXPECT_EQ(layoutIds.count(r.at("id")), 0u) << table << " " << r.at("id");
            }
    }
}

// Each point stands on the ear of its side with room for its marker, and the points plotted over
// the ears are written out for a look at their anatomy.
TEST_F(Content, EveryPointLiesOnItsEar) {
    const PicturePtr ant = pictureByName("hinh-en.dat", "Ant");
    const PicturePtr post = pictureByName("hinh-en.dat", "Post");
    ASSERT_TRUE(ant && post);
    EXPECT_GE(ant->Height(), 900);
    EXPECT_EQ(ant->pixel(0, 0), kPaper);
    EXPECT_EQ(post->pixel(0, 0), kPaper);

    const PicturePtr plotted[2] = {Picture::New(ant->Width(), ant->Height()),
                                   Picture::New(post->Width(), post->Height())};
    plotted[0]->graphics().DrawPicture(*ant, 0, 0);
    plotted[1]->graphics().DrawPicture(*post, 0, 0);
    for (const auto& p : rows(db("tu.dat"), "SELECT * FROM PointInfo", kPointColumns)) {
        const bool back = p.at("background_id") == "2";
        const Picture& ear = back ? *post : *ant;
        const int x = std::stoi(p.at("x_coord")), y = std::stoi(p.at("y_coord"));
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {-10, 0}, {10, 0}, {0, -10}, {0, 10}}) {
            const int px = x + dx, py = y + dy;
            ASSERT_TRUE(px >= 0 && py >= 0 && px < ear.Width() && py < ear.Height()) << p.at("name");
            EXPECT_NE(ear.pixel(px, py), kPaper) << p.at("name") << " leaves the ear at " << px << "," << py;
        }
        Graphics& g = plotted[back ? 1 : 0]->graphics();
        g.ForeColor = Color(0, 0, 255);
        g.FillOval(x - 6, y - 6, 12, 12);
        g.ForeColor = Color(0, 0, 120);
        g.TextFont = "Liberation Sans";
        g.TextSize = 9;
        g.DrawString(p.at("name"), x + 8, y + 4);
    }
    const std::string out = CONCHIVA_BUILD_DIR "/refcontent-preview";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(plotted[0]->SaveAsPNG(FolderItem(out + "/anterior-points.png")));
    EXPECT_TRUE(plotted[1]->SaveAsPNG(FolderItem(out + "/posterior-points.png")));
}

// How close a leader line may come to another point's marker, outside its drawn shape.
constexpr double kMarkerAir = 2;

// Whether (px, py) lies on the marker drawn for a point of this type at (x, y), grown by the air: a
// circle of radius 10, a square of half side 10, a triangle of half width 13 pointing up.
bool onMarker(int type, double x, double y, double px, double py) {
    const double dx = px - x, dy = py - y;
    switch (type) {
    case 1:
        return std::hypot(dx, dy) < 10 + kMarkerAir;
    case 3:
        return std::max(std::abs(dx), std::abs(dy)) < 10 + kMarkerAir;
    case 2: {
        const double t = 13;
        // Inside each edge's half plane, pushed out by the air: the base, then the two sloping sides.
        const double side = std::hypot(t, 2 * t);
        return dy < t + kMarkerAir && (2 * t * dx + t * dy + t * t) / side > -kMarkerAir &&
               (-2 * t * dx + t * dy + t * t) / side > -kMarkerAir;
    }
    default:
        return false;
    }
}

// Whether the segment from a to b passes over that marker, looked at every half pixel.
bool crossesMarker(int type, double x, double y, double ax, double ay, double bx, double by) {
    const int steps = std::max(1, int(std::hypot(bx - ax, by - ay) * 2));
    for (int i = 0; i <= steps; ++i) {
        const double f = double(i) / steps;
        if (onMarker(type, x, y, ax + f * (bx - ax), ay + f * (by - ay)))
            return true;
    }
    return false;
}

// Labels of a chart or protocol sit in two columns of evenly spaced slots per quadrant. A label needs
// the height of its wrapped text before the next slot, must stay inside the picture and clear of its
// left and right edges, and no word may be wider than its column (a word is never broken, so it would
// run off the picture's edge).
TEST_F(Content, EveryLabelHasRoomInItsColumn) {
    const std::string font = "Helvetica";
    ASSERT_TRUE(Fonts::hasGlyphs(font, "AZaz áéíóúñ")) << Fonts::resolvedFamily(font);
    const PicturePtr ant = pictureByName("hinh-en.dat", "Ant");
    ASSERT_TRUE(ant);
    const int32_t width = EntryPicture::canvasWidth(ant->Width()), height = ant->Height();
    const int32_t xOff = EntryPicture::xOffset(width, ant->Width());
    // A left label runs from the margin to 5 px short of its leader line; a right label from its
    // leader line to the margin.
    const int32_t margin = PointMapper::kLabelEdgeMargin;
    const int32_t boxX = int32_t(width / 4.0);
    const double leftColumn = boxX - 5 - margin, rightColumn = width - (width - boxX) - margin;

    std::ostringstream faults;
    for (const auto& [text, localised] : kLanguages) {
        std::map<std::string, Row> points;
        for (const auto& p : rows(db(text), "SELECT * FROM PointInfo", kPointColumns))
            points[p.at("id")] = p;
        for (const char* table : {"ChartInfo", "ProtocolInfo"}) {
            const bool protocol = table[0] == 'P';
            for (const auto& entry : rows(db(text), std::string("SELECT * FROM ") + table, kViewColumns)) {
                if (inImageTable(localised, entry.at("ant_left_image_id")) ||
                    inImageTable("hinh.dat", entry.at("ant_left_image_id")))
                    continue; // drawn from its own pictures
                const auto links = rows(
                    db(text),
                    protocol ? "SELECT point_id, isSecondary FROM ProtocolToPoint WHERE protocol_id = " + entry.at("id")
                             : "SELECT point_id, 0 AS isSecondary FROM ChartToPoint WHERE chart_id = " + entry.at("id"),
                    {"point_id", "isSecondary"});
                const char* views[] = {"ant_left_image_id", "ant_right_image_id", "post_left_image_id",
                                       "post_right_image_id"};
                for (int32_t view = 0; view < 4; ++view) {
                    if (entry.at(views[view]) == "0")
                        continue;
                    PointMapper mapper([font] { return font; });
                    mapper.setImage(Picture::New(width, height));
                    mapper.protocolID = std::stoi(entry.at("id"));
                    mapper.setFontSize(EntryPicture::kLabelTextSize);
                    for (const auto& l : links) {
                        const Row& p = points.at(l.at("point_id"));
                        if (protocol && (p.at("is_posterior") == "1") != EntryPicture::isPosterior(view))
                            continue;
                        mapper.addPointInfo(std::make_shared<PointInfo>(
                            std::stoi(p.at("x_coord")) + xOff, std::stoi(p.at("y_coord")),
                            EntryPicture::labelOf(p.at("name")), std::stoi(l.at("isSecondary")),
                            std::stoi(p.at("point_type")), std::stoi(p.at("id"))));
                    }
                    if (EntryPicture::isMirrored(view))
                        mapper.flipXCoords();
                    mapper.mapPoints(2, false);

                    Graphics& g = mapper.myImage->graphics();
                    const double line = g.StringHeight("A", leftColumn);
                    const std::string where = text + " " + table + " " + entry.at("id") + " " + entry.at("name") +
                                              " view " + std::to_string(view) + ": ";
                    std::map<bool, std::vector<PointInfoPtr>> columns;
                    for (const PointInfoPtr& p : mapper.points) {
                        const bool right = p->labelX > width / 2;
                        columns[right].push_back(p);
                        std::istringstream words(p->pointLabel);
                        for (std::string word; words >> word;) {
                            if (g.StringWidth(word) > (right ? rightColumn : leftColumn))
                                faults << where << "\"" << word << "\" is wider than its column\n";
                        }
                    }
                    // Only labels draw near the edges: markers and leader lines stay on the ear.
                    for (int32_t x = 0; x < width; x = (x == margin - 1) ? width - margin : x + 1) {
                        int32_t y = 0;
                        while (y < height && mapper.myImage->pixel(x, y) >> 24 == 0)
                            ++y;
                        if (y < height) {
                            faults << where << "a label comes closer than " << margin << " px to the picture's "
                                   << (x < width / 2 ? "left" : "right") << " edge (x " << x << ", y " << y << ")\n";
                            break;
                        }
                    }
                    // A leader line that crosses another point's marker seems to name that point.
                    for (const PointInfoPtr& p : mapper.points) {
                        for (const PointInfoPtr& q : mapper.points) {
                            if (p != q && crossesMarker(q->pointType, q->x_coord, q->y_coord, p->x_coord, p->y_coord,
                                                        p->labelX, p->labelY))
                                faults << where << "the line of \"" << p->pointLabel << "\" crosses the marker of \""
                                       << q->pointLabel << "\"\n";
                        }
                    }
                    for (auto& [right, list] : columns) {
                        std::sort(list.begin(), list.end(),
                                  [](const PointInfoPtr& a, const PointInfoPtr& b) { return a->labelY < b->labelY; });
                        // A label's text runs from about half a line above its anchor down for its wrapped height.
                        // In a column where a label wraps, two labels stand at least half a line apart, more
                        // than the lines of one label, so that a wrapped name never reads on into the next.
                        const double column = right ? rightColumn : leftColumn;
                        const bool wraps = std::any_of(list.begin(), list.end(), [&](const PointInfoPtr& p) {
                            return g.StringHeight(p->pointLabel, column) > line * 1.5;
                        });
                        const double gap = wraps ? line / 2 : 0;
                        for (size_t i = 0; i < list.size(); ++i) {
                            const double top = list[i]->labelY - line / 2;
                            const double bottom =
                                top + g.StringHeight(list[i]->pointLabel, right ? rightColumn : leftColumn);
                            if (top < 0 || bottom > height)
                                faults << where << "\"" << list[i]->pointLabel << "\" leaves the picture\n";
                            // A long name may take a third line where it has room; four read as a paragraph
                            // beside the ear.
                            if (bottom - top > line * 3.5)
                                faults << where << "\"" << list[i]->pointLabel << "\" wraps to more than three lines\n";
                            if (i + 1 < list.size() && list[i + 1]->labelY - line / 2 < bottom + gap)
                                faults << where << "\"" << list[i]->pointLabel << "\" runs into \""
                                       << list[i + 1]->pointLabel << "\" (" << (right ? "right" : "left") << ", "
                                       << int(list[i + 1]->labelY - list[i]->labelY) << " px apart, "
                                       << int(bottom - top + gap) << " needed)\n";
                        }
                    }
                }
            }
        }
    }
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

// A pasted paragraph reads as advice for the wrong condition.
TEST_F(Content, EveryProtocolHasItsOwnTreatmentText) {
    for (const auto& [text, _] : kLanguages) {
        std::map<std::string, std::string> seen;
        for (const auto& r : rows(db(text), "SELECT id, treatment FROM ProtocolInfo", {"id", "treatment"})) {
            EXPECT_FALSE(r.at("treatment").empty()) << text << " " << r.at("id");
            std::string paragraph;
            std::istringstream in(r.at("treatment"));
            for (std::string part; std::getline(in, part, '<');) {
                if (part.rfind("p>", 0) != 0 || part.size() < 40)
                    continue;
                const auto [at, fresh] = seen.emplace(part, r.at("id"));
                EXPECT_TRUE(fresh) << text << ": protocols " << at->second << " and " << r.at("id") << " share \""
                                   << part.substr(2, 60) << "\"";
            }
        }
    }
}

// Practitioners look the detox protocol up by the names it is known by.
TEST_F(Content, TheFivePointProtocolIsFoundByItsCommonNames) {
    for (const auto& [text, _] : kLanguages) {
        for (const char* name : {"NADA", "acudetox"}) {
            const auto found = rows(db(text),
                                    std::string("SELECT id FROM ProtocolInfo WHERE description LIKE '%") + name +
                                        "%' OR treatment LIKE '%" + name + "%'",
                                    {"id"});
            // "nada" is also a Spanish word, so other protocols may match too.
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Row& r) { return r.at("id") == "221"; }))
                << text << " " << name;
        }
    }
}

// The entries that the list shows for a search text at a breadth in the content of `file`, found by
// the program's own statements and its cache of the protocol links: "Charts 201", "Points 458", ...
std::set<std::string> searchHits(const std::string& file, const std::string& text, int breadth) {
    SQLDatabase& db = Content::db(file);
    const std::string t = EntrySearch::normalise(text);
    std::vector<std::pair<std::string, EntrySearch::Query>> queries = {
        {"Charts", EntrySearch::charts(t, breadth)},
        {"Protocols", EntrySearch::protocols(t, breadth)},
        {"Points", EntrySearch::points(t, breadth)}};
    std::set<std::string> hits;
    std::vector<int64_t> linking;
    for (size_t k = 0; k < queries.size(); ++k) {
        const auto [type, query] = queries[k];
        RecordSetPtr rs = db.Select(query.sql, query.params);
        EXPECT_TRUE(rs) << query.sql << ": " << db.ErrorMessage();
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            hits.insert(type + " " + rs->Field("id")->StringValue());
            if (auto link = rs->Field("linking"); link && link->IntegerValue() != 0)
                linking.push_back(rs->Field("id")->IntegerValue());
        }
    }
    // The links of a file do not change: they are checked once and then read from the cache, as
    // the program's searches read them.
    static std::set<std::string> linksChecked;
    if (linksChecked.insert(file).second) {
        EXPECT_TRUE(EntrySearch::readProtocolLinks(db)) << db.ErrorMessage();
    }
    static EntrySearch::SearchCache cache;
    for (int64_t protocol : cache.protocolsOf(Content::handle(file), linking))
        hits.insert("Protocols " + std::to_string(protocol));
    return hits;
}

// The content shows British spelling, but practitioners type the US one as often: at every breadth a
// US form finds all that the British form finds, and the entries named by it.
TEST_F(Content, UsSpellingsFindWhatTheBritishOnesFind) {
    struct Case {
        const char* us;
        const char* british;
        std::set<std::string> named; // found at every breadth
    };
    const std::vector<Case> cases = {{"tranquilizer", "tranquilliser", {"Points 458"}},
                                     {"tranquilizer point", "", {"Points 458"}},
                                     {"triple energizer", "triple burner", {"Points 479"}},
                                     {"hemorrhoid", "haemorrhoid", {"Points 405"}},
                                     {"diarrhea", "diarrhoea", {}},
                                     {"anemia", "anaemia", {}},
                                     {"center", "centre", {"Points 401", "Points 605"}},
                                     {"esophagus", "oesophagus", {"Points 471"}},
                                     {"edema", "oedema", {}},
                                     {"gynecological", "gynaecological", {}},
                                     {"dysmenorrhea", "dysmenorrhoea", {}},
                                     {"apnea", "apnoea", {}},
                                     {"anesthesia", "anaesthesia", {}},
                                     {"fetus", "foetus", {}}};
    for (const Case& c : cases) {
        for (int breadth = 0; breadth <= 3; ++breadth) {
            const std::set<std::string> us = searchHits("tu.dat", c.us, breadth);
            std::set<std::string> wanted = c.named;
            if (*c.british)
                for (const std::string& hit : searchHits("tu.dat", c.british, breadth))
                    wanted.insert(hit);
            for (const std::string& entry : wanted)
                EXPECT_TRUE(us.count(entry)) << "\"" << c.us << "\" at breadth " << breadth << " misses " << entry;
            if (breadth == 3) {
                EXPECT_FALSE(us.empty()) << c.us;
            }
        }
    }
}

// The slider's value when the main window opens.
constexpr int kStartingBreadth = 1;

// Names that practitioners type, everyday and standard ones, find their entry as the list first
// searches: a protocol by its name, a point by any of its texts. Spanish words keep their accents.
TEST_F(Content, NamesPractitionersTypeAreFoundAtTheStartingBreadth) {
    struct Case {
        const char* text;
        const char* word;
        const char* entry;
    };
    const std::vector<Case> cases = {{"tu.dat", "hypertension", "Protocols 235"},
                                     {"tu.dat", "Shenmen", "Points 429"},
                                     {"tu.dat", "Sanjiao", "Points 479"},
                                     {"tu.dat", "stop smoking", "Protocols 222"},
                                     {"tu.dat", "quit smoking", "Protocols 222"},
                                     {"tu.dat", "tennis elbow", "Points 418"},
                                     {"tu.dat", "stuttering", "Points 456"},
                                     {"tu.dat", "gray matter", "Points 446"},
                                     {"tu.dat", "TG21i", "Points 449"},
                                     {"tu.dat", "AT11i", "Points 450"},
                                     {"tu.dat", "NADA", "Protocols 221"},
                                     {"tu-es.dat", "hipertensión", "Protocols 235"},
                                     {"tu-es.dat", "Shenmen", "Points 429"},
                                     {"tu-es.dat", "Sanjiao", "Points 479"},
                                     {"tu-es.dat", "dejar de fumar", "Protocols 222"},
                                     {"tu-es.dat", "codo de tenista", "Points 418"},
                                     {"tu-es.dat", "tartamudez", "Points 456"},
                                     {"tu-es.dat", "materia gris", "Points 446"},
                                     {"tu-es.dat", "TG21i", "Points 449"},
                                     {"tu-es.dat", "AT11i", "Points 450"},
                                     {"tu-es.dat", "NADA", "Protocols 221"}};
    for (const Case& c : cases) {
        const std::set<std::string> hits = searchHits(c.text, c.word, kStartingBreadth);
        EXPECT_TRUE(hits.count(c.entry)) << c.text << ": \"" << c.word << "\" misses " << c.entry;
    }
}

// The columns of each table that hold the content's texts.
const std::vector<std::pair<std::string, std::vector<std::string>>> kTextColumns = {
    {"PointInfo", {"description", "tcm", "emotions"}},
    {"ChartInfo", {"description"}},
    {"ProtocolInfo", {"description", "causes", "treatment", "complications"}}};

// Bloodletting is dangerous for a patient on blood thinners or with a bleeding disorder, in pregnancy and
// for an anaemic or exhausted patient, and needs a sterile lancet and gloves: wherever a text advises
// it, the same text says all of that.
TEST_F(Content, EveryBloodlettingCarriesItsCaution) {
    const auto icase = std::regex::ECMAScript | std::regex::icase;
    const std::vector<std::tuple<std::string, std::regex, std::vector<std::string>>> languages = {
        {"tu.dat",
         std::regex("\\b(bleed|bled)\\b(?! easily)|bleeding a few|drops of blood", icase),
         {"anticoagulant", "pregnan", "anaemic", "exhausted", "sterile", "gloves"}},
        {"tu-es.dat",
         std::regex("\\bse sangra\\b|\\bsangre el\\b|\\bsangrados\\b|gotas de sangre", icase),
         {"anticoagulantes", "embaraz", "anemia", "agotado", "estéril", "guantes"}}};
    for (const auto& [text, bloodletting, cautions] : languages) {
        int advised = 0;
        for (const auto& [table, columns] : kTextColumns) {
            std::vector<std::string> all = columns;
            all.push_back("name");
            for (const auto& r : rows(db(text), "SELECT * FROM " + table, all)) {
                for (const auto& c : columns) {
                    if (!std::regex_search(r.at(c), bloodletting))
                        continue;
                    ++advised;
                    std::string missing;
                    for (const std::string& caution : cautions)
                        if (r.at(c).find(caution) == std::string::npos)
                            missing += " \"" + caution + "\"";
                    EXPECT_TRUE(missing.empty())
                        << text << " " << table << " " << r.at("name") << " " << c << " lacks" << missing;
                }
            }
        }
        // Apex of ear and the ear apex before and behind it, Apex of tragus, the six Helix points, the
        // groove, chart 207 and three protocols.
        EXPECT_GE(advised, 15) << text;
    }
}

// The paragraphs of a stored text: the runs that its block tags (p, li, br) separate.
std::vector<std::string> paragraphsOf(const std::string& html) {
    static const std::regex block("</?(p|li|ul|ol|br)\\b[^>]*>", std::regex::ECMAScript | std::regex::icase);
    std::vector<std::string> out;
    for (std::sregex_token_iterator it(html.begin(), html.end(), block, -1), end; it != end; ++it)
        if (it->length() > 0)
            out.push_back(*it);
    return out;
}

// A symptom that can be an emergency is named only with the hedge that sends the patient to medical
// care: a page whose own texts name it says when. A protocol says it with its other warnings, in its
// Complications (also when the symptom is the protocol's subject); a point or a chart in its own text,
// which a point keeps on every protocol page that lists it. A step that needs a check first, such as
// adding the Thyroid point, says so in the paragraph that gives the step.
TEST_F(Content, SymptomsThatCanBeAnEmergencyCarryTheirHedge) {
    struct Case {
        const char* text;
        bool byName; // the symptom is the protocol's subject
        const char* symptom;
        const char* hedge;
        bool step = false; // a point's name, as spelt, in a protocol's step rather than a word in prose
    };
    const std::vector<Case> cases = {
        {"tu.dat", false, "chest pain|oppression in the chest",
         "heart.{0,80}(excluded|ruled out)|emergency|\\bat once\\b"},
        {"tu.dat", false, "urinary retention|retention of urine", "retention.{0,60}(medical care|emergency)"},
        {"tu.dat", false, "biliary colic", "medical"},
        {"tu.dat", false, "ulcer pain", "medical|doctor"},
        {"tu.dat", false, "red,? painful eyes?|inflammation of the (head and )?eyes?|eye inflammation|inflamed eyes?",
         "red, painful eye with blurred sight needs an eye doctor the same day"},
        {"tu.dat", false, "nosebleed|nose ?bleeding|bleeding from the nose|epistaxis",
         "nosebleed that.{0,120}\\bat once\\b"},
        {"tu.dat", false, "palpitation",
         "palpitations with chest pain, fainting or breathlessness need.{0,30}\\bat once\\b"},
        {"tu.dat", false, "facial (paralysis|palsy|weakness)|Bell's palsy",
         "once a stroke has been excluded.{0,20}sudden weakness of the face is an emergency"},
        {"tu.dat", false, "vomit\\w* blood|black stools", "\\bat once\\b"},
        {"tu.dat", false, "Thyroid", "once the thyroid has been checked", true},
        {"tu.dat", true, "blood pressure|hypertension", "\\bat once\\b|emergency"},
        {"tu.dat", false, "vertigo", "sudden vertigo.{0,80}emergency"},
        {"tu-es.dat", false, "dolor torácico|opresión en el pecho",
         "descart.{0,80}card[ií]ac|card[ií]ac.{0,80}descart|urgencia|de inmediato"},
        {"tu-es.dat", false, "retención de orina|retención urinaria", "retención.{0,60}(atención médica|urgencia)"},
        {"tu-es.dat", false, "cólico biliar", "médic"},
        {"tu-es.dat", false, "úlcera duodenal", "médic"},
        {"tu-es.dat", false, "ojos? rojos?|inflamación ocular|inflamación de (la cabeza y )?los ojos|ojos? inflamados?",
         "ojo rojo y doloroso con visión borrosa debe verlo el oftalmólogo en el día"},
        {"tu-es.dat", false, "hemorragias? nasal(es)?|sangrados? nasal(es)?|sangrado de nariz|epistaxis",
         "hemorragia nasal que.{0,140}de inmediato"},
        {"tu-es.dat", false, "palpitaciones",
         "palpitaciones con dolor torácico, desmayo o falta de aire requieren.{0,30}de inmediato"},
        {"tu-es.dat", false, "parálisis facial|debilidad facial|parálisis de Bell",
         "una vez descartado un ictus.{0,20}debilidad repentina de la cara es una urgencia"},
        {"tu-es.dat", false, "vómitos? (con|de) sangre|heces negras", "de inmediato"},
        {"tu-es.dat", false, "Tiroides", "una vez comprobada la función tiroidea", true},
        {"tu-es.dat", true, "hipertensión|tensión arterial", "de inmediato|urgencia"},
        {"tu-es.dat", false, "vértigo", "vértigo brusco.{0,80}(urgente|urgencia)"}};
    for (const Case& c : cases) {
        const auto flags = c.step ? std::regex::ECMAScript : std::regex::ECMAScript | std::regex::icase;
        const std::regex symptom(c.symptom, flags), hedge(c.hedge, std::regex::ECMAScript | std::regex::icase);
        int named = 0;
        for (const auto& [table, columns] : kTextColumns) {
            const bool protocol = table == "ProtocolInfo";
            if ((c.byName || c.step) && !protocol)
                continue;
            std::vector<std::string> all = columns;
            all.push_back("name");
            for (const auto& r : rows(db(c.text), "SELECT * FROM " + table, all)) {
                const std::string where = std::string(c.text) + " " + table + " " + r.at("name");
                if (c.step) {
                    for (const auto& column : columns) {
                        for (const std::string& paragraph : paragraphsOf(r.at(column))) {
                            if (!std::regex_search(paragraph, symptom))
                                continue;
                            ++named;
                            EXPECT_TRUE(std::regex_search(paragraph, hedge))
                                << where << " " << column << " names \"" << c.symptom << "\" without \"" << c.hedge
                                << "\" in \"" << paragraph << "\"";
                        }
                    }
                    continue;
                }
                std::string own;
                for (const auto& column : columns)
                    own += r.at(column) + "\n";
                if (!std::regex_search(c.byName ? r.at("name") : own, symptom))
                    continue;
                ++named;
                const std::string& warnings = protocol ? r.at("complications") : own;
                EXPECT_TRUE(std::regex_search(warnings, hedge))
                    << where << (c.byName ? " is about \"" : " names \"") << c.symptom << "\" without \"" << c.hedge
                    << (protocol ? "\" in its complications" : "\"");
            }
        }
        EXPECT_GT(named, 0) << c.text << " " << c.symptom;
    }
}

// The sentences of a paragraph, split at full stops.
std::vector<std::string> sentencesOf(const std::string& paragraph) {
    static const std::regex stop("\\.(\\s+|$)");
    std::vector<std::string> out;
    for (std::sregex_token_iterator it(paragraph.begin(), paragraph.end(), stop, -1), end; it != end; ++it)
        if (it->length() > 0)
            out.push_back(*it);
    return out;
}

// A warning met twice on one page reads as padding, and the reader learns to skip it: a protocol's own
// texts, which its page shows one under the other, say each sentence once, a caution with the other
// warnings in its Complications. The points listed under them keep their own cautions.
TEST_F(Content, AProtocolsOwnTextsSayEachSentenceOnce) {
    static const std::regex markup("<!--.*?-->|<[^>]*>");
    for (const auto& [text, _] : kLanguages) {
        for (const auto& r : rows(db(text), "SELECT * FROM ProtocolInfo",
                                  {"name", "description", "causes", "treatment", "complications"})) {
            std::map<std::string, std::vector<std::string>> saidIn;
            for (const char* column : {"description", "causes", "treatment", "complications"})
                for (const std::string& paragraph : paragraphsOf(r.at(column)))
                    for (std::string sentence : sentencesOf(std::regex_replace(paragraph, markup, " "))) {
                        sentence.erase(0, sentence.find_first_not_of(' '));
                        sentence.erase(sentence.find_last_not_of(' ') + 1);
                        if (!sentence.empty())
                            saidIn[sentence].push_back(column);
                    }
            for (const auto& [sentence, columns] : saidIn) {
                std::string where;
                for (const std::string& column : columns)
                    where += " " + column;
                EXPECT_EQ(columns.size(), 1u)
                    << text << " " << r.at("name") << " says \"" << sentence << "\" in" << where;
            }
        }
    }
}

// The ids of the points whose names stand in a text as whole words, exactly as spelt; a longer name
// wins over one it contains ("Heart (Posterior)" over "Heart").
std::set<std::string> pointsNamedIn(std::string text, const std::map<std::string, std::string>& names) {
    std::vector<std::pair<std::string, std::string>> longestFirst(names.begin(), names.end());
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    // Any byte of a non-ASCII letter counts as a letter, so "Útero" is not found inside a longer word.
    const auto letter = [](char ch) { return std::isalnum(uint8_t(ch)) || uint8_t(ch) >= 0x80; };
    std::set<std::string> found;
    for (const auto& [id, name] : longestFirst) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at > 0 && letter(text[at - 1])) || (end < text.size() && letter(text[end])))
                continue;
            found.insert(id);
            text.replace(at, name.size(), std::string(name.size(), ' '));
        }
    }
    return found;
}

// The information page tells to avoid the points of the uterus, the ovaries, the endocrine system and
// the lower abdomen in pregnancy. Each of those points says so itself, and a protocol that uses one of
// them says which of them it uses, in a sentence that names exactly those and no point it does not use.
TEST_F(Content, PointsAvoidedInPregnancyAreNamedWhereverTheyAreUsed) {
    struct Language {
        std::string text;
        std::string pregnancy; // the word's stem
        std::regex avoiding;   // a sentence that leaves points out
        std::string pointSays; // the point's own sentence
        std::vector<std::pair<std::string, std::set<std::string>>> onInformationPage; // its words -> point ids
    };
    const auto icase = std::regex::ECMAScript | std::regex::icase;
    const std::vector<Language> languages = {
        {"tu.dat",
         "pregnan",
         std::regex("\\bnot use\\b|\\bleave out\\b", icase),
         "Not used in pregnancy.",
         {{"uterus", {"431"}}, {"ovaries", {"451"}}, {"endocrine system", {"448"}}, {"lower abdomen", {"430", "435"}}}},
        {"tu-es.dat",
         "embaraz",
         std::regex("\\bno use\\b|\\bprescinda\\b", icase),
         "No se usa en el embarazo.",
         {{"útero", {"431"}}, {"ovarios", {"451"}}, {"sistema endocrino", {"448"}}, {"bajo vientre", {"430", "435"}}}}};
    for (const Language& l : languages) {
        const auto info = rows(db(l.text), "SELECT text FROM imageText WHERE name = 'Disclaimer'", {"text"});
        ASSERT_EQ(info.size(), 1u) << l.text;
        std::string advice;
        for (const std::string& paragraph : paragraphsOf(info[0].at("text")))
            if (std::regex_search(paragraph, std::regex(l.pregnancy, icase)))
                advice += paragraph;
        std::set<std::string> avoided;
        for (const auto& [words, ids] : l.onInformationPage) {
            EXPECT_NE(advice.find(words), std::string::npos)
                << l.text << ": the information page's advice lacks " << words;
            avoided.insert(ids.begin(), ids.end());
        }
        // A point that says it is avoided is avoided wherever a protocol uses it, named on the page or not.
        std::map<std::string, std::string> names, descriptions;
        for (const auto& p :
             rows(db(l.text), "SELECT id, name, description FROM PointInfo", {"id", "name", "description"})) {
            names[p.at("id")] = p.at("name");
            descriptions[p.at("id")] = p.at("description");
            if (p.at("description").find(l.pointSays) != std::string::npos)
                avoided.insert(p.at("id"));
        }
        for (const std::string& id : avoided)
            EXPECT_NE(descriptions[id].find(l.pointSays), std::string::npos)
                << l.text << " " << names[id] << " does not say \"" << l.pointSays << "\"";
        int protocolsUsingThem = 0;
        for (const auto& r : rows(db(l.text), "SELECT * FROM ProtocolInfo",
                                  {"id", "name", "description", "causes", "treatment", "complications"})) {
            std::set<std::string> used;
            for (const auto& link :
                 rows(db(l.text), "SELECT point_id FROM ProtocolToPoint WHERE protocol_id = " + r.at("id"),
                      {"point_id"}))
                if (avoided.count(link.at("point_id")))
                    used.insert(link.at("point_id"));
            protocolsUsingThem += !used.empty();
            std::set<std::string> named;
            for (const char* column : {"description", "causes", "treatment", "complications"})
                for (const std::string& paragraph : paragraphsOf(r.at(column)))
                    for (const std::string& sentence : sentencesOf(paragraph))
                        if (sentence.find(l.pregnancy) != std::string::npos &&
                            std::regex_search(sentence, l.avoiding)) {
                            const std::set<std::string> in = pointsNamedIn(sentence, names);
                            named.insert(in.begin(), in.end());
                        }
            const auto list = [&](const std::set<std::string>& ids) {
                std::string out;
                for (const std::string& id : ids)
                    out += " \"" + names[id] + "\"";
                return out.empty() ? std::string(" none") : out;
            };
            EXPECT_EQ(named, used) << l.text << " " << r.at("name") << ": its pregnancy caution names" << list(named)
                                   << " where it uses" << list(used);
        }
        EXPECT_GE(protocolsUsingThem, 5) << l.text;
    }
}

// Wordings that mislead or read wrongly: the vagus calmed instead of supported, points named as if
// they were the symptom they treat, a chart name that reads back to front, sleep "agitated by dreams",
// a claim that does not hold for every point it is made about, "the skin" where its complaints are meant,
// a condition cut short or joined to a list of another form, pregnancy twice in one sentence.
TEST_F(Content, NoTextKeepsAMisleadingWording) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> struck = {
        {"tu.dat",
         {"calm the parasympathetic", "Aggressivity for", "and Aggressivity more", "add Nervousness for",
          "Posterior back and root points", "not as the reflection of", "asthma and the skin",
          "often bled, not in a patient", "avoided in pregnancy"}},
        {"tu-es.dat",
         {"calmar el lado parasimpático",
          "agitado por los sueños",
          "Agresividad si",
          "a Agresividad",
          "Nerviosismo en",
          "a Tranquilizante",
          "añada Tranquilizante",
          "y Tranquilizante",
          "Tranquilizante y",
          "'Maestro cerebral'",
          "'Maestro sensorial'",
          "'Tranquilizante'",
          "'Nerviosismo'",
          "'Agresividad'",
          "entre Dedos y",
          "ni en el embarazo; sangre",
          ", o en el embarazo",
          "no como reflejo de",
          "el asma y la piel",
          "el pecho se nota apretado",
          "se evitan en el embarazo"}}};
    for (const auto& [text, wordings] : struck) {
        for (auto [table, columns] : kTextColumns) {
            columns.insert(columns.begin(), "name");
            for (const auto& r : rows(db(text), "SELECT * FROM " + table, columns)) {
                for (const auto& c : columns) {
                    // Quoted so that a whole name can be matched: 'Maestro cerebral' but not its other names.
                    const std::string quoted = c == "name" ? "'" + r.at(c) + "'" : r.at(c);
                    for (const std::string& wording : wordings)
                        EXPECT_EQ(quoted.find(wording), std::string::npos)
                            << text << " " << table << " " << r.at("name") << " " << c << ": \"" << wording << "\"";
                }
            }
        }
    }
    // The vagus point supports the parasympathetic side, which eases palpitations and anxiety.
    for (const auto& [text, wording] : std::vector<std::pair<std::string, std::string>>{
             {"tu.dat", "support the parasympathetic"}, {"tu-es.dat", "reforzar el lado parasimpático"}}) {
        const auto vagus = rows(db(text), "SELECT description FROM PointInfo WHERE id = 480", {"description"});
        ASSERT_EQ(vagus.size(), 1u) << text;
        EXPECT_NE(vagus[0].at("description").find(wording), std::string::npos) << text;
    }
}

// A point that no chart shows can only be found by searching for it.
TEST_F(Content, EveryPointIsOnAChart) {
    for (const auto& [text, _] : kLanguages) {
        for (const auto& p :
             rows(db(text), "SELECT name FROM PointInfo WHERE id NOT IN (SELECT point_id FROM ChartToPoint)", {"name"}))
            ADD_FAILURE() << text << ": " << p.at("name") << " is on no chart";
    }
}

// Two marks of one picture keep clear paper between them, or they read as one at window size: a
// circle or a square reaches 10 px from its point, a triangle 13 px.
TEST_F(Content, MarksOfOnePictureKeepAClearGap) {
    constexpr double kGap = 8;
    const auto reach = [](const Row& p) { return p.at("point_type") == "2" ? 13.0 : 10.0; };
    std::map<std::string, Row> points;
    for (const auto& p : rows(db("tu.dat"), "SELECT * FROM PointInfo", kPointColumns))
        points[p.at("id")] = p;
    const auto entries = rows(db("tu.dat"),
                              "SELECT 'chart ' || chart_id AS entry, point_id FROM ChartToPoint UNION ALL SELECT "
                              "'protocol ' || protocol_id, point_id FROM ProtocolToPoint",
                              {"entry", "point_id"});
    std::map<std::string, std::vector<Row>> marksOf;
    for (const auto& e : entries) {
        const Row& p = points.at(e.at("point_id"));
        if (p.at("point_type") != "4")
            marksOf[e.at("entry") + (p.at("is_posterior") == "1" ? " back" : " front")].push_back(p);
    }
    for (const auto& [entry, marks] : marksOf) {
        for (size_t i = 0; i < marks.size(); ++i) {
            for (size_t j = i + 1; j < marks.size(); ++j) {
                const double apart = std::hypot(std::stod(marks[i].at("x_coord")) - std::stod(marks[j].at("x_coord")),
                                                std::stod(marks[i].at("y_coord")) - std::stod(marks[j].at("y_coord")));
                EXPECT_GE(apart - reach(marks[i]) - reach(marks[j]), kGap)
                    << entry << ": " << marks[i].at("name") << " and " << marks[j].at("name") << " are " << apart
                    << " px apart";
            }
        }
    }
}

// A standard code names one area of the ear: it appears on one point only, on the same point in both
// languages, and that point lies in the area the code's letters name.
TEST_F(Content, StandardCodesAreUniqueAndLieInTheirArea) {
    const ContentPicturesParts::AnteriorRegions ear = ContentPicturesParts::anteriorRegions();
    const QPainterPath concha = ear.cymba.united(ear.cavum).united(ear.crusOfHelix).united(ear.notch);
    const std::map<std::string, QPainterPath> areas = {{"HX", ear.helix.united(ear.crusOfHelix)},
                                                       {"SF", ear.scapha},
                                                       {"AH", ear.antihelix},
                                                       {"TF", ear.fossa},
                                                       {"CO", concha},
                                                       {"TG", ear.tragus},
                                                       {"AT", ear.antitragus},
                                                       {"LO", ear.lobe}};
    const std::regex code("^(HX|SF|AH|TF|CO|TG|AT|LO|PS|P|R)([0-9]+(,[0-9]+)*[a-z]*)?$");
    // The marker covers about its radius, so a point on an area's border still marks it.
    auto marks = [](const QPainterPath& area, int x, int y) {
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {-8, 0}, {8, 0}, {0, -8}, {0, 8}})
            if (area.contains(QPointF(x + dx, y + dy)))
                return true;
        return false;
    };
    std::map<std::string, std::map<std::string, std::string>> codesOf; // language -> point id -> codes
    for (const auto& [text, _] : kLanguages) {
        std::map<std::string, std::string> owner;
        for (const auto& p : rows(db(text), "SELECT id, name, aka, x_coord, y_coord, is_posterior FROM PointInfo",
                                  {"id", "name", "aka", "x_coord", "y_coord", "is_posterior"})) {
            for (const std::string& name : otherNames(p.at("aka"))) {
                std::smatch m;
                if (!std::regex_match(name, m, code))
                    continue;
                const auto [at, fresh] = owner.emplace(name, p.at("name"));
                EXPECT_TRUE(fresh) << text << ": " << name << " on both " << at->second << " and " << p.at("name");
                codesOf[text][p.at("id")] += name + " ";
                const auto area = areas.find(m[1].str());
                if (area == areas.end() || p.at("is_posterior") == "1")
                    continue;
                EXPECT_TRUE(marks(area->second, std::stoi(p.at("x_coord")), std::stoi(p.at("y_coord"))))
                    << text << ": " << p.at("name") << " (" << name << ") lies outside its area at " << p.at("x_coord")
                    << "," << p.at("y_coord");
            }
        }
    }
    EXPECT_EQ(codesOf["tu.dat"], codesOf["tu-es.dat"]);
    // Points without a code whose place is given by an area.
    const std::map<std::string, QPainterPath> placed = {{"413", ear.lobe},  {"452", ear.tragus}, {"454", ear.tragus},
                                                        {"474", ear.cymba}, {"610", ear.lobe},   {"611", ear.lobe},
                                                        {"612", ear.cymba}, {"613", ear.helix},  {"614", ear.cavum},
                                                        {"615", ear.lobe},  {"616", ear.cavum}};
    for (const auto& p :
         rows(db("tu.dat"), "SELECT id, name, x_coord, y_coord FROM PointInfo", {"id", "name", "x_coord", "y_coord"})) {
        if (placed.count(p.at("id"))) {
            EXPECT_TRUE(marks(placed.at(p.at("id")), std::stoi(p.at("x_coord")), std::stoi(p.at("y_coord"))))
                << p.at("name");
        }
    }
}

// Pixels of the 1000 x 1000 ear pictures that a region fills, without smoothing of its edge.
struct Mask {
    std::vector<uint8_t> on;
    explicit Mask(const QPainterPath& region) : on(size_t(kSide) * kSide) {
        QImage image(kSide, kSide, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter p(&image);
        p.fillPath(region, Qt::white);
        p.end();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                on[size_t(y) * kSide + size_t(x)] = image.constScanLine(y)[x] != 0;
    }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < kSide && y < kSide && on[size_t(y) * kSide + size_t(x)];
    }
    // Inside by a margin, so that a shared edge counts for neither side.
    bool deep(int x, int y, int margin) const {
        return at(x, y) && at(x - margin, y) && at(x + margin, y) && at(x, y - margin) && at(x, y + margin);
    }
    static constexpr int kSide = 1000;
};

// The sub-areas into which the standard nomenclature and the common charts divide the front of the
// ear, measured on the drawing's own parts: the superior crus in thirds from the rim to the fork (its
// upper third halved, and the upper half of that split into front and back), the body of the
// antihelix in fifths from the fork to the antitragus with a front quarter on the concha side, the
// triangular fossa in thirds from the rim to the fork (the front third split at a third of its
// height, the back third halved); the concha, tragus and lobe in plain halves and thirds.
class SubAreas {
public:
    SubAreas()
        : m_ear(ContentPicturesParts::anteriorRegions()), m_antihelix(m_ear.antihelix),
          m_fossa(m_ear.fossa), m_parts{{"cymba", Mask(m_ear.cymba), m_ear.cymba.boundingRect()},
                                        {"cavum", Mask(m_ear.cavum), m_ear.cavum.boundingRect()},
                                        {"tragus", Mask(m_ear.tragus), m_ear.tragus.boundingRect()},
                                        {"lobe", Mask(m_ear.lobe), m_ear.lobe.boundingRect()}} {}

    // The standard's code of the sub-area for the antihelix and the fossa, else the part and where in it.
    std::string at(int x, int y) const {
        const QPointF p(x, y);
        if (m_antihelix.at(x, y))
            return antihelix(p);
        if (m_fossa.at(x, y))
            return fossa(p);
        for (const Part& part : m_parts) {
            if (!part.mask.at(x, y))
                continue;
            const std::string name = part.name;
            const double across = (x - part.box.left()) / part.box.width();
            if (name == "tragus")
                return name + ((y - part.box.top()) / part.box.height() < 0.5 ? " upper" : " lower");
            if (name == "lobe") {
                // The lobe is ruled in rows from under the intertragic notch down to its lowest point.
                const QPointF notch = m_ear.notch.boundingRect().center();
                int top = int(notch.y());
                while (top < Mask::kSide && !part.mask.at(int(notch.x()), top))
                    ++top;
                const double down = (y - top) / (part.box.bottom() - top);
                return name + " " + third(down, "upper", "middle", "lower") + " " +
                       third(across, "front", "middle", "back");
            }
            const auto [top, bottom] = columnRun(part.mask, x, y);
            const double down = double(y - top) / (bottom - top);
            return name + (across < 0.5 ? " front" : " back") + (down < 0.5 ? " upper" : " lower");
        }
        return "";
    }

private:
    struct Part {
        const char* name;
        Mask mask;
        QRectF box;
    };

    // Positive when p lies to the left of the line from a to b, as the picture shows it (y down).
    static double side(QPointF a, QPointF b, QPointF p) {
        return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    }
    // How far along from a to b the foot of p lies: 0 at a, 1 at b.
    static double along(QPointF a, QPointF b, QPointF p) {
        const QPointF d = b - a;
        return QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d);
    }
    static const char* third(double f, const char* first, const char* second, const char* last) {
        return f < 1.0 / 3 ? first : f < 2.0 / 3 ? second : last;
    }
    static std::pair<int, int> rowRun(const Mask& m, int x, int y) {
        int left = x, right = x;
        while (m.at(left - 1, y))
            --left;
        while (m.at(right + 1, y))
            ++right;
        return {left, right};
    }
    static std::pair<int, int> columnRun(const Mask& m, int x, int y) {
        int top = y, bottom = y;
        while (m.at(x, top - 1))
            --top;
        while (m.at(x, bottom + 1))
            ++bottom;
        return {top, bottom};
    }

    std::string antihelix(QPointF p) const {
        const QPointF crusTop = (m_ear.crusTopFront + m_ear.crusTopBack) / 2,
                      forkMid = (m_ear.fork + m_ear.forkBack) / 2;
        // Above the line across the fork and behind the fossa edge of the superior crus.
        if (side(m_ear.fork, m_ear.forkBack, p) < 0 && side(m_ear.crusTopFront, m_ear.fork, p) < 0) {
            const double t = along(crusTop, forkMid, p);
            if (t >= 2.0 / 3)
                return "AH5";
            if (t >= 1.0 / 3)
                return "AH4";
            if (t >= 1.0 / 6)
                return "AH3";
            return side(crusTop, forkMid, p) > 0 ? "AH1" : "AH2";
        }
        const double down = along(forkMid, (m_ear.footFront + m_ear.footBack) / 2, p);
        // In front of the fork, level with the body's upper fifth, the antihelix is its inferior crus.
        if (p.x() < m_ear.fork.x() && down < 0.2)
            return "inferior crus";
        const int fifth = std::clamp(int(down * 5), 0, 4);
        const auto [left, right] = rowRun(m_antihelix, int(p.x()), int(p.y()));
        const bool front = (p.x() - left) < (right - left) / 4.0;
        static const char* const codes[3][2] = {{"AH9", "AH8"}, {"AH11", "AH10"}, {"AH13", "AH12"}};
        return codes[fifth < 2 ? 0 : fifth < 4 ? 1 : 2][front ? 1 : 0];
    }

    std::string fossa(QPointF p) const {
        const QRectF box = m_ear.fossa.boundingRect();
        const auto [top, bottom] = columnRun(m_fossa, int(p.x()), int(p.y()));
        const double down = (p.y() - top) / (bottom - top);
        const double across = (p.x() - box.left()) / box.width();
        if (across < 1.0 / 3)
            return down < 1.0 / 3 ? "TF1" : "TF2";
        if (across < 2.0 / 3)
            return "TF3";
        return down < 0.5 ? "TF4" : "TF5";
    }

    ContentPicturesParts::AnteriorRegions m_ear;
    Mask m_antihelix, m_fossa;
    std::vector<Part> m_parts;
};

// A coded point lies in its code's own sub-area, not only somewhere in the code's part of the ear.
TEST_F(Content, CodedPointsLieInTheirSubArea) {
    const std::vector<std::pair<std::string, std::string>> expected = {{"AH1", "AH1"},
                                                                       {"AH2", "AH2"},
                                                                       {"AH3", "AH3"},
                                                                       {"AH4", "AH4"},
                                                                       {"AH5", "AH5"},
                                                                       {"AH8", "AH8"},
                                                                       {"AH9", "AH9"},
                                                                       {"AH10", "AH10"},
                                                                       {"AH11", "AH11"},
                                                                       {"AH12", "AH12"},
                                                                       {"AH13", "AH13"},
                                                                       {"TF1", "TF1"},
                                                                       {"TF2", "TF2"},
                                                                       {"TF3", "TF3"},
                                                                       {"TF4", "TF4"},
                                                                       {"TF5", "TF5"},
                                                                       {"CO1", "cavum front upper"},
                                                                       {"CO16", "cavum front upper"},
                                                                       {"CO17", "cavum front lower"},
                                                                       {"CO13", "cavum back upper"},
                                                                       {"CO14", "cavum back lower"},
                                                                       {"CO7", "cymba front lower"},
                                                                       {"CO8", "cymba front upper"},
                                                                       {"CO9", "cymba front upper"},
                                                                       {"CO10", "cymba back upper"},
                                                                       {"CO11", "cymba back upper"},
                                                                       {"CO12", "cymba back lower"},
                                                                       {"CO5", "cymba back lower"},
                                                                       {"TG1", "tragus upper"},
                                                                       {"TG1p", "tragus upper"},
                                                                       {"TG2", "tragus lower"},
                                                                       {"TG2p", "tragus lower"},
                                                                       {"LO1", "lobe upper front"},
                                                                       {"LO2", "lobe upper middle"},
                                                                       {"LO3", "lobe upper back"},
                                                                       {"LO4", "lobe middle front"},
                                                                       {"LO5", "lobe middle middle"},
                                                                       {"LO6", "lobe middle back"},
                                                                       {"LO7,8,9", "lobe lower middle"}};
    std::map<std::string, Row> byCode;
    for (const auto& p : rows(db("tu.dat"), "SELECT name, aka, x_coord, y_coord FROM PointInfo WHERE is_posterior = 0",
                              {"name", "aka", "x_coord", "y_coord"})) {
        for (const std::string& name : otherNames(p.at("aka")))
            if (std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return e.first == name; }))
                byCode[name] = p;
    }
    const SubAreas areas;
    for (const auto& [code, area] : expected) {
        ASSERT_TRUE(byCode.count(code)) << code << " is on no point";
        const Row& p = byCode.at(code);
        EXPECT_EQ(areas.at(std::stoi(p.at("x_coord")), std::stoi(p.at("y_coord"))), area)
            << p.at("name") << " (" << code << ") at " << p.at("x_coord") << "," << p.at("y_coord");
    }
}

// Parts that the drawing lays over one another must not overlap, or one's edge is drawn across the
// other: the antihelix and the rim end at the antitragus, and the notch stops above the lobe.
TEST(EarDrawing, PartsDoNotRunIntoTheirNeighbours) {
    const ContentPicturesParts::AnteriorRegions ear = ContentPicturesParts::anteriorRegions();
    const std::vector<std::tuple<const char*, const QPainterPath*, const char*, const QPainterPath*>> pairs = {
        {"antihelix", &ear.antihelix, "antitragus", &ear.antitragus},
        {"helix", &ear.helix, "antitragus", &ear.antitragus},
        {"helix", &ear.helix, "notch", &ear.notch},
        {"notch", &ear.notch, "lobe", &ear.lobe},
        {"notch", &ear.notch, "antitragus", &ear.antitragus},
        {"antihelix", &ear.antihelix, "helix", &ear.helix},
        {"fossa", &ear.fossa, "antihelix", &ear.antihelix}};
    for (const auto& [nameA, a, nameB, b] : pairs) {
        const Mask ma(*a), mb(*b);
        int shared = 0;
        for (int y = 0; y < Mask::kSide; ++y)
            for (int x = 0; x < Mask::kSide; ++x)
                shared += ma.deep(x, y, 1) && mb.deep(x, y, 1);
        EXPECT_EQ(shared, 0) << nameA << " and " << nameB << " share " << shared << " pixels";
    }
}

// The frequency zones cover the whole front of the ear, slopes between the drawn parts included,
// and no two of them lie over each other.
TEST(FrequencyOverlay, ZonesCoverTheEarOnce) {
    const QPainterPath outline = ContentPicturesParts::anteriorRegions().outline;
    const Mask ear(outline);
    std::vector<Mask> zones;
    std::string letters;
    for (const auto& zone : ContentPicturesParts::frequencyZoneTable()) {
        zones.emplace_back(ContentPicturesParts::frequencyZoneRegion(zone.letter));
        letters += zone.letter;
    }
    int bare = 0, doubled = 0;
    std::string firstBare, firstDoubled;
    for (int y = 0; y < Mask::kSide; ++y) {
        for (int x = 0; x < Mask::kSide; ++x) {
            if (!ear.deep(x, y, 3))
                continue;
            std::string in, deepIn;
            for (size_t i = 0; i < zones.size(); ++i) {
                if (zones[i].at(x, y))
                    in += letters[i];
                if (zones[i].deep(x, y, 1))
                    deepIn += letters[i];
            }
            if (in.empty() && bare++ == 0)
                firstBare = std::to_string(x) + "," + std::to_string(y);
            if (deepIn.size() > 1 && doubled++ == 0)
                firstDoubled = deepIn + " at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    EXPECT_EQ(bare, 0) << "no zone covers " << bare << " pixels of the ear, the first at " << firstBare;
    EXPECT_EQ(doubled, 0) << doubled << " pixels lie in two zones, the first " << firstDoubled;
}

// The shipped overlay and zone charts colour every pixel of the ear under them.
TEST_F(Content, ZonePicturesLeaveNoBandOfTheEarUncoloured) {
    const Mask ear(ContentPicturesParts::anteriorRegions().outline);
    for (const auto& [localised, name] :
         std::vector<std::pair<std::string, std::string>>{{"hinh-en.dat", "Frequency Zones"},
                                                          {"hinh-en.dat", "AnatomicalZonesLeft"},
                                                          {"hinh-es.dat", "AnatomicalZonesLeft"}}) {
        const PicturePtr picture = pictureByName(localised, name);
        ASSERT_TRUE(picture) << name;
        int bare = 0;
        std::string first;
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                if (ear.deep(x, y, 3) && (picture->pixel(x, y) >> 24) == 0 && bare++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(bare, 0) << localised << " " << name << ": " << bare << " pixels of the ear uncoloured, the first at "
                           << first;
    }
}

// What practitioners type finds its entry at the breadth where they look for it: standard names at
// the focused breadth, everyday words from the starting one. At breadth 0 a blank must touch the
// text, so a name that opens a list of other names, stands in parentheses or before a colon is
// missed there. Spanish words keep their accents.
TEST_F(Content, NamesAreFoundAtTheBreadthWherePractitionersLook) {
    struct Case {
        const char* text;
        int breadth;
        const char* word;
        const char* entry;
    };
    const std::vector<Case> cases = {
        {"tu.dat", 0, "hypertension", "Protocols 235"},
        {"tu.dat", 0, "quit smoking", "Protocols 222"},
        {"tu.dat", 0, "Sanjiao", "Points 479"},
        {"tu.dat", 0, "stuttering", "Points 456"},
        {"tu.dat", 0, "TG21i", "Points 449"},
        {"tu.dat", 0, "AT11i", "Points 450"},
        {"tu.dat", 0, "Shenmen", "Points 429"},
        {"tu.dat", 0, "ear apex", "Points 406"},
        {"tu.dat", 0, "master sensorial point", "Points 611"},
        {"tu.dat", 0, "middle triangular fossa", "Points 604"},
        {"tu.dat", 0, "centre of superior concha", "Points 605"},
        {"tu.dat", 0, "aggressivity point", "Points 615"},
        {"tu.dat", 1, "PMS", "Protocols 244"},
        {"tu.dat", 1, "period pain", "Protocols 234"},
        {"tu.dat", 1, "menstrual pain", "Protocols 234"},
        // The standard term, in either spelling, from the description on.
        {"tu.dat", 2, "dysmenorrhoea", "Protocols 234"},
        {"tu.dat", 2, "dysmenorrhea", "Protocols 234"},
        {"tu.dat", 1, "triple heater", "Points 479"},
        {"tu.dat", 1, "gallbladder", "Points 465"},
        {"tu.dat", 1, "Bell's palsy", "Points 601"},
        {"tu.dat", 1, "vertigo", "Points 487"},
        {"tu.dat", 1, "bloodletting", "Points 406"},
        {"tu-es.dat", 0, "punto maestro cerebral", "Points 610"},
        {"tu-es.dat", 0, "punto maestro sensorial", "Points 611"},
        {"tu-es.dat", 0, "punto del dolor de muelas", "Points 482"},
        {"tu-es.dat", 0, "ápice anterior de la oreja", "Points 608"},
        {"tu-es.dat", 0, "fosa triangular media", "Points 604"},
        {"tu-es.dat", 0, "depresión", "Protocols 238"},
        {"tu-es.dat", 0, "asma", "Protocols 237"},
        {"tu-es.dat", 0, "acúfenos", "Protocols 240"},
        {"tu-es.dat", 1, "dolor de cabeza", "Protocols 226"},
        {"tu-es.dat", 1, "tensión alta", "Protocols 235"},
        // The list's row has no room for a third name beside "Hipertensión (tensión alta)".
        {"tu-es.dat", 2, "presión arterial", "Protocols 235"},
        {"tu-es.dat", 1, "lumbalgia", "Protocols 228"},
        {"tu-es.dat", 1, "tabaquismo", "Protocols 222"},
        {"tu-es.dat", 1, "SPM", "Protocols 244"},
        {"tu-es.dat", 1, "dismenorrea", "Protocols 234"},
        {"tu-es.dat", 1, "vértigo", "Points 487"},
        {"tu-es.dat", 1, "sangría", "Points 406"}};
    for (const Case& c : cases) {
        const std::set<std::string> hits = searchHits(c.text, c.word, c.breadth);
        EXPECT_TRUE(hits.count(c.entry)) << c.text << ": \"" << c.word << "\" at breadth " << c.breadth << " misses "
                                         << c.entry;
    }
}

// Every other name of a point, the first of its list too, finds the point at the focused breadth.
TEST_F(Content, EveryOtherNameOfAPointFindsItAtTheFocusedBreadth) {
    for (const auto& [text, _] : kLanguages) {
        for (const auto& p : rows(db(text), "SELECT id, name, aka FROM PointInfo", {"id", "name", "aka"})) {
            for (const std::string& name : otherNames(p.at("aka")))
                EXPECT_TRUE(searchHits(text, name, 0).count("Points " + p.at("id")))
                    << text << ": \"" << name << "\" misses " << p.at("name");
        }
    }
}

// Each point is called as practitioners call it, and apart from the points whose names come close.
TEST_F(Content, PointsKeepTheNamesPractitionersUse) {
    const std::vector<std::tuple<std::string, int, std::string>> names = {{"tu.dat", 491, "Nervousness point"},
                                                                          {"tu.dat", 615, "Aggressivity point"},
                                                                          {"tu-es.dat", 610, "Punto maestro cerebral"},
                                                                          {"tu-es.dat", 611, "Punto maestro sensorial"},
                                                                          {"tu-es.dat", 616, "Punto hipotalámico"}};
    for (const auto& [text, id, name] : names) {
        const auto found = rows(db(text), "SELECT name FROM PointInfo WHERE id = " + std::to_string(id), {"name"});
        ASSERT_EQ(found.size(), 1u) << text << " " << id;
        EXPECT_EQ(found[0].at("name"), name) << text << " " << id;
    }
}

} // namespace
