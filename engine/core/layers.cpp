/*
 * Looks layer names up through the installed resolver, if any.
 */
#include "engine/core/layers.h"

namespace engine {

int Layers::NameToLayer(std::string_view name) { return _resolver ? _resolver(name) : -1; }

}  // namespace engine
