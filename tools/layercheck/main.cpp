// Fails (exit 1) when a source under engine/, game/ or app/ includes a header its module may not
// build on, or when docs/architecture.md no longer shows the layer graph.
#include "tools/layercheck/layer_check.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layercheck <source root>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const layercheck::Graph graph = layercheck::ReadGraph(root);
    if (graph.deps.size() <= 2) {
        std::fprintf(stderr, "layercheck: no engine modules found in %s/engine/CMakeLists.txt\n", argv[1]);
        return 2;
    }
    std::vector<layercheck::Violation> found = layercheck::CheckIncludes(root, graph);
    for (auto& v : layercheck::CheckDocs(root, graph)) found.push_back(std::move(v));
    for (const auto& v : found) std::printf("%s:%d: %s\n", v.file.c_str(), v.line, v.message.c_str());
    if (!found.empty()) return 1;
    std::printf("layercheck: every include follows the layer graph\n");
    return 0;
}
