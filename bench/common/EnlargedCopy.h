// The enlarged copy: the bundle's resources folder with the text databases' charts, protocols and
// points (and their links) copied `factor` times, each copy's ids moved by a multiple of
// kCopyOffset and its names given the copy's number. Everything else is linked to the bundle.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

constexpr int64_t kCopyOffset = 100000;

bool makeEnlargedCopy(const std::filesystem::path& bundle, const std::filesystem::path& out, int factor);

} // namespace bench
