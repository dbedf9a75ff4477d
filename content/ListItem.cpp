#include "content/ListItem.h"

#include <algorithm>
#include <optional>

#include "content/DescriptionPage.h"
#include "content/EntryPicture.h"
#include "content/EntrySections.h"
#include "core/App.h"
#include "core/Strings.h"
#include "platform/Color.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"
#include "pointlayout/PointMapper.h"

namespace {
// The page highlights what the list's search finds: Spanish readers type without accents.
SearchFolding highlightFolding() { return SearchFoldingFor(Strings::codeOf(App::get().currLang)); }


using EntrySections::forEachRow;
using EntrySections::integer;
using EntrySections::text;

const char* const kInformation = "Information";

std::string scratchURL(const std::string& fileName) {
    auto scratch = App::scratchFolder();
    return scratch ? scratch->Child(fileName)->URLPath() : std::string();
}

PointMapperPtr newMapper() {
    return std::make_shared<PointMapper>([] { return App::get().fontToUse; });
}

struct Canvas {
    PicturePtr picture;
    int32_t xOff = 0;
    int32_t height = 0;

    // Copies a picture pixel for pixel with its top-left corner at the ear's left edge, cut off at
    // the canvas's right edge.
    void drawUnscaled(const Picture& p) const {
        picture->graphics().DrawPicture(p, xOff, 0, picture->Width(), height, 0, 0, picture->Width(), height);
    }
};

Canvas makeCanvas(const Picture& background) {
    Canvas c;
    const int32_t width = EntryPicture::canvasWidth(background.Width());
    c.xOff = EntryPicture::xOffset(width, background.Width());
    c.height = background.Height();
    c.picture = Picture::New(width, c.height, Color(255, 255, 255));
    if (!c.picture)
        return c;
    c.picture->graphics().ForeColor = Color(0, 0, 0);
    c.drawUnscaled(background);
    return c;
}

// A picture the content names but that does not decode stands as a plain frame that says so: the
// entry still shows, and nobody mistakes the gap for a picture without points.
void drawMissingFrame(Graphics& g, int32_t x, int32_t y, int32_t width, int32_t height) {
    const double scale = std::max(1.0, std::min(width, height) / 400.0);
    g.ForeColor = Color(245, 245, 245);
    g.FillRect(x, y, width, height);
    g.ForeColor = Color(150, 150, 150);
    g.PenWidth = int32_t(2 * scale);
    g.DrawRect(x, y, width, height);
    g.TextFont = "Helvetica";
    g.TextSize = 16 * scale;
    g.Bold = false;
    const std::string caption = Strings::translate("PICTURE_MISSING");
    g.DrawString(caption, x + (width - g.StringWidth(caption)) / 2, y + height / 2.0);
    g.ForeColor = Color(0, 0, 0);
    g.PenWidth = 1;
}

// The size of an entry's picture when its background is missing.
constexpr int32_t kMissingWidth = 1000, kMissingHeight = 1000;

PicturePtr missingPicture() {
    auto picture = Picture::New(kMissingWidth, kMissingHeight, Color(255, 255, 255));
    if (picture)
        drawMissingFrame(picture->graphics(), 0, 0, kMissingWidth, kMissingHeight);
    return picture;
}

// Point pictures and a chart's own pictures, named by id (0: none), are scaled to fill the ear region.
void drawIntoEarRegion(Picture& target, int32_t xOff, int64_t id) {
    if (id == 0)
        return;
    const int32_t width = target.Width() - 2 * xOff;
    if (auto p = App::get().getImage(Str(id)))
        target.graphics().DrawPicture(*p, xOff, 0, width, target.Height(), 0, 0, p->Width(), p->Height());
    else
        drawMissingFrame(target.graphics(), xOff, 0, width, target.Height());
}

// Held Shift shows the frame and the layout origin, for checking a chart's or protocol's layout.
void drawShiftGuide(Picture& picture, int32_t originX, int32_t originY) {
    if (!Desktop::ShiftKeyDown())
        return;
    Graphics& g = picture.graphics();
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    g.ForeColor = Color(0, 0, 0);
    g.DrawRect(0, 0, w, h);
    g.ForeColor = Color(100, 100, 100);
    g.DrawLine(originX, 0, originX, h);
    g.DrawLine(0, originY, w, originY);
}

// The information page's picture, decoded once for the image databases that hold it: it is shown
// unchanged at every selection of the page.
PicturePtr legendPicture() {
    static std::weak_ptr<SQLDatabase> localizedDB, commonDB;
    static PicturePtr legend;
    App& app = App::get();
    if (!legend || localizedDB.lock() != app.imgDBLocalized || commonDB.lock() != app.imgDB || !app.imgDBLocalized ||
        !app.imgDB) {
        legend = app.getImage("Legend");
        localizedDB = app.imgDBLocalized;
        commonDB = app.imgDB;
    }
    return legend;
}

// A chart with pictures of its own for its anterior views is drawn from them; they carry their own
// zones, so the frequency overlay is not laid over them. None when the chart has no row.
std::optional<bool> chartHasOwnPictures(App& app, int32_t id) {
    auto chart = app.txtDB
                     ? app.txtDB->Select("select ant_left_image_id, ant_right_image_id from ChartInfo where id = ?1",
                                         {int64_t(id)})
                     : nullptr;
    if (!chart || chart->IsEOF())
        return std::nullopt;
    const std::vector<SQLValue> ids = {int64_t(integer(*chart, "ant_left_image_id")),
                                       int64_t(integer(*chart, "ant_right_image_id"))};
    for (const auto& db : {app.imgDBLocalized, app.imgDB}) {
        auto rs = db ? db->Select("select file_name from image where id = ?1 or id = ?2", ids) : nullptr;
        if (rs && !rs->IsEOF())
            return true;
    }
    return false;
}

} // namespace

