#pragma once

#include "engine/render/camera_view.h"
#include "engine/render/image.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh_data.h"
#include "engine/render/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Frustum;
class Window;

// Handles are a slot and a generation: destroying a mesh or texture makes old handles dead,
// and a dead or default handle is simply not drawn (meshes) or drawn as white (textures).
struct MeshHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    [[nodiscard]] bool valid() const { return generation != 0; }
    bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    [[nodiscard]] bool valid() const { return generation != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// Draw order is the order of this list: opaque first, then blended.
enum class MaterialMode : std::uint8_t {
    Lit,          // directional light + ambient, opaque
    Unlit,        // colour * texture, opaque
    Transparent,  // lit, alpha blended, drawn back to front, no depth writes
    Additive,     // unlit, added onto the scene (glows, flashes), no depth writes
};

// What the renderer needs to know about a material for one draw.
struct DrawMaterial {
    Color color;
    TextureHandle texture;  // none: white
    MaterialMode mode = MaterialMode::Lit;
    // Metres one repeat of the texture covers when it is laid over the ground from above
    // instead of following the mesh's own coordinates; 0 for the mesh's.
    float tile = 0;
    // The ground's layers (see Material::cover): none on every other surface.
    TextureHandle cover{};
    TextureHandle mask{};
    float coverTile = 0;
    Float3 maskArea{0, 0, 1};
};

enum class FogMode : std::uint8_t { None, Linear, Exponential };

// Scene-wide lighting, fog and sky.
struct Environment {
    Color skyTop{0.30f, 0.48f, 0.78f, 1.0f};
    Color skyBottom{0.78f, 0.83f, 0.88f, 1.0f};
    Float3 lightDirection{0.35f, -1.0f, 0.45f};  // the way the light travels; need not be unit
    Color lightColor{1.0f, 0.96f, 0.90f, 1.0f};
    Color ambient{0.38f, 0.40f, 0.45f, 1.0f};
    FogMode fog = FogMode::None;
    Color fogColor{0.78f, 0.83f, 0.88f, 1.0f};
    float fogStart = 50.0f;     // linear fog: no fog nearer than this
    float fogEnd = 400.0f;      // linear fog: only fog beyond this
    float fogDensity = 0.01f;   // exponential fog, per unit of distance
    // Faces turned down get the ambient light times this (light thrown back by the ground);
    // faces turned up get all of it (the sky's).
    Color groundBounce{0.62f, 0.52f, 0.40f, 1.0f};
    // Light is summed in linear space, scaled by this and tone mapped for the screen.
    float exposure = 1.0f;
    // The sun's disc and glow in the sky, and the far hills on the horizon (height in degrees
    // above it at their highest; 0: none). The hills' outline is a sum of waves from the seed.
    float sunSize = 0.6f;  // degrees, the disc's radius
    Color hillsColor{0.55f, 0.60f, 0.62f, 1.0f};
    float hillsHeight = 0.0f;
    float hillsSeed = 1.0f;
};

// What the sun's shadows cost: texels a side of the map (0: no shadows) and how far along a
// camera's view they reach (see FitShadow).
struct ShadowSettings {
    int resolution = 2048;
    float reach = 45.0f;
};

// Counted from BeginFrame() over every Render() of the frame.
struct RenderStats {
    int submitted = 0;
    int culled = 0;     // outside the camera's frustum
    int drawCalls = 0;  // scene meshes only (not sky, overlay or the final stretch)
    int instances = 0;  // objects drawn
    int overlayDrawCalls = 0;
    int billboards = 0;          // particle quads drawn
    int billboardDrawCalls = 0;
    int worldQuads = 0;          // world quads drawn (3D text)
    int worldQuadDrawCalls = 0;
    int shadowDrawCalls = 0;     // meshes drawn into the sun's shadow map
};

// One camera-facing square (a particle): centre in world space, edge length in world units.
struct Billboard {
    Float3 position;
    float size = 1.0f;
    Color color;
};

// A corner of a quad placed in the world (3D text): position in the space of the model matrix
// it is submitted with, texture coordinate, colour.
struct WorldVertex {
    Float3 position;
    Float2 uv;
    Color color;
};

// A corner of a 2D overlay quad, in window pixels from the bottom left.
struct Vertex2D {
    Float2 position;
    Float2 uv;
    Color color;
};

// The GL 3.3 forward renderer. A frame is:
//   BeginFrame(); Submit(...) for every object to draw; Render(camera) for each camera in
//   depth order; BeginOverlay(); DrawQuads2D(...) for the UI; [ReadPixels();] window.Swap().
// Objects with the same mode, texture and mesh share one instanced draw call whatever their
// colour, which travels per instance.
class Renderer {
public:
    // Needs the window's GL context to be current, and the window to outlive it; throws
    // engine::Error if its shaders fail.
    explicit Renderer(Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Every program's sources as LinkProgram gets them (no version line), for checking them
    // against each target's compiler.
    struct ShaderSource {
        std::string name;
        std::string vertex;
        std::string fragment;
    };
    [[nodiscard]] static std::vector<ShaderSource> ShaderSources();

    [[nodiscard]] MeshHandle CreateMesh(const MeshData& mesh);
    // Replaces the mesh's geometry; live handles keep working.
    void UpdateMesh(MeshHandle handle, const MeshData& mesh);
    void DestroyMesh(MeshHandle handle);
    // Local bounds of a live mesh; a zero box for a dead one.
    [[nodiscard]] Aabb mesh_bounds(MeshHandle handle) const;

    // channels: 1 (coverage, reads as white with that alpha: font atlases) or 3/4 (images,
    // mipmapped). Coordinates outside [0, 1] clamp to the edge pixels. Rows top first; pixels
    // may be null to fill later.
    [[nodiscard]] TextureHandle CreateTexture(int width, int height, int channels,
                                              const std::uint8_t* pixels);
    // Replaces a width x height region at (x, y), rows top first, same channel count.
    void UpdateTexture(TextureHandle handle, int x, int y, int width, int height,
                       const std::uint8_t* pixels);
    void DestroyTexture(TextureHandle handle);

    [[nodiscard]] Environment& environment() { return _environment; }
    [[nodiscard]] const Environment& environment() const { return _environment; }

    // Resolution of the scene relative to the window, clamped to 0.1..1; the UI stays sharp.
    void set_render_scale(float scale);
    [[nodiscard]] float render_scale() const { return _renderScale; }
    void set_shadows(const ShadowSettings& shadows) { _shadows = shadows; }
    [[nodiscard]] const ShadowSettings& shadows() const { return _shadows; }
    // Off: one draw call per object, for comparison in benchmarks.
    void set_instancing(bool enabled) { _instancing = enabled; }
    [[nodiscard]] bool instancing() const { return _instancing; }

    // Starts a frame: empties the queue, zeroes the stats, sizes the scene target.
    void BeginFrame();
    // Queues one object for this frame's cameras. Returns its number in this frame for
    // WasDrawn(), or kNotQueued for a destroyed mesh.
    std::uint32_t Submit(MeshHandle mesh, const DrawMaterial& material, const Mat4& model);
    // Queues camera-facing squares for this frame's cameras, drawn after the scene's surfaces
    // with depth test but no depth writes. Only Transparent (alpha) and Additive modes blend;
    // others draw as Transparent. Without a texture each square is a soft round dot.
    void SubmitBillboards(std::span<const Billboard> billboards, TextureHandle texture,
                          MaterialMode mode);
    // Queues alpha-blended quads, four corners each in order around the quad, for this frame's
    // cameras; the corners are in the space model places in the world. Drawn after the scene's
    // surfaces and before particles, depth-tested without depth writes, both faces, unlit but
    // fogged; each call is one batch and batches go far to near. Texture none: white; a
    // single-channel texture is coverage, so glyph atlases tint by the vertex colour.
    void SubmitWorldQuads(std::span<const WorldVertex> vertices, TextureHandle texture,
                          const Mat4& model = Mat4::Identity());
    // Called at the end of every BeginFrame, once the queue is empty: a drawer the render
    // system does not walk for (3D text) queues its world quads for the frame from here. Its
    // owner empties it before going.
    std::function<void(Renderer&)> onBeginFrame;
    // Whether any camera of this frame so far had the object in view (not culled).
    [[nodiscard]] bool WasDrawn(std::uint32_t submission) const;
    static constexpr std::uint32_t kNotQueued = 0xffffffffu;
    // Draws the queue as seen by the camera into the scene target.
    void Render(const CameraView& camera);
    // Stretches the scene onto the window and binds the window at full size for 2D drawing.
    void BeginOverlay();
    // Alpha-blended quads, four corners each (in order around the quad); texture none: white.
    void DrawQuads2D(std::span<const Vertex2D> vertices, TextureHandle texture = {});

    // Waits until everything queued so far is drawn: for timing a frame without the wait for
    // the screen's refresh.
    void Finish() const;

    // The window's pixels as they will be shown (call after BeginOverlay, before Swap).
    [[nodiscard]] Image ReadPixels() const;

    [[nodiscard]] const RenderStats& stats() const { return _stats; }
    // Unique for the life of the process, so GPU copies made by one renderer are never used
    // with another one that happens to live at the same address later.
    [[nodiscard]] std::uint64_t serial() const { return _serial; }
    // The live renderer with this serial, or null once it has been destroyed.
    [[nodiscard]] static Renderer* FindBySerial(std::uint64_t serial);
    // Size of the scene target in pixels (window size times render scale).
    [[nodiscard]] int scene_width() const { return _sceneWidth; }
    [[nodiscard]] int scene_height() const { return _sceneHeight; }

private:
    struct Impl;

    void ResizeSceneTarget();
    void DrawSky(const CameraView& camera, int viewportWidth, int viewportHeight);
    void DrawLens(float strength, int viewportWidth, int viewportHeight);
    void DrawShadowMap(const CameraView& camera, float aspect);
    void DrawBillboards(const CameraView& camera, const Mat4& viewProjection, const Frustum& frustum);
    void DrawWorldQuads(const CameraView& camera, const Mat4& view, const Mat4& viewProjection,
                        const Frustum& frustum);

    Window& _window;
    std::unique_ptr<Impl> _impl;
    Environment _environment;
    ShadowSettings _shadows;
    float _renderScale = 1.0f;
    bool _instancing = true;
    int _sceneWidth = 0;
    int _sceneHeight = 0;
    RenderStats _stats;
    std::uint64_t _serial = 0;
};

}  // namespace engine
