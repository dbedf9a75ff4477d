// The start-up's care of the per-user folder (App::preparePerUserFolder) when the folder holds
// thousands of the user's own files beside the program's: it makes only the program's files private,
// by name, so it should cost what the floor does. The floor is the folder with only the program's files.
#include "Groups.h"
#include "bench/common/BenchSession.h"

#include "core/App.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bench {

namespace {

void userFolderBench(benchmark::State& state, int otherFiles) {
    char pattern[] = "/tmp/conchiva-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string root = pattern;
    const std::string folder = root + "/" + kAppFolderName;
    std::filesystem::create_directories(folder);
    for (const char* name : {"notes.db", "stat.dat", "currlang.dat"})
        std::ofstream(folder + "/" + name) << "x";
    for (int i = 0; i < otherFiles; ++i)
        std::ofstream(folder + "/photo-" + std::to_string(i) + ".jpg") << "x";
    {
        const DataHomeAt own(root);
        for (auto _ : state)
            App::preparePerUserFolder();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
void BM_UserFolderFloorOwnFilesOnly(benchmark::State& state) { userFolderBench(state, 0); }
void BM_UserFolderWithOtherFiles(benchmark::State& state) { userFolderBench(state, int(state.range(0))); }

} // namespace

void registerUserFolderGroup() {
    registerMeasure("UserFolder/floor:OwnFilesOnly", BM_UserFolderFloorOwnFilesOnly, benchmark::kMicrosecond);
    registerMeasure("UserFolder/WithOtherFiles", BM_UserFolderWithOtherFiles, benchmark::kMicrosecond)
        ->ArgName("files")
        ->Arg(2000)
        ->Arg(10000);
}

} // namespace bench
