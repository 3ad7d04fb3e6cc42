#pragma once
// The name of an item inside its DataStore: its slot number. Ids are counted
// per store from 1; 0 never names an item.

#include <cstdint>

namespace orvane::datapack {

using DataId = std::uint64_t;

} // namespace orvane::datapack
