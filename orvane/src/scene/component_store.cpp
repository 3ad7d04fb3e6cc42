/*
 * A store that holds nothing: every add and remove returns false, and it names no component type.
 */
#include "orvane/component_store.hpp"

namespace orvane {

bool PlaceholderStore::add(Entity, std::unique_ptr<AnyComponent>) {
    return false;
}

bool PlaceholderStore::remove(Entity) {
    return false;
}

TypeId PlaceholderStore::store_type() const {
    return type_id<PlaceholderStore>();
}

std::string_view PlaceholderStore::component_type_name() const {
    return "(no component type)";
}

} // namespace orvane
