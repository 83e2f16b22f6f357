#pragma once

#include <string>

namespace app {

// How the map ended: the first win or loss a GameController of the running scene announces.
class OutcomeWatch {
public:
    // Call after each frame: listens to the controllers of each scene as it comes (the menu has
    // none; the map does).
    void Frame();
    // Listens to the controllers of the scene running now.
    void Attach();
    [[nodiscard]] bool decided() const { return !_result.empty(); }
    // "win", "lose", or empty while undecided.
    [[nodiscard]] const std::string& result() const { return _result; }

private:
    void Decide(const char* result);

    std::string _result;
    int _scene = -2;
};

}  // namespace app
