#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace davezor {

// Bounds on a stored record (the configuration, the statistics) before it is parsed. The
// largest real one, thirty days of statistics with a one-minute rhythm around the clock, is
// under a megabyte, four levels deep and holds about 50 000 values; anything past these
// bounds was not written by the program, and parsing it could cost seconds and gigabytes.
inline constexpr std::size_t maxStoredRecordBytes = 4 * 1024 * 1024;
inline constexpr int maxStoredRecordDepth = 16;
inline constexpr std::size_t maxStoredRecordValues = 256 * 1024;

// Whether `bytes` is within the bounds above; a single pass over the text, no allocation.
bool withinStoredRecordBounds(std::string_view bytes);

// Parses a stored record; discarded (as a syntax error is) when it is past the bounds.
nlohmann::json parseStoredRecord(std::string_view bytes);

}  // namespace davezor
