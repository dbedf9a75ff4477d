// conchiva-render: renders every entry of the bundle's content as the program shows it.
//   conchiva-render --out DIR [--lang English|Español] [--overlay 0|1|2] [--search TEXT]
// Writes <ItemType>-<ID>-view<N>.png for every view an entry has, <ItemType>-<ID>.html for every entry
// (the information page as Header-0.html, its picture as Header-0.png) and contact-sheet.png.
// --overlay absent leaves the frequency-zone overlay off; 0, 1 or 2 shows it with that type.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "content/ContentStore.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "platform/Application.h"
#include "platform/Color.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string out;
    std::string language = Strings::kEnglish;
    int overlay = -1; // -1: overlay off
    std::string search;
};

int usage() {
    std::fprintf(
        stderr, "usage: conchiva-render --out DIR [--lang English|Espa\xC3\xB1ol] [--overlay 0|1|2] [--search TEXT]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (arg == "--out")
            o.out = value;
        else if (arg == "--lang" && Strings::isLanguageName(value))
            o.language = value;
        else if (arg == "--overlay" && (value == "0" || value == "1" || value == "2"))
            o.overlay = std::stoi(value);
        else if (arg == "--search")
            o.search = value;
        else
            return false;
    }
    return !o.out.empty();
}

// Private per-user, preferences and temporary folders, set before anything reads them. The scratch
// folder lives under the output folder, so the pages' pictures still resolve after the run.
bool usePrivateFolders(const fs::path& out, std::string& tempRoot) {
    std::string pattern = (fs::temp_directory_path() / "conchiva-render-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    tempRoot = pattern;
    const fs::path runtime = out / ".scratch";
    std::error_code ec;
    fs::create_directories(runtime, ec);
    if (ec || chmod(runtime.c_str(), 0700) != 0)
        return false;
    fs::create_directories(fs::path(tempRoot) / "data");
    fs::create_directories(fs::path(tempRoot) / "config");
    setenv("XDG_DATA_HOME", (fs::path(tempRoot) / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(tempRoot) / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return true;
}

// Names what failed; the run goes on with what it can do and ends with a non-zero status.
void complain(const std::string& what) { std::fprintf(stderr, "conchiva-render: %s\n", what.c_str()); }

// The databases, the list and the scratch pictures as the main window's set-up makes them. False when
// something could not be made; what could not is named.
bool setUp(App& app) {
    App::prepareScratchFolder();
    auto scratch = App::scratchFolder();
    if (!scratch) {
        complain("no private scratch folder");
        return false;
    }
    OpenedContent content = ContentStore::contentFor(app.currLang);
    content.scratch = ContentStore::scratchPicturesToWrite(true);
    ContentStore::openContent(content, false);
    if (content.error) {
        complain((content.contentOpened ? "cannot open the notes database: " : "cannot open ") + content.cause);
        return false;
    }
    app.imgDB = content.imgDB;
    app.imgDBLocalized = content.imgDBLocalized;
    app.txtDB = content.txtDB;
    app.notesDB = content.notesDB;
    app.ListItems = std::move(content.items);
    app.fontToUse = "Helvetica";

    // The program goes on without a scratch picture that its databases lack; a render lacking one
    // fails, as its pages would show a broken picture.
    bool ok = !content.scratchUnwritten;
    if (!ok)
        complain("the scratch pictures could not all be written into " + scratch->AbsolutePath());
    for (const std::string name :
         {"pulsendaProSmall", "ElectricalFrequencyLegend", "LaserFrequencyLegend", "ChromaticFrequencyLegend"}) {
        if (!scratch->Child(name + ".jpg")->Exists()) {
            complain("cannot write " + name + ".jpg into " + scratch->AbsolutePath());
            ok = false;
        }
    }
    return ok;
}

constexpr int kThumbW = 200, kThumbH = 150;

struct Rendered {
    std::string caption;
    PicturePtr thumbnail;
};

// Kept small: a full picture is several megabytes and the content has hundreds.
PicturePtr thumbnail(const Picture& p) {
    const double scale = std::min(double(kThumbW) / p.Width(), double(kThumbH) / p.Height());
    const int w = std::max(1, int(p.Width() * scale)), h = std::max(1, int(p.Height() * scale));
    auto thumb = Picture::New(w, h, 32);
    thumb->graphics().DrawPicture(p, 0, 0, w, h, 0, 0, p.Width(), p.Height());
    return thumb;
}

bool save(const PicturePtr& picture, const fs::path& path) {
    return picture && picture->SaveAsPNG(FolderItem(path.string()));
}

// Thumbnails in rows, each with its file name under it.
PicturePtr contactSheet(const std::vector<Rendered>& pictures) {
    const int columns = 8, thumbW = kThumbW, thumbH = kThumbH, captionH = 22, gap = 8;
    const int rows = std::max<int>(1, (int(pictures.size()) + columns - 1) / columns);
    const int cellW = thumbW + gap, cellH = thumbH + captionH + gap;
    auto sheet = Picture::New(columns * cellW + gap, rows * cellH + gap, 32);
    Graphics& g = sheet->graphics();
    g.ForeColor = Color(255, 255, 255);
    g.FillRect(0, 0, sheet->Width(), sheet->Height());
    g.TextFont = "Helvetica";
    g.TextSize = 11;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = *pictures[i].thumbnail;
        const int x = gap + int(i % columns) * cellW;
        const int y = gap + int(i / columns) * cellH;
        g.DrawPicture(p, x + (thumbW - p.Width()) / 2, y + (thumbH - p.Height()) / 2);
        g.ForeColor = Color(200, 200, 200);
        g.DrawRect(x, y, thumbW, thumbH);
        g.ForeColor = Color(0, 0, 0);
        g.DrawString(pictures[i].caption, x, y + thumbH + 15, thumbW, true);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    const fs::path out = fs::absolute(options.out);
    std::error_code ec;
    fs::create_directories(out, ec);
    std::string tempRoot;
    if (ec || !usePrivateFolders(out, tempRoot)) {
        std::fprintf(stderr, "conchiva-render: cannot prepare %s\n", out.c_str());
        return 1;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Runtime::init(argc, argv);

    int status = 0;
    {
        App app;
        app.resourcesFolder = App::getResourcesFolder();
        Strings::loadLangFilesFromDisk();
        app.currLang = options.language;
        if (!setUp(app)) {
            status = 1;
        } else {
            App::get().overlay.overlayFreqZones = options.overlay >= 0;
            App::get().overlay.currOverlayType = options.overlay >= 0 ? options.overlay : 0;
            app.searchText = options.search;

            std::vector<Rendered> sheet;
            int pages = 0, pictures = 0;
            for (const auto& item : app.ListItems) {
                const bool information = item->Name == "Information";
                if (item->IsBold && !information)
                    continue;
                const std::string base = item->ItemType + "-" + Str(int64_t(item->ID));
                if (information) {
                    auto legend = item->GetPicture(true);
                    if (save(legend, out / (base + ".png"))) {
                        sheet.push_back({base + ".png", thumbnail(*legend)});
                        ++pictures;
                    } else {
                        complain("cannot write " + base + ".png");
                        status = 1;
                    }
                }
                const int32_t startView = item->CurrPicture;
                for (int32_t view = 0; view < 4; ++view) {
                    if (item->PictureIDs[size_t(view)] == 0)
                        continue;
                    item->CurrPicture = view;
                    const std::string name = base + "-view" + Str(int64_t(view)) + ".png";
                    auto picture = item->GetPicture(true);
                    if (!save(picture, out / name)) {
                        complain("cannot write " + name);
                        status = 1;
                        continue;
                    }
                    sheet.push_back({name, thumbnail(*picture)});
                    ++pictures;
                }
                item->CurrPicture = startView;
                if (FolderItem((out / (base + ".html")).string()).WriteAllText(item->GetText())) {
                    ++pages;
                } else {
                    complain("cannot write " + base + ".html");
                    status = 1;
                }
            }
            if (!save(contactSheet(sheet), out / "contact-sheet.png")) {
                complain("cannot write contact-sheet.png");
                status = 1;
            }
            std::printf("conchiva-render: %d pictures, %d pages in %s\n", pictures, pages, out.c_str());
        }
        app.ListItems.clear();
        if (app.notesDB)
            app.notesDB->Close();
    }
    fs::remove_all(tempRoot, ec);
    Runtime::shutdown();
    return status;
}
