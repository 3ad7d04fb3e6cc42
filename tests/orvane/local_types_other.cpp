#include "local_types_other.hpp"

namespace local_types_test {
namespace {

// Four times the size of the test file's Pos: a store or value of one handed
// out as the other's reads and writes beyond its allocation.
struct Pos {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
};

} // namespace

namespace other {

std::string_view pos_name() {
    return orvane::type_name<Pos>();
}

orvane::TypeId pos_id() {
    return orvane::type_id<Pos>();
}

orvane::TypeId pos_store_id() {
    return orvane::type_id<orvane::ComponentStore<Pos>>();
}

void put_pos(orvane::SceneComponents& components, orvane::Entity owner, double value) {
    components.store_mut<Pos>()->add(owner,
                                     orvane::make_component(Pos{value, value, value, value}));
}

std::optional<double> pos_of(orvane::SceneComponents& components, orvane::Entity owner) {
    const Pos* pos = components.store<Pos>()->lookup(owner);
    if (pos == nullptr) return std::nullopt;
    return pos->w;
}

void with_pos(orvane::SpawnBuilder& builder, double value) {
    builder.with(Pos{value, value, value, value});
}

double& global_pos(orvane::GlobalData& globals) {
    return globals.get<Pos>().w;
}

} // namespace other
} // namespace local_types_test
