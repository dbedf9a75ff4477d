// The Google Benchmark groups, each measured against its floor: selecting an entry, filling the list,
// the set-up at start and at a language change, the per-user folder's care and the start's look at a
// big notes file.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Registers every group, in the order they run; each group's floor is measured first.
void registerAll();

// One measurement of a group, timed by the wall clock.
benchmark::internal::Benchmark* registerMeasure(const char* name, void (*fn)(benchmark::State&),
                                                benchmark::TimeUnit unit);

void registerSelectGroup();
void registerSearchGroup();
void registerStartAndLanguageGroups();
void registerUserFolderGroup();
void registerNotesCheckGroup();

} // namespace bench
