/*
 * Turns each PreparedStoreError value into text: a bare name from kind_name, a sentence from
 * describe; any other value gives "Unknown" from both.
 */
#include "orvane_datapack/prepared_store.hpp"

namespace orvane::datapack {

std::string_view kind_name(PreparedStoreError error) {
    switch (error) {
    case PreparedStoreError::AlreadyConnected: return "AlreadyConnected";
    case PreparedStoreError::WrongDataStore: return "WrongDataStore";
    }
    return "Unknown";
}

std::string_view describe(PreparedStoreError error) {
    switch (error) {
    case PreparedStoreError::AlreadyConnected:
        return "The provided DataStore is already associated with a PreparedStore.";
    case PreparedStoreError::WrongDataStore:
        return "The provided DataStore is not the one used to create this PreparedStore.";
    }
    return "Unknown";
}

} // namespace orvane::datapack
