#pragma once
// Shared body of the loader fuzzers: serves the input as the one file of a
// package in memory, loads it with the item kind's loader, and aborts on
// anything but an item that holds together or a decoding failure.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <orvane_datapack/data_error.hpp>

#include "datapack_fixtures.hpp"

namespace fuzz {

template <typename Item, typename Check>
int load_one(const std::uint8_t* data, std::size_t size, const std::string& name, Check check) {
    namespace od = orvane::datapack;
    datapack_test::MemorySource source;
    source.add("fuzz", std::string(Item::folder_name()), name,
               datapack_test::Bytes(data, data + size));
    auto item = Item::load(source, "fuzz", name);
    if (item) {
        if (!check(*item)) {
            std::fprintf(stderr, "loaded item breaks its invariants\n");
            std::abort();
        }
        return 0;
    }
    // A file that opens can only fail to decode.
    if (item.error().kind != od::DataError::Kind::BadData) {
        std::fprintf(stderr, "unexpected error: %s\n", item.error().to_string().c_str());
        std::abort();
    }
    return 0;
}

} // namespace fuzz
