/*
 * Describes the render components, and the small records and enums they hold, to the type
 * registry, so that data can name and set their fields. Each RegisterType overload lists one
 * type's fields on its TypeBuilder; RegisterRenderTypes asks for the components' reflections and
 * installs the material and mesh loaders, once per run. The strings are the names data refers to
 * and do not follow the C++ identifiers by themselves, so renaming one breaks data that uses it.
 */
#include "engine/render/render_registration.h"

#include "engine/data/registry.h"
#include "engine/render/camera.h"
#include "engine/render/grass_field.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_value.h"
#include "engine/render/particle_effect.h"

namespace engine {

// The enumerators are listed by hand, so one added to an enum has to be added here as well.
CROSSWIRE_ENUM(CameraClear, Sky, DepthOnly, Nothing)
CROSSWIRE_ENUM(FogMode, None, Linear, Exponential)
CROSSWIRE_ENUM(ParticleEffect::SimulationSpace, Local, World)
CROSSWIRE_ENUM(ParticleEffect::StopAction, None, Destroy)

// The interface's colour record is "Color"; the renderer's linear colour has the same fields.
void RegisterType(TypeBuilder<Color>& t) {
    t.Name("LinearColor").Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
}

void RegisterType(TypeBuilder<ViewportRect>& t) {
    t.Name("ViewportRect")
        .Field("x", &ViewportRect::x)
        .Field("y", &ViewportRect::y)
        .Field("width", &ViewportRect::width)
        .Field("height", &ViewportRect::height);
}

void RegisterType(TypeBuilder<ParticleEffect::Burst>& t) {
    // ParticleEffect::bursts is a vector of these records, so the element type needs a description
    // of its own.
    t.Name("ParticleBurst").Field("time", &ParticleEffect::Burst::time).Field("count", &ParticleEffect::Burst::count);
}

void RegisterType(TypeBuilder<GrassClearing>& t) {
    t.Name("GrassClearing")
        .Field("x", &GrassClearing::x)
        .Field("z", &GrassClearing::z)
        .Field("halfX", &GrassClearing::halfX)
        .Field("halfZ", &GrassClearing::halfZ);
}
void RegisterType(TypeBuilder<GrassField>& t) {
    // shown goes through its getter and setter instead of a plain member, so writing it runs
    // set_shown. The setter is an entry point too, which lets it be called by name.
    t.Name("GrassField")
        .Field("mesh", &GrassField::mesh)
        .Field("material", &GrassField::material)
        .Field("radius", &GrassField::radius)
        .Field("spacing", &GrassField::spacing)
        .Field("density", &GrassField::density)
        .Field("height", &GrassField::height)
        .Field("minScale", &GrassField::minScale)
        .Field("maxScale", &GrassField::maxScale)
        .Field("seed", &GrassField::seed)
        .Field("clearings", &GrassField::clearings)
        .Property("shown", &GrassField::shown, &GrassField::set_shown)
        .EntryPoint("set_shown", &GrassField::set_shown);
}
void RegisterType(TypeBuilder<Camera>& t) {
    // rect and clear rely on the descriptions of ViewportRect and CameraClear above.
    t.Name("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect)
        .Field("clear", &Camera::clear)
        .Field("lens", &Camera::lens);
}

void RegisterType(TypeBuilder<MeshRenderer>& t) {
    t.Name("MeshRenderer").Field("mesh", &MeshRenderer::mesh).Field("materials", &MeshRenderer::materials);
}

void RegisterType(TypeBuilder<Light>& t) {
    // Ambient light, fog, sky and hills are here beside the sun itself, because the render step
    // takes its whole environment from one Light.
    t.Name("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambient", &Light::ambient)
        .Field("fog", &Light::fog)
        .Field("fogColor", &Light::fogColor)
        .Field("fogDensity", &Light::fogDensity)
        .Field("fogStart", &Light::fogStart)
        .Field("fogEnd", &Light::fogEnd)
        .Field("skyTop", &Light::skyTop)
        .Field("skyBottom", &Light::skyBottom)
        .Field("groundBounce", &Light::groundBounce)
        .Field("exposure", &Light::exposure)
        .Field("sunSize", &Light::sunSize)
        .Field("hillsColor", &Light::hillsColor)
        .Field("hillsHeight", &Light::hillsHeight)
        .Field("hillsSeed", &Light::hillsSeed);
}

void RegisterType(TypeBuilder<ParticleEffect>& t) {
    // Copies of an effect go through this table, so a setting missing here would be back at its
    // default in each copy. The running state (particles, time, emission debt) is not listed, and
    // a copy therefore starts without it.
    t.Name("ParticleEffect")
        .Field("duration", &ParticleEffect::duration)
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("spreadAngle", &ParticleEffect::spreadAngle)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("sizeOverLifeStart", &ParticleEffect::sizeOverLifeStart)
        .Field("sizeOverLifeEnd", &ParticleEffect::sizeOverLifeEnd)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("endColor", &ParticleEffect::endColor)
        .Field("gravityModifier", &ParticleEffect::gravityModifier)
        .Field("rateOverTime", &ParticleEffect::rateOverTime)
        .Field("rateOverDistance", &ParticleEffect::rateOverDistance)
        .Field("direction", &ParticleEffect::direction)
        .Field("offset", &ParticleEffect::offset)
        .Field("drift", &ParticleEffect::drift)
        .Field("drag", &ParticleEffect::drag)
        .Field("linger", &ParticleEffect::linger)
        .Field("bursts", &ParticleEffect::bursts)
        .Field("simulationSpace", &ParticleEffect::simulationSpace)
        .Field("stopAction", &ParticleEffect::stopAction)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .Field("material", &ParticleEffect::material)
        .EntryPoint("Play", &ParticleEffect::Play)
        .EntryPoint("Stop", &ParticleEffect::Stop);
}

void RegisterRenderTypes() {
    // A function-local static is initialised once, even when several threads call, so a second
    // call registers nothing again. The lambda returns true just to give the static a value.
    static const bool registered = [] {
        (void)ReflectionOf<Camera>();
        (void)ReflectionOf<MeshRenderer>();
        (void)ReflectionOf<Light>();
        (void)ReflectionOf<ParticleEffect>();
        (void)ReflectionOf<GrassField>();
        // A .json file asked for as a Material is read by Material::FromFile.
        Assets::RegisterLoader<Material>({".json"}, [](const std::filesystem::path& file) { return Material::FromFile(file); });
        RegisterMeshAsset();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