ListItem::ListItem() { Constructor(); }

void ListItem::Constructor() {
    Name.clear();
    ItemType.clear();
    ID = 0;
    IsBold = false;
    CurrPicture = -1;
    IsVisible = true;
    IsNameMatch = false;
    PictureIDs.clear();
    PictureIDs.resize(4, 0);
}

bool ListItem::HasAntLeft() { return PictureIDs.size() > 0 && PictureIDs[0] != 0; }
bool ListItem::HasAntRight() { return PictureIDs.size() > 1 && PictureIDs[1] != 0; }
bool ListItem::HasPostLeft() { return PictureIDs.size() > 2 && PictureIDs[2] != 0; }
bool ListItem::HasPostRight() { return PictureIDs.size() > 3 && PictureIDs[3] != 0; }

PicturePtr ListItem::FlipHorizontal(const PicturePtr& source) { return source ? source->Mirrored() : nullptr; }

PicturePtr ListItem::GetPicture(bool drawPoints) {
    App& app = App::get();
    bool overlayWanted = app.overlay.overlayFreqZones;

    if (Name == kInformation) {
        auto legend = legendPicture();
        return legend ? legend : missingPicture();
    }

    if (EntryPicture::isPosterior(CurrPicture))
        overlayWanted = false;
    PicturePtr overlay;
    if (overlayWanted) {
        if (!app.overlayImage)
            app.overlayImage = app.getImage("Frequency Zones");
        overlay = app.overlayImage;
    }

    if (IsBold)
        return nullptr;

    if (!app.AnteriorBGImage)
        app.AnteriorBGImage = app.getImage("Ant");
    if (!app.PosteriorBGImage)
        app.PosteriorBGImage = app.getImage("Post");
    // Views 0 and 1 stand on the anterior picture; 2, 3 and "no view yet" on the posterior one.
    const PicturePtr background = (CurrPicture == EntryPicture::kAntLeft || CurrPicture == EntryPicture::kAntRight)
                                      ? app.AnteriorBGImage
                                      : app.PosteriorBGImage;
    if (!background)
        return missingPicture();
    const Canvas canvas = makeCanvas(*background);
    if (!canvas.picture)
        return nullptr;
    const bool mirror = EntryPicture::isMirrored(CurrPicture);
    // The other ear of a background: the picture and the points' x mirrored together.
    const auto mirrorView = [&](PointMapper& mapper) {
        if (!mirror)
            return;
        mapper.flipXCoords();
        if (mapper.myImage)
            mapper.setImage(FlipHorizontal(mapper.myImage));
    };

    if (ItemType == "Points") {
        auto mapper = newMapper();
        if (!drawPoints) {
            // Nobody asks for this; it gives the bare background of the view.
            return mirror ? FlipHorizontal(canvas.picture) : canvas.picture;
        }
        mapper->setImage(canvas.picture);
        std::vector<PointInfoPtr> points;
        auto rs =
            app.txtDB
                ? app.txtDB->Select("SELECT id, x_coord, y_coord, point_type, image_id from pointInfo where id = ?1",
                                    {int64_t(ID)})
                : nullptr;
        if (rs && !rs->IsEOF()) {
            points.push_back(std::make_shared<PointInfo>(integer(*rs, "x_coord") + canvas.xOff, integer(*rs, "y_coord"),
                                                         "", 0, integer(*rs, "point_type"), integer(*rs, "id")));
            if (integer(*rs, "point_type") == 4)
                drawIntoEarRegion(*mapper->myImage, canvas.xOff, integer(*rs, "image_id"));
        }
        mapper->points = points;
        if (overlay)
            canvas.drawUnscaled(*overlay);
        mirrorView(*mapper);
        mapper->mapPoints(2, false);
        return mapper->myImage;
    }

    // A chart or a protocol.
    const bool isProtocol = ItemType == "Protocols";
    const std::optional<bool> chartPictures = isProtocol ? std::nullopt : chartHasOwnPictures(app, ID);
    const bool ownPicture = chartPictures.value_or(false);
    if (overlay && !ownPicture)
        canvas.drawUnscaled(*overlay);
    const std::string sideFilter =
        EntryPicture::isPosterior(CurrPicture) ? " and p.is_posterior = '1'" : " and p.is_posterior = '0'";
    std::string pointStatement;
    if (isProtocol) {
        pointStatement = "select p.id, p.image_id, p.name, p.x_coord, p.y_coord, ptp.isSecondary, p.point_type"
                         " from PointInfo p, protocolToPoint ptp where ptp.protocol_id = ?1 and ptp.point_id = p.id" +
                         sideFilter;
    } else if (!ownPicture) {
        // Without its row a chart gets no points: the background (and the overlay) alone.
        if (chartPictures)
            pointStatement = "select p.id,  p.image_id, p.name, p.x_coord, p.y_coord, p.point_type from PointInfo p,"
                             " chartToPoint ctp where ctp.chart_id = ?1 and ctp.point_id = p.id";
    }

    auto mapper = newMapper();
    mapper->setImage(canvas.picture);
    mapper->protocolID = ID;
    mapper->setFontSize(EntryPicture::kLabelTextSize);

    if (!ownPicture) {
        mapper->originX = EntryPicture::kOriginX;
        mapper->originY = EntryPicture::kOriginY;
        auto rs = (app.txtDB && !pointStatement.empty()) ? app.txtDB->Select(pointStatement, {int64_t(ID)}) : nullptr;
        forEachRow(rs, [&](RecordSet& row) {
            const int32_t isSecondary = row.Field("isSecondary") ? integer(row, "isSecondary") : 0;
            const std::string label = EntryPicture::labelOf(text(row, "name"));
            mapper->addPointInfo(std::make_shared<PointInfo>(integer(row, "x_coord") + canvas.xOff,
                                                             integer(row, "y_coord"), label, isSecondary,
                                                             integer(row, "point_type"), integer(row, "id")));
            if (integer(row, "point_type") == 4)
                drawIntoEarRegion(*mapper->myImage, canvas.xOff, integer(row, "image_id"));
            return true;
        });
        mirrorView(*mapper);
        mapper->mapPoints(2, false);
    } else {
        mirrorView(*mapper);
        // The chart's picture goes on after the mirror: view 1 has a picture of its own.
        const char* column = CurrPicture == EntryPicture::kAntLeft    ? "ant_left_image_id"
                             : CurrPicture == EntryPicture::kAntRight ? "ant_right_image_id"
                                                                      : nullptr;
        if (column && app.txtDB) {
            auto rs =
                app.txtDB->Select(std::string("select ") + column + " from ChartInfo where id = ?1", {int64_t(ID)});
            if (rs && !rs->IsEOF())
                drawIntoEarRegion(*mapper->myImage, canvas.xOff, integer(*rs, column));
        }
    }

    PicturePtr result = mapper->myImage;
    drawShiftGuide(*result, mapper->originX, mapper->originY);
    return result;
}

