// Every wait of the table in its order: the start-up, the selection and the memory at 1x, the typing
// with and without the probe waiting, the language switch, then the typing and the start-up on the
// 10x copy, and last the online waits, which end with the main window closed.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/EnlargedCopy.h"
#include "bench/common/LoopbackServers.h"
#include "bench/common/WaitTable.h"

#include "core/App.h"
#include "platform/FolderItem.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace bench {

void measureUserWaits(const char* self, const std::string& tempRoot) {
    SilentServer silent;
    const auto bundle = App::get().resourcesFolder;
    measureStartup(self, "1x", self);
    measureSelection("1x");
    measureMemory(self);
    measureTyping("1x", nullptr);
    measureTyping("1x", &silent);
    measureLanguageSwitch();
    const fs::path enlarged = fs::path(tempRoot) / "enlarged" / "Resources";
    if (makeEnlargedCopy(bundle->AbsolutePath(), enlarged, 10)) {
        useResources(std::make_shared<FolderItem>(enlarged.string()));
        std::printf("10x content: %zu entries\n", App::get().ListItems.size());
        measureTyping("10x", nullptr);
        measureTyping("10x", &silent);
        // The program finds its resources beside the folder of its executable.
        const fs::path copy = enlarged.parent_path() / "bin" / "conchiva-bench";
        std::error_code ec;
        fs::create_directories(copy.parent_path(), ec);
        fs::copy_file(fs::canonical(self), copy, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            measureStartup(self, "10x", copy.string());
        useResources(bundle);
    } else {
        std::fprintf(stderr, "conchiva-bench: cannot make the enlarged copy\n");
    }
    measureQuitUnreachable(silent);
    printMemoryShares();
    measureOnlineWaits(silent);
    printTable();
    printStartupBreakdowns();
}

} // namespace bench
