#pragma once

#include "engine/core/component.h"
#include "engine/data/registry.h"

// Puts the build's version into placeholder 0 of the translated text on its object.
class Version : public engine::Component {
public:
    static void Register(engine::TypeBuilder<Version>& t);

protected:
    void OnStart() override;
};
