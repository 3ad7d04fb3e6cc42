#include "orvane/bit_array_set.hpp"

#include <orvane_core/panic.hpp>

namespace orvane {

// Panics on an insert beyond the fixed capacity, naming both numbers.
void BitArraySet::fail_insert(std::uint64_t n) {
    ORVANE_PANIC("BitArraySet can only handle {} entries. Insert to {} requested.", capacity, n);
}

} // namespace orvane