bool ListItem::OverlayShown() {
    App& app = App::get();
    return app.overlay.overlayFreqZones && !(ItemType == "Charts" && chartHasOwnPictures(app, ID).value_or(false));
}

std::string ListItem::GetText() {
    App& app = App::get();
    if (Name == kInformation)
        return DescriptionPage::informationPage(app.txtDB, scratchURL("pulsendaProSmall.jpg"));

    std::string body =
        DescriptionPage::legendBlock(CurrPicture, OverlayShown(), app.overlay.currOverlayType, scratchURL);
    body += DescriptionPage::sectionsHTML(
        EntrySections::allSections(app.txtDB, app.notesDB, ItemType, ID, EntrySections::PointOrder::ByName));
    body = DescriptionPage::highlight(body, app.searchText, highlightFolding());
    return DescriptionPage::pageHeader() + body + DescriptionPage::pageClosing();
}

std::string ListItem::GetNotes() {
    if (Name == kInformation)
        return {};
    App& app = App::get();
    std::string body = DescriptionPage::sectionsHTML(
        EntrySections::typeSections(app.txtDB, ItemType, ID, EntrySections::PointOrder::AsStored));
    body = DescriptionPage::highlight(body, app.searchText, highlightFolding());
    return DescriptionPage::pageHeader() + body + DescriptionPage::pageClosing();
}

std::vector<ListItem::PrintSection> ListItem::getPrintSections() {
    App& app = App::get();
    std::vector<PrintSection> sections;
    for (const auto& s :
         EntrySections::allSections(app.txtDB, app.notesDB, ItemType, ID, EntrySections::PointOrder::AsStored))
        sections.push_back({(EntrySections::isGroupHeading(s.kind) ? "<h2>" : "<h3>") + s.heading,
                            ReplaceAll(ReplaceAll(s.content, "<b>", ""), "</b>", ""),
                            s.kind == EntrySections::Kind::Note});
    return sections;
}

std::vector<std::string> ListItem::getHeadings() {
    std::vector<std::string> headings;
    for (const auto& s : getPrintSections())
        headings.push_back(s.heading);
    return headings;
}

std::vector<std::string> ListItem::getSectionContents() {
    std::vector<std::string> contents;
    for (const auto& s : getPrintSections())
        contents.push_back(s.content);
    return contents;
}
