#pragma once

class Player;

// Something the player can start using by looking at it and pressing "Use" (the launcher, the
// car). The object takes over from there: it switches off what the player may do and gives it
// back when it lets the player go.
class IUseable {
public:
    virtual ~IUseable() = default;
    virtual void OnUse(Player* player) = 0;
};
