#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"

#include <string>

// Named analytics events: once per installation or every time, and web links whose host is
// reported once. Event names come from the scenes' wiring.
class Analytics : public engine::Asset {
public:
    // Activates the service once per application start, before the first scene; the app's
    // start-up hook calls it after the preference store is open.
    static void Activate();

    // Reports the event at most once per installation (the guard is stored before the report,
    // so a failed report is not retried).
    static void SendMessage(const std::string& message);
    // Reports the event on every call.
    static void SendMessageMultiply(const std::string& message);
    // Reports the link's host once, then opens the link. A link with fewer than two "/" raises
    // engine::Error before anything happens; one the platform refuses raises it from the opener.
    static void OpenURL(const std::string& url);

    static void Register(engine::TypeBuilder<Analytics>& t);

private:
    // True exactly once per installation.
    static bool IsFirstLaunch();
};
