#include "engine/ui/text_mesh.h"

namespace engine {
namespace {

std::vector<TextMesh*>& ActiveList() {
    static std::vector<TextMesh*> list;
    return list;
}

}  // namespace

TextMesh::TextMesh(const TextMesh& other)
    : Component(other),
      text(other.text),
      characterSize(other.characterSize),
      fontSize(other.fontSize),
      color(other.color),
      horizontalAlignment(other.horizontalAlignment),
      verticalAlignment(other.verticalAlignment) {}

TextMesh::~TextMesh() { Leave(); }

const std::vector<TextMesh*>& TextMesh::active() { return ActiveList(); }

void TextMesh::OnActivate() {
    if (_activeIndex >= 0) return;
    _activeIndex = static_cast<int>(ActiveList().size());
    ActiveList().push_back(this);
}

void TextMesh::OnDeactivate() { Leave(); }

void TextMesh::OnDestroy() { Leave(); }

void TextMesh::Leave() {
    if (_activeIndex < 0) return;
    auto& list = ActiveList();
    // Swap the last one into the gap: leaving is O(1) even when a whole scene goes.
    const auto i = static_cast<std::size_t>(_activeIndex);
    list[i] = list.back();
    list[i]->_activeIndex = _activeIndex;
    list.pop_back();
    _activeIndex = -1;
}

}  // namespace engine
