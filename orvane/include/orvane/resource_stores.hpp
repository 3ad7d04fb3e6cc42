#pragma once
// The engine's three data stores. All hold the same package-source list; the
// back-ends connect their prepared stores to them when they are made.

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/shader.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

namespace orvane {

struct ResourceStores {
    datapack::DataStore<datapack::Sheet> sheets;
    datapack::DataStore<datapack::Shader> shaders;
    datapack::DataStore<datapack::Sound> sounds;
};

} // namespace orvane
