#pragma once

// An object that wants to know when the player's taker carries it off and sets it down again.
class ITAP {
public:
    virtual ~ITAP() = default;
    // Before the object is copied and switched off: what it changes on itself is carried over
    // into the carried copy and the preview.
    virtual void OnTake() = 0;
    // After the object has been moved to its new place and switched on again.
    virtual void OnPut() = 0;
};
