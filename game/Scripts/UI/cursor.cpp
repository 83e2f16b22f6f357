/*
 * Sets the engine pointer's lock and visibility in one call, so the two always change together
 * here.
 */
#include "game/Scripts/UI/cursor.h"

#include "engine/ui/cursor.h"

void Cursor::Lock(bool value) {
    engine::Cursor::SetLocked(value);
    engine::Cursor::set_visible(!value);
}

void Cursor::Register(engine::TypeBuilder<Cursor>& t) { t.Name("Cursor").StaticEntryPoint("Lock", &Cursor::Lock); }

CROSSWIRE_REGISTER(Cursor)
