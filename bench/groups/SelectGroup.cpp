// Selecting an entry: its picture and its description page, as the list's Change handler asks them.
#include "Groups.h"

#include "bench/common/BenchSession.h"

#include "content/EntryList.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

#include <memory>
#include <string>

namespace bench {

namespace {

std::shared_ptr<ListItem> findEntry(const std::string& type, int64_t id) {
    for (const auto& item : App::get().ListItems)
        if (item->ItemType == type && item->ID == id)
            return item;
    return nullptr;
}

// The chart with the most points, the protocol with the median number of points, and the median
// point among those drawn with a marker.
int64_t bigChartID() {
    return firstInteger("SELECT chart_id, COUNT(*) AS n FROM ChartToPoint GROUP BY chart_id ORDER BY n DESC, chart_id "
                        "LIMIT 1");
}
int64_t typicalProtocolID() {
    return firstInteger("SELECT protocol_id, COUNT(*) AS n FROM ProtocolToPoint GROUP BY protocol_id ORDER BY n, "
                        "protocol_id LIMIT 1 OFFSET (SELECT COUNT(DISTINCT protocol_id) FROM ProtocolToPoint) / 2");
}
int64_t typicalPointID() {
    return firstInteger("SELECT id FROM PointInfo WHERE point_type < 4 ORDER BY id LIMIT 1 OFFSET "
                        "(SELECT COUNT(*) FROM PointInfo WHERE point_type < 4) / 2");
}

void selectEntry(benchmark::State& state, const std::string& type, int64_t (*pick)()) {
    useEnglish();
    auto item = findEntry(type, pick());
    if (!item) {
        state.SkipWithError("entry not found");
        return;
    }
    // The view the list's Change handler starts an entry in.
    if (item->CurrPicture == -1)
        item->CurrPicture = EntryList::firstView(item->PictureIDs);
    // The backgrounds are decoded once per run and kept; the first selection pays for them.
    item->GetPicture(true);
    size_t pageBytes = 0;
    for (auto _ : state) {
        auto picture = item->GetPicture(true);
        const std::string page = item->GetText();
        benchmark::DoNotOptimize(picture);
        pageBytes = page.size();
    }
    state.SetLabel(item->Name.substr(2));
    state.counters["pageKB"] = double(pageBytes) / 1024.0;
}

void BM_SelectProtocol(benchmark::State& state) { selectEntry(state, "Protocols", typicalProtocolID); }
void BM_SelectBigChart(benchmark::State& state) { selectEntry(state, "Charts", bigChartID); }
void BM_SelectPoint(benchmark::State& state) { selectEntry(state, "Points", typicalPointID); }

// The look-up and decoding of the anterior background, as the first selection does it.
void BM_SelectGetImageAnt(benchmark::State& state) {
    useEnglish();
    for (auto _ : state)
        benchmark::DoNotOptimize(App::get().getImage("Ant"));
}

// Floor: decoding the stored bytes of the anterior background alone.
void BM_SelectFloorDecodeAnt(benchmark::State& state) {
    useEnglish();
    auto rs = App::get().imgDB->Select("SELECT image FROM background WHERE file_name = ?1", {SQLValue("Ant")});
    auto field = rs && !rs->IsEOF() ? rs->Field("image") : nullptr;
    if (!field) {
        state.SkipWithError("no Ant background");
        return;
    }
    const std::string bytes = field->StringValue();
    for (auto _ : state)
        benchmark::DoNotOptimize(Picture::FromPNGData(bytes));
    state.counters["pngKB"] = double(bytes.size()) / 1024.0;
}

} // namespace

void registerSelectGroup() {
    using benchmark::kMillisecond;
    registerMeasure("Select/floor:DecodeAnt", BM_SelectFloorDecodeAnt, kMillisecond);
    registerMeasure("Select/GetImageAnt", BM_SelectGetImageAnt, kMillisecond);
    registerMeasure("Select/Protocol", BM_SelectProtocol, kMillisecond);
    registerMeasure("Select/BigChart", BM_SelectBigChart, kMillisecond);
    registerMeasure("Select/Point", BM_SelectPoint, kMillisecond);
}

} // namespace bench
