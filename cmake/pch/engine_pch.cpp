// The translation unit that carries the engine's precompiled header (cmake/CrosswirePch.cmake).
