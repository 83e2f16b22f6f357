/*
 * Keeps a process-wide list of active text meshes; the destructor also removes its mesh, so the
 * list keeps no pointer to a destroyed one.
 */
#include "engine/ui/text_mesh.h"

namespace engine {
namespace {

ActiveRegistry<TextMesh>& Shown() {
    static ActiveRegistry<TextMesh> list;
    return list;
}

}  // namespace

TextMesh::~TextMesh() { Shown().Remove(_slot); }

const ActiveRegistry<TextMesh>& TextMesh::active() { return Shown(); }

void TextMesh::OnActivate() { Shown().Add(this, _slot); }

void TextMesh::OnDeactivate() { Shown().Remove(_slot); }

}  // namespace engine
