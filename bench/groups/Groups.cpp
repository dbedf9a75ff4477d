/*
 * Registers every group's measures with Google Benchmark, each timed by the wall clock in its own
 * unit.
 */
#include "Groups.h"

namespace bench {

benchmark::internal::Benchmark* registerMeasure(const char* name, void (*fn)(benchmark::State&),
                                                benchmark::TimeUnit unit) {
    return benchmark::RegisterBenchmark(name, fn)->Unit(unit)->UseRealTime();
}

void registerAll() {
    // Registration order is the order the groups run.
    registerSelectGroup();
    registerSearchGroup();
    registerStartAndLanguageGroups();
    registerUserFolderGroup();
    registerNotesCheckGroup();
}

} // namespace bench
