/*
 * Draws queued meshes, particles and world quads with OpenGL, then 2D quads over them. BeginFrame
 * empties the queues and picks the target, the Submit calls fill them, and Render draws them for
 * one camera, as often as there are cameras. Within Render the shadow map comes first, then sky,
 * sorted meshes, world quads, billboards and lens. BeginOverlay brings a scaled scene to the
 * window, and DrawQuads2D draws on top at once. Impl holds the GL objects, queues and scratch
 * buffers these steps share. The GL context has to be current throughout, in the destructor too.
 */
#include "engine/render/renderer.h"

#include "engine/core/bit_cast.h"
#include "engine/core/log.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_program.h"
#include "engine/render/shadow_fit.h"
#include "engine/render/slot_pool.h"
#include "engine/render/window.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

// Vertex attribute locations shared by the scene shader and every mesh's vertex array.
enum Attribute : GLuint {
    // These numbers repeat the layout(location = ...) values in kSceneVertex and kShadowVertex;
    // changing one side alone feeds data to the wrong input. A mat4 input takes four locations in
    // a row and a mat3 three, which is why kNormalMatrix starts at 7 and kColor at 10.
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kModel = 3,         // four columns: 3..6
    kNormalMatrix = 7,  // three columns: 7..9
    kColor = 10,
    kTiling = 11,
};

// Points attribute `index` of the bound vertex array at `components` floats, `offset` bytes into
// each `stride`-byte element of the bound buffer; per instance instead of per vertex if asked.
void FloatAttribute(GLuint index, GLint components, GLsizei stride, std::size_t offset, bool perInstance = false) {
    // glVertexAttribPointer records the buffer that is bound to GL_ARRAY_BUFFER at the moment of
    // the call, so the caller binds the vertex array and the right buffer first.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    // Without perInstance the divisor stays as it was and is not reset to 0. BindInstances depends
    // on that: UploadMesh sets the divisors once, and later calls just move the pointers.
    if (perInstance) glVertexAttribDivisor(index, 1);
}

// A vertex array for quads of V (position, uv, colour at locations 0, 1, 2) over its own
// vertex and index buffers.
template <typename V>
void MakeQuadVertexArray(GLuint& vao, GLuint& vertexBuffer, GLuint& indexBuffer) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Taken from the type, so one template serves both layouts: two floats for a position on the
    // screen, three for one in the world.
    constexpr GLint kPositionComponents = sizeof(V::position) / sizeof(float);
    FloatAttribute(0, kPositionComponents, sizeof(V), offsetof(V, position));
    FloatAttribute(1, 2, sizeof(V), offsetof(V, uv));
    FloatAttribute(2, 4, sizeof(V), offsetof(V, color));
    // The index buffer is not attached yet. WriteQuadIndices binds it while this vertex array is
    // bound, and that is what ties the two together.
    glBindVertexArray(0);
}

// Per instance: model matrix (16), normal matrix columns (9), colour (4), ground tiling (1).
constexpr int kInstanceFloats = 30;
// 30 floats of 4 bytes make 120 bytes from one instance to the next. PackInstances writes this
// layout, while BindInstances and SetInstanceConstants read it at offsets 0, 16, 25 and 29, so all
// of them change together.
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);

// Matrices, colour and tiling arrive as attributes and not as uniforms, so one draw can cover many
// instances. vShadow goes from the light's clip range -1..1 to the 0..1 of texture coordinates and
// depth; there is no divide by w, so uShadowMatrix has to be an orthographic projection. The 1e-6
// keeps normalize from dividing by zero when a normal is zero.
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aTiling;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;  // world units a point moves along its normal before the look-up
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
out float vTiling;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    vTiling = aTiling;
    // Looking the map up a little off the surface keeps a face from shadowing itself.
    vec3 n = normalize(vNormal + vec3(0.0, 1e-6, 0.0));
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

// The sun's shadow map: depth only, from the same instance data as the scene.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// Nothing to output: the shadow framebuffer has no colour attachment, and depth is written without
// the shader's help.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// The scene's light and fog, shared by every shader that draws in the world: each fragment
// source is this, then its own body.
constexpr const char* kFogAndLight = R"(
uniform vec3 uCameraPosition;
uniform int uFogMode;  // FogMode: 0 none, 1 linear, 2 exponential
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, density
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uBounce;
uniform float uExposure;
uniform float uNearFade;  // glows and particles nearer than this fade out
// Glows and smoke right at the lens would fill the view with one colour: they fade out over
// the last stretch before the camera (longer for narrow lenses, which magnify them).
float NearFade(vec3 world) {
    return smoothstep(uNearFade * 0.5, uNearFade, length(world - uCameraPosition));
}
// How much of a surface at this world point shows through the fog (1: all of it).
float FogVisibility(vec3 world) {
    float distance = length(world - uCameraPosition);
    if (uFogMode == 1) return clamp((uFog.y - distance) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return exp(-uFog.z * distance);
    return 1.0;
}
// Added light fades out in fog instead of turning into fog colour.
vec3 Fogged(vec3 rgb, vec3 world, bool additive) {
    float visibility = FogVisibility(world);
    return additive ? rgb * visibility : mix(uFogColor, rgb, visibility);
}
// Linear light to the screen: exposure, a filmic curve that rolls highlights off instead of
// clipping them, and back to display gamma (2 is close enough to the screen's and cheap).
vec3 ToneMapped(vec3 light) {
    vec3 x = light * uExposure;
    vec3 curve = (x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14);
    return sqrt(clamp(curve, 0.0, 1.0));
}
// The sun's diffuse light (times how much of it the shadow map lets through) and the ambient
// light, the sky's from above and the ground's bounce from below, on a surface whose colour is
// given for the screen.
vec3 Lit(vec3 rgb, vec3 normal, float sunlit) {
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, uToLight), 0.0) * sunlit;
    vec3 ambient = uAmbient * mix(uBounce, vec3(1.0), n.y * 0.5 + 0.5);
    return ToneMapped(rgb * rgb * (ambient + uLightColor * diffuse));
}
)";

// The shared source goes in front because GLSL needs functions and uniforms declared before their
// use. A body joined this way calls NearFade, Fogged or Lit directly and must not declare the same
// uniforms again.
std::string WorldFragment(const char* body) { return std::string(kFogAndLight) + body; }

// main takes the colour from the texture, or from Ground when the tiling is above zero, lights it,
// fades additive surfaces near the lens and applies fog last. Tone mapping sits inside Lit, so an
// unlit colour passes as given and the fog colour is mixed in as a screen colour. In Sunlit an
// edge value of 0.925 gives a fade of (0.925 - 0.85) / 0.15 = 0.5, halfway from the shadow to full
// sun.
constexpr const char* kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
in float vTiling;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadow;  // x: 1 with a shadow map, 0 without; y: one texel of the map
uniform bool uLit;
uniform bool uAdditive;
out vec4 fragColor;
// How much sun reaches this point: four filtered taps (each already a 2x2 comparison) soften
// the edge over a few texels, and the shadow fades out before the map's border.
float Sunlit() {
    if (uShadow.x < 0.5) return 1.0;
    vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
    float fade = clamp((max(edge.x, edge.y) - 0.85) / 0.15, 0.0, 1.0);
    if (fade >= 1.0 || vShadow.z >= 1.0) return 1.0;
    float t = uShadow.y;
    float s = texture(uShadowMap, vec3(vShadow.xy + vec2(-0.7, -0.3) * t, vShadow.z))
            + texture(uShadowMap, vec3(vShadow.xy + vec2(0.3, -0.7) * t, vShadow.z))
            + texture(uShadowMap, vec3(vShadow.xy + vec2(0.7, 0.3) * t, vShadow.z))
            + texture(uShadowMap, vec3(vShadow.xy + vec2(-0.3, 0.7) * t, vShadow.z));
    return mix(s * 0.25, 1.0, fade);
}
uniform sampler2D uCover;
uniform sampler2D uMask;
uniform vec2 uLayers;    // x: 1 when the ground's layers are bound; y: the cover's repeats a metre
uniform vec3 uMaskArea;  // the mask's corner (x, z) and one over its side
// One repeat of a tiled picture at p, whose change across the pixel is dx, dy: looked up with
// the derivatives of the unwrapped position so the wrap leaves no seam of the smallest mip level
// (given, not taken here, so the look-up may sit in a branch).
vec3 TileOf(sampler2D picture, vec2 p, vec2 dx, vec2 dy) { return textureGrad(picture, fract(p), dx, dy).rgb; }
// A picture laid over the ground at p: up close its own repeat for the detail; further off a
// repeat five times larger and turned takes over, and both are shaded by the larger one, so
// no grid of repeats shows across the plain.
vec3 Layer(sampler2D picture, vec2 p, vec2 dx, vec2 dy, float away) {
    vec3 near = TileOf(picture, p, dx, dy);
    vec2 q = mat2(0.8, -0.6, 0.6, 0.8) * p * 0.21 + 0.37;
    vec3 wide = TileOf(picture, q, mat2(0.8, -0.6, 0.6, 0.8) * dx * 0.21, mat2(0.8, -0.6, 0.6, 0.8) * dy * 0.21);
    vec3 detail = mix(near, wide, smoothstep(18.0, 80.0, away));
    return detail * (0.62 + 0.6 * dot(wide, vec3(0.333)));
}
// Cheap smooth noise for the ground's large patches, 0..1 (hashed without trigonometry, which
// a software rasteriser pays dearly for per pixel).
float Hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float Patches(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// The ground from above, `vTiling` repeats of its picture a metre, under wide smooth patches.
// With its layers: the cover (dry grass) where the mask paints it and up the rising ground,
// bare dirt and the wheel tracks' ruts where the mask says; steep faces turn to bare earth.
vec3 Ground(vec3 tint) {
    vec2 w = vWorld.xz;
    vec2 dx = dFdx(w), dy = dFdy(w);
    float away = length(vWorld - uCameraPosition);
    vec3 rgb = Layer(uTexture, w * vTiling, dx * vTiling, dy * vTiling, away);
    float patches = Patches(w * 0.035) * 0.6 + Patches(w * 0.11 + 5.3) * 0.4;
    float level = smoothstep(0.72, 0.93, normalize(vNormal).y);
    if (uLayers.x > 0.5) {
        vec3 mask = texture(uMask, clamp((w - uMaskArea.xy) * uMaskArea.z, 0.0, 1.0)).rgb;
        float cover = max(mask.b, smoothstep(0.6, 4.0, vWorld.y) * smoothstep(0.25, 0.6, patches));
        cover *= level;
        if (cover > 0.004) {
            vec3 grass = Layer(uCover, w * uLayers.y, dx * uLayers.y, dy * uLayers.y, away);
            rgb = mix(rgb, grass, cover);
        }
        // Bare dirt: darker and browner; the ruts pressed darker still, the ground between
        // them a little.
        rgb = mix(rgb, vec3(dot(rgb, vec3(0.3, 0.5, 0.2))) * vec3(0.9, 0.8, 0.68), mask.r * 0.85);
        rgb = mix(rgb, rgb * vec3(0.66, 0.6, 0.52), mask.g);
    }
    rgb *= 0.84 + 0.32 * patches;
    rgb = mix(rgb * vec3(0.78, 0.66, 0.55), rgb, level);
    return tint * rgb;
}
void main() {
    vec4 color = vColor * texture(uTexture, vUv);
    if (vTiling > 0.0) color.rgb = Ground(vColor.rgb);
    if (uLit) color.rgb = Lit(color.rgb, vNormal, Sunlit());
    if (uAdditive) color.a *= NearFade(vWorld);
    color.rgb = Fogged(color.rgb, vWorld, uAdditive);
    fragColor = color;
}
)";

// One triangle that covers the screen; the view ray is rebuilt per pixel so the horizon
// stays level as the camera pitches.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vNdc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// An eyepiece over the view: the round field reaches a little past the nearer pair of edges,
// shading toward its rim, and nothing shows beyond it.
constexpr const char* kLensFragment = R"(
in vec2 vNdc;
uniform vec2 uAspect;
uniform float uStrength;
out vec4 fragColor;
void main() {
    float r = length(vNdc * uAspect) / 1.12;
    float rim = smoothstep(0.965, 1.0, r);
    float shade = 0.6 * smoothstep(0.45, 0.965, r);
    fragColor = vec4(0.0, 0.0, 0.0, clamp(max(rim, shade) * uStrength, 0.0, 1.0));
}
)";

// A pixel's ray is the camera's forward axis plus its right and up axes scaled by the tangents of
// the half angles. The square root makes the change from bottom to top colour quickest near the
// horizon. The waves in Hills add up to at most 0.505 either side of 0.5, so their sum can dip
// just below zero; the floor of 0.05 keeps a low ridge there. Hills are mixed in after the sun, so
// they cover it when it is low.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTanHalf;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunCos;  // cosine of the disc's radius
uniform vec3 uHills;
uniform vec2 uHillsShape;  // height (radians) and seed
out vec4 fragColor;
// The hills' outline over the horizon at an azimuth: a few waves of seeded phase.
float Hills(float azimuth) {
    float s = uHillsShape.y;
    float h = 0.5 + 0.22 * sin(azimuth * 3.0 + s * 1.7) + 0.13 * sin(azimuth * 7.0 + s * 4.1)
            + 0.08 * sin(azimuth * 19.0 + s * 9.3) + 0.05 * sin(azimuth * 43.0 + s * 2.9)
            + 0.025 * sin(azimuth * 97.0 + s * 5.3);
    return uHillsShape.x * max(h, 0.05);
}
void main() {
    vec3 ray = normalize(uForward + vNdc.x * uTanHalf.x * uRight + vNdc.y * uTanHalf.y * uUp);
    float t = sqrt(clamp(ray.y, 0.0, 1.0));
    vec3 sky = mix(uBottom, uTop, t);
    float toSun = dot(ray, uToSun);
    // Glow round the sun, then the disc with a soft rim.
    sky += uSunColor * (0.22 * pow(max(toSun, 0.0), 24.0) + 0.25 * pow(max(toSun, 0.0), 400.0));
    sky = mix(sky, uSunColor, smoothstep(uSunCos - 0.00002, uSunCos + 0.00002, toSun));
    if (uHillsShape.x > 0.0) {
        float azimuth = atan(ray.x, ray.z);
        float elevation = asin(clamp(ray.y, -1.0, 1.0));
        // Two ranges: the far one hazier and higher, the near one darker and lower.
        float far = Hills(azimuth);
        float near = Hills(azimuth * 1.6 + 2.0) * 0.6;
        float w = fwidth(elevation);
        sky = mix(sky, uHills, 0.3 * smoothstep(far + w, far - w, elevation));
        sky = mix(sky, uHills, 0.55 * smoothstep(near + w, near - w, elevation));
    }
    fragColor = vec4(sky, 1.0);
}
)";

// Positions are window pixels counted from the lower left corner: with uScreen at 1280 by 720, x =
// 640 becomes 640 / 1280 * 2 - 1 = 0, the middle.
constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// No light, fog or tone mapping, as overlay colours are meant for the screen already. Quads
// without a texture get the white pixel from TextureId, so the product is their vertex colour.
constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Particles: a unit square per instance, turned to face the camera in the vertex shader.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 world = aCentreSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aCentreSize.w;
    vWorld = world;
    vUv = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Without a texture the square becomes a round dot: r is 0 at the centre and 1 at the middle of an
// edge, and alpha is scaled by 1 - r * r, so 0.75 halfway out and 0 from the rim to the corners.
// The near fade works on alpha for both blend modes, since both multiply the colour by it.
constexpr const char* kBillboardFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uSoftDot;
uniform bool uAdditive;
out vec4 fragColor;
void main() {
    vec4 color = vColor * texture(uTexture, vUv);
    if (uSoftDot) {
        float r = length(vUv - 0.5) * 2.0;
        color.a *= clamp(1.0 - r * r, 0.0, 1.0);
    }
    color.a *= NearFade(vWorld);
    color.rgb = Fogged(color.rgb, vWorld, uAdditive);
    fragColor = color;
}
)";

// Quads placed in the world (3D text): corners already laid out in the model's space.
constexpr const char* kWorldQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Text in the world is fogged but neither lit nor faded near the lens. The false makes Fogged mix
// toward the fog colour, which suits ordinary alpha blending.
constexpr const char* kWorldQuadFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 color = vColor * texture(uTexture, vUv);
    color.rgb = Fogged(color.rgb, vWorld, false);
    fragColor = color;
}
)";

// The uniforms of the shared light and fog source, found once per program and set from the
// scene's environment for each camera.
struct FogAndLightUniforms {
    // Of fills these by position, so a location added here has to be looked up at the same place
    // there.
    GLint cameraPosition, fogMode, fogColor, fog, toLight, lightColor, ambient, bounce, exposure, nearFade;

    static FogAndLightUniforms Of(GLuint program) {
        return {glGetUniformLocation(program, "uCameraPosition"), glGetUniformLocation(program, "uFogMode"),
                glGetUniformLocation(program, "uFogColor"),       glGetUniformLocation(program, "uFog"),
                glGetUniformLocation(program, "uToLight"),        glGetUniformLocation(program, "uLightColor"),
                glGetUniformLocation(program, "uAmbient"),        glGetUniformLocation(program, "uBounce"),
                glGetUniformLocation(program, "uExposure"),       glGetUniformLocation(program, "uNearFade")};
    }

    // For the bound program; a program without lighting has no such uniforms (location -1),
    // which GL ignores.
    void Set(const CameraView& view, const Environment& env) const {
        const Float3 camera = view.position;
        glUniform3f(cameraPosition, camera.x, camera.y, camera.z);
        // fieldOfView is the full vertical angle in degrees, so pi / 360 turns it into half the
        // angle in radians; the clamp keeps the tangent positive and finite. At 60 degrees tanHalf
        // is 0.577 and glows fade out between 2.08 and 1.04 units from the camera; at 10 degrees
        // it is 0.0875 and the fade begins 13.7 units away.
        const float tanHalf = std::tan(std::clamp(view.fieldOfView, 1.0f, 170.0f) * 3.14159265358979f / 360.0f);
        glUniform1f(nearFade, 1.2f / tanHalf);
        // The shader compares this number with 1 and 2, so FogMode's values have to match the ones
        // written in kFogAndLight.
        glUniform1i(fogMode, static_cast<int>(env.fog));
        glUniform3f(fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);
        glUniform3f(fog, env.fogStart, env.fogEnd, env.fogDensity);
        // The environment holds the direction the light travels, while the shader wants the unit
        // vector toward it, hence the minus signs below. A zero direction gives a zero vector and
        // no division by zero; the dot product is then 0 and the ambient light is what remains.
        const Float3 d = env.lightDirection;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float invLength = length > 0.0f ? 1.0f / length : 0.0f;
        glUniform3f(toLight, -d.x * invLength, -d.y * invLength, -d.z * invLength);
        glUniform3f(lightColor, env.lightColor.r, env.lightColor.g, env.lightColor.b);
        glUniform3f(ambient, env.ambient.r, env.ambient.g, env.ambient.b);
        glUniform3f(bounce, env.groundBounce.r, env.groundBounce.g, env.groundBounce.b);
        glUniform1f(exposure, env.exposure);
    }
};

// One uploaded mesh. The vertex array remembers the vertex layout and the index buffer, so a draw
// needs no more than vao and indexCount, plus the instance data. The bounds are in the mesh's own
// space and Submit moves them into the world.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    Aabb bounds;
};

// Size and channel count stay on the CPU side so that UpdateTexture can check its rectangle and
// choose the pixel format. mipmapped tells it whether the smaller levels must be rebuilt.
struct GpuTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
    bool mipmapped = false;
};

// Quads [first, first + count) of the bound quad vertex array. Its index buffer numbers every
// quad's corners from the buffer's start, so the range is an offset into the indices (WebGL
// has no base vertex).
void DrawQuadRange(std::size_t first, std::size_t count) {
    // Six indices of four bytes per quad: first = 10 starts at byte 10 * 6 * 4 = 240. The index
    // buffer must already cover first + count quads, which WriteQuadIndices sees to.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
}

// The layout of the caller's pixels, as opposed to the format the texture is stored in.
// CreateTexture lets 1, 3 and 4 channels through, so the default stands for 4.
GLenum PixelFormat(int channels) {
    switch (channels) {
        case 1: return GL_RED;
        case 3: return GL_RGB;
        default: return GL_RGBA;
    }
}

#if defined(__EMSCRIPTEN__)
// One-channel coverage as white pixels with that alpha (empty when there are no pixels).
std::vector<std::uint8_t> CoverageAsRgba(const std::uint8_t* coverage, int width, int height) {
    std::vector<std::uint8_t> rgba;
    if (coverage == nullptr) return rgba;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Filled with 255 first, after which the loop replaces the fourth byte of each pixel: a
    // coverage of 128 becomes (255, 255, 255, 128).
    rgba.resize(count * 4, 255);
    for (std::size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = coverage[i];
    return rgba;
}
#endif

Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The matrix is stored by columns, so m[0..2], m[4..6] and m[8..10] are where the x, y and z axes
// go, and c0 . (c1 x c2) is the determinant of that 3x3 part. Submit looks at its sign: a scale of
// (-1, 1, 1) gives -1, a mirrored mesh, while (-1, -1, 1) gives 1, which is just a half turn.
float Determinant3(const Mat4& m) {
    const Float3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const Float3 n = Cross(c1, c2);
    return c0.x * n.x + c0.y * n.y + c0.z * n.z;
}

}  // namespace

// The GL objects and queues behind Renderer. The buffer capacities grow and do not shrink, and the
// vectors are cleared, not freed, so a settled scene reuses their memory from frame to frame.
struct Renderer::Impl {
    // One Submit call, kept for the frame and gone through again by each camera. world is the box
    // in world space that both the camera's and the light's frustum are tested against.
    struct Submission {
        MeshHandle mesh;
        DrawMaterial material;
        Mat4 model;
        Aabb world;
        bool mirrored;  // negative scale turns the winding around
        // Set by BuildDrawList when the box meets a camera's frustum and read by WasDrawn. It is
        // not reset between cameras, so it means that at least one has seen the submission since
        // BeginFrame.
        bool drawn;
    };
    // What gets sorted: a key and an index, so whole submissions with their matrices stay in
    // place. In the shadow list the key is just the mesh slot.
    struct DrawItem {
        std::uint64_t key;
        std::uint32_t submission;
    };

    // Callers hold handles and not GL names. The methods look a handle up again on each use and
    // take a null as a mesh or texture that is gone.
    SlotPool<MeshHandle, GpuMesh> meshes;
    SlotPool<TextureHandle, GpuTexture> textures;

    GLuint sceneProgram = 0;
    GLuint skyProgram = 0;
    GLuint lensProgram = 0;
    GLint lensAspect = -1, lensStrength = -1;
    GLuint overlayProgram = 0;
    // The sky and the lens make their corners from gl_VertexID and read no attributes, but a core
    // profile context still wants a vertex array bound to draw.
    GLuint emptyVao = 0;
    // One white pixel. Multiplying by it changes nothing, so untextured draws can use the same
    // shaders as textured ones.
    GLuint whiteTexture = 0;
    GLuint instanceBuffer = 0;
    std::size_t instanceCapacity = 0;  // floats

    GLuint overlayVao = 0;
    GLuint overlayVertexBuffer = 0;
    GLuint overlayIndexBuffer = 0;
    std::size_t overlayQuadCapacity = 0;
    std::size_t overlayCursor = 0;  // quads already written since the buffer was last renewed

    GLuint sceneFramebuffer = 0;
    GLuint sceneColor = 0;
    GLuint sceneDepth = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    bool useTarget = false;  // false: the scene goes straight to the window

    // Uniform locations, filled by position in the constructor: the order of these fields has to
    // match the order of the look-ups there. The same goes for sky, overlay, billboard and
    // worldQuad.
    struct {
        GLint viewProjection, texture, lit, additive, shadowMatrix, shadowOffset, shadowMap, shadow;
        FogAndLightUniforms world;
        GLint cover, mask, layers, maskArea;
    } scene{};
    struct {
        GLint forward, right, up, tanHalf, top, bottom, toSun, sunColor, sunCos, hills, hillsShape;
    } sky{};

    // The sun's shadow map: a depth texture compared on look-up, drawn once per camera that
    // clears to the sky and used by the cameras drawn over it.
    GLuint shadowProgram = 0;
    GLint shadowViewProjection = -1;
    GLuint shadowFramebuffer = 0;
    GLuint shadowTexture = 0;
    int shadowSize = 0;
    bool shadowReady = false;  // this frame's map is drawn
    // Stays as the last sky camera left it, so the cameras drawn over that one look up the same
    // map.
    Mat4 shadowMatrix;
    float shadowTexel = 0.0f;  // world units a texel covers
    std::vector<DrawItem> shadowItems;
    struct {
        GLint screen, texture;
    } overlay{};

    // One SubmitBillboards call: a range of the billboards vector, which numbers its elements as
    // the GPU buffer does. world already includes the squares' reach, so it can be tested against
    // a frustum as it is.
    struct BillboardBatch {
        std::size_t first;
        std::size_t count;
        TextureHandle texture;
        MaterialMode mode;
        Aabb world;
    };

    GLuint billboardProgram = 0;
    GLuint billboardVao = 0;
    GLuint billboardCorners = 0;
    GLuint billboardBuffer = 0;
    std::size_t billboardCapacity = 0;  // billboards
    bool billboardsUploaded = false;    // this frame's billboards are in the buffer
    struct {
        GLint viewProjection, right, up, texture, softDot, additive;
        FogAndLightUniforms world;
    } billboard{};
    std::vector<Billboard> billboards;
    std::vector<BillboardBatch> billboardBatches;

    // One SubmitWorldQuads call, counted in quads to suit DrawQuadRange. The vertices stay in
    // model space and the model matrix is a uniform, so each batch takes a draw call of its own.
    struct WorldQuadBatch {
        std::size_t firstQuad;
        std::size_t quads;
        TextureHandle texture;
        Mat4 model;
        Aabb world;
    };
    // depth is the camera-space z of the batch's centre, one value for the whole batch; the quads
    // within a batch keep the order they were submitted in.
    struct WorldQuadOrder {
        float depth;
        std::uint32_t batch;
    };

    GLuint worldQuadProgram = 0;
    GLuint worldQuadVao = 0;
    GLuint worldQuadVertexBuffer = 0;
    GLuint worldQuadIndexBuffer = 0;
    std::size_t worldQuadVertexCapacity = 0;  // vertices
    std::size_t worldQuadIndexCapacity = 0;   // quads
    bool worldQuadsUploaded = false;          // this frame's quads are in the buffer
    struct {
        GLint viewProjection, model, texture;
        FogAndLightUniforms world;
    } worldQuad{};
    std::vector<WorldVertex> worldVertices;
    std::vector<WorldQuadBatch> worldBatches;
    std::vector<WorldQuadOrder> worldOrder;

    std::vector<Submission> submissions;
    std::vector<DrawItem> drawItems;
    std::vector<float> instanceData;

    // The phases of drawing one camera's scene, in order (see Renderer::Render).
    void BuildDrawList(const Mat4& view, const Frustum& frustum, RenderStats& stats);
    // Overwrites instanceData and the instance buffer, which the shadow pass and the scene pass
    // share, so each pass packs and then draws before the other one packs.
    void PackInstances(const std::vector<DrawItem>& items);
    void BuildShadowList(const Frustum& lightFrustum);
    void SetSceneState(const CameraView& camera, const Mat4& viewProjection, const Environment& env);
    void DrawBatches(bool instancing, RenderStats& stats);
    void BindLayers(const DrawMaterial& material, bool on);

    GLuint TextureId(TextureHandle handle) const {
        // An empty handle or one whose texture was destroyed draws with the white pixel, which
        // leaves the plain colour of the material.
        const GpuTexture* texture = textures.Get(handle);
        return texture != nullptr ? texture->id : whiteTexture;
    }

    void UploadMesh(GpuMesh& gpu, const MeshData& mesh) {
        // One interleaved stream of 8 floats, 32 bytes, per vertex: position, normal, uv. Both
        // CreateMesh and UpdateMesh come through here, since glBufferData replaces contents and
        // size alike.
        std::vector<float> interleaved;
        interleaved.reserve(mesh.positions.size() * 8);
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            const Float3 p = mesh.positions[i];
            // The positions decide how many vertices there are. Missing normals point up, missing
            // uvs are (0, 0), and surplus ones are ignored.
            const Float3 n = i < mesh.normals.size() ? mesh.normals[i] : Float3{0, 1, 0};
            const Float2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Float2{};
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        // Bound first, because the attribute pointers and the index buffer binding below are
        // stored in whichever vertex array is bound.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                     interleaved.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        FloatAttribute(kPosition, 3, stride, 0);
        FloatAttribute(kNormal, 3, stride, 3 * sizeof(float));
        FloatAttribute(kUv, 2, stride, 6 * sizeof(float));
        // Locations 3 to 11 advance once per instance for the life of this vertex array. Where
        // they point is settled at each draw by BindInstances.
        for (GLuint a = kModel; a <= kTiling; ++a) glVertexAttribDivisor(a, 1);
        // Unbound so that the next index buffer somebody binds does not end up in this mesh's
        // vertex array.
        glBindVertexArray(0);
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
        gpu.bounds = mesh.bounds;
    }

    // Points the per-instance attributes of the bound vertex array at instances from `first`.
    void BindInstances(std::size_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // The first instance goes into the pointers, as WebGL has no draw call that takes a base
        // instance. For first = 3 the model matrix starts at 3 * 30 * 4 = 360 bytes and the colour
        // at (3 * 30 + 25) * 4 = 460.
        const auto at = [first](std::size_t floatOffset) {
            return (first * kInstanceFloats + floatOffset) * sizeof(float);
        };
        for (GLuint c = 0; c < 4; ++c) FloatAttribute(kModel + c, 4, kInstanceStride, at(c * 4));
        for (GLuint c = 0; c < 3; ++c) FloatAttribute(kNormalMatrix + c, 3, kInstanceStride, at(16 + c * 3));
        FloatAttribute(kColor, 4, kInstanceStride, at(25));
        FloatAttribute(kTiling, 1, kInstanceStride, at(29));
    }

    // Without instancing the same attributes come from constant values set per draw.
    static void UnbindInstances() {
        // An attribute whose array is disabled reads the current constant value. The switch is
        // stored in the bound vertex array, so it is thrown for each mesh; BindInstances turns the
        // arrays back on through FloatAttribute.
        for (GLuint a = kModel; a <= kTiling; ++a) glDisableVertexAttribArray(a);
    }

    static void SetInstanceConstants(const float* instance) {
        // Takes one instance as PackInstances laid it out, so both ways of drawing share the
        // packed data. Unlike the enabled flags, these constants belong to the context and not to
        // the vertex array.
        for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModel + c, instance + c * 4);
        for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(kNormalMatrix + c, instance + 16 + c * 3);
        glVertexAttrib4fv(kColor, instance + 25);
        glVertexAttrib1f(kTiling, instance[29]);
    }

    // Finds room for `quads` more quads in the overlay buffer and returns the first quad's
    // slot. Batches of a frame go one after another; only when the buffer is full is it
    // renewed, so the driver never waits for a draw still reading it.
    std::size_t ReserveOverlay(std::size_t quads) {
        if (quads > overlayQuadCapacity) {
            // The capacity is passed by reference and grows in the call. Asking for at least 1024
            // quads saves a string of small growths at the start.
            WriteQuadIndices(overlayVao, overlayIndexBuffer, overlayQuadCapacity, std::max<std::size_t>(quads, 1024));
            overlayCursor = overlayQuadCapacity;  // forces the vertex buffer to be renewed
        }
        // With room for 1024 quads and the cursor at 1000, a batch of 50 does not fit: the buffer
        // gets fresh storage of the same size and the batch starts at slot 0. Draws issued earlier
        // keep the old storage.
        if (overlayCursor + quads > overlayQuadCapacity) {
            glBindBuffer(GL_ARRAY_BUFFER, overlayVertexBuffer);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(overlayQuadCapacity * 4 * sizeof(Vertex2D)),
                         nullptr, GL_STREAM_DRAW);
            overlayCursor = 0;
        }
        const std::size_t first = overlayCursor;
        overlayCursor += quads;
        return first;
    }

    // Two triangles per quad over its corners 0-1-2 and 0-2-3, for `quads` quads at least.
    static void WriteQuadIndices(GLuint vao, GLuint indexBuffer, std::size_t& capacity,
                                 std::size_t quads) {
        // The indices depend on nothing but a quad's number, so they are written again only when
        // there are too few of them.
        if (quads <= capacity) return;
        // Doubles until it fits: a capacity of 256 asked for 1500 quads goes through 512 and 1024
        // to 2048. That keeps rewrites rare while demand creeps up.
        std::size_t grown = std::max<std::size_t>(capacity * 2, 256);
        while (grown < quads) grown *= 2;
        std::vector<std::uint32_t> indices;
        indices.reserve(grown * 6);
        for (std::uint32_t q = 0; q < grown; ++q) {
            // Quad 2 has the corners 8 to 11 and gives 8, 9, 10 and 8, 10, 11.
            const std::uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        // Binding the index buffer while the vertex array is bound also attaches it, which
        // MakeQuadVertexArray left undone. No vertex array is bound afterwards, so callers bind
        // theirs after this call.
        glBindVertexArray(vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        capacity = grown;
    }

    // Whether the framebuffer just assembled can be drawn into; the default one is bound again
    // either way, so a failed target never stays current.
    static bool FinishFramebuffer() {
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    void DestroyTarget() {
        // Also runs on a half-made target when CreateTarget fails, and may run twice, as the names
        // are zeroed. The size of 0 makes the next ResizeSceneTarget see a mismatch and build a
        // new one.
        if (sceneFramebuffer != 0) glDeleteFramebuffers(1, &sceneFramebuffer);
        if (sceneColor != 0) glDeleteTextures(1, &sceneColor);
        if (sceneDepth != 0) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFramebuffer = sceneColor = sceneDepth = 0;
        targetWidth = targetHeight = 0;
    }

    // The bound texture read with linear filtering and clamped at its edges, as both render targets are.
    static void SampleLinearClamped() {
        // These textures have no mipmaps. GL's default minifying filter asks for them and would
        // leave the texture incomplete, so the filter has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    bool CreateTarget(int width, int height) {
        DestroyTarget();
        glGenTextures(1, &sceneColor);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        SampleLinearClamped();
        // Nothing reads the scene's depth back, so a renderbuffer is enough for it, while the
        // colour is a texture.
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &sceneFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth);
        if (!FinishFramebuffer()) {
            DestroyTarget();
            return false;
        }
        // Recorded after success alone, so a size that failed is not taken for a target that
        // exists.
        targetWidth = width;
        targetHeight = height;
        return true;
    }

    void DestroyShadowMap() {
        if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
        if (shadowTexture != 0) glDeleteTextures(1, &shadowTexture);
        shadowFramebuffer = shadowTexture = 0;
        shadowSize = 0;
    }

    // A map of `size` texels a side; false (and none) when the driver cannot make one.
    bool EnsureShadowMap(int size) {
        // The usual case: asking again for the same size costs nothing. For another size the old
        // map is deleted and a new one made.
        if (size == shadowSize && shadowFramebuffer != 0) return true;
        DestroyShadowMap();
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear filtering of a compared look-up gives the 2x2 blend of the results.
        SampleLinearClamped();
        // A look-up now returns how the given depth compares with the stored one, 1 for less or
        // equal (lit), and not the depth itself. The shader's sampler2DShadow needs this mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // There is no colour attachment, so drawing and reading colour are both set to none; some
        // drivers call the framebuffer incomplete otherwise.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (!FinishFramebuffer()) {
            DestroyShadowMap();
            return false;
        }
        shadowSize = size;
        return true;
    }
};

namespace {
// Starts at 1 and counts up, so serial 0 belongs to no renderer and a serial is not handed out
// again after its renderer is gone.
std::uint64_t g_nextSerial = 1;
// Holds renderers from the end of their constructor to the start of their destructor. There is no
// lock, so creating, finding and destroying renderers belongs on one thread.
std::vector<Renderer*> g_liveRenderers;
}  // namespace

// Lets the holder of a serial ask whether its renderer still lives without keeping a pointer,
// which could dangle or, after reuse of the memory, name a different renderer. Null once it is
// gone.
Renderer* Renderer::FindBySerial(std::uint64_t serial) {
    for (Renderer* r : g_liveRenderers)
        if (r->_serial == serial) return r;
    return nullptr;
}

// Both stages of each program as text; no GL call is made here. The names are the keys the
// constructor links by. Sky and lens share the full-screen triangle, and the three programs that
// draw in the world get the shared light and fog source in front.
std::vector<Renderer::ShaderSource> Renderer::ShaderSources() {
    return {{"scene", kSceneVertex, WorldFragment(kSceneFragment)},
            {"sky", kSkyVertex, kSkyFragment},
            {"lens", kSkyVertex, kLensFragment},
            {"overlay", kOverlayVertex, kOverlayFragment},
            {"shadow", kShadowVertex, kShadowFragment},
            {"billboard", kBillboardVertex, WorldFragment(kBillboardFragment)},
            {"world quads", kWorldQuadVertex, WorldFragment(kWorldQuadFragment)}};
}

Renderer::Renderer(Window& window) : _window(window), _impl(std::make_unique<Impl>()) {
    _serial = g_nextSerial++;
    Impl& r = *_impl;
    const std::vector<ShaderSource> sources = ShaderSources();
    // Programs are found by name, so the order in ShaderSources is free, but a name given here has
    // to be in that list.
    const auto link = [&sources](const char* name) {
        const auto it = std::find_if(sources.begin(), sources.end(), [name](const ShaderSource& s) { return s.name == name; });
        return LinkProgram(it->vertex.c_str(), it->fragment.c_str(), name);
    };
    r.sceneProgram = link("scene");
    r.skyProgram = link("sky");
    r.lensProgram = link("lens");
    r.lensAspect = glGetUniformLocation(r.lensProgram, "uAspect");
    r.lensStrength = glGetUniformLocation(r.lensProgram, "uStrength");
    r.overlayProgram = link("overlay");

    const GLuint sp = r.sceneProgram;
    r.scene = {glGetUniformLocation(sp, "uViewProjection"), glGetUniformLocation(sp, "uTexture"),
               glGetUniformLocation(sp, "uLit"),           glGetUniformLocation(sp, "uAdditive"),
               glGetUniformLocation(sp, "uShadowMatrix"),  glGetUniformLocation(sp, "uShadowOffset"),
               glGetUniformLocation(sp, "uShadowMap"),     glGetUniformLocation(sp, "uShadow"),
               FogAndLightUniforms::Of(sp),
               glGetUniformLocation(sp, "uCover"),         glGetUniformLocation(sp, "uMask"),
               glGetUniformLocation(sp, "uLayers"),        glGetUniformLocation(sp, "uMaskArea")};
    const GLuint kp = r.skyProgram;
    r.sky = {glGetUniformLocation(kp, "uForward"), glGetUniformLocation(kp, "uRight"),
             glGetUniformLocation(kp, "uUp"),      glGetUniformLocation(kp, "uTanHalf"),
             glGetUniformLocation(kp, "uTop"),     glGetUniformLocation(kp, "uBottom"),
             glGetUniformLocation(kp, "uToSun"),   glGetUniformLocation(kp, "uSunColor"),
             glGetUniformLocation(kp, "uSunCos"),  glGetUniformLocation(kp, "uHills"),
             glGetUniformLocation(kp, "uHillsShape")};
    r.shadowProgram = link("shadow");
    r.shadowViewProjection = glGetUniformLocation(r.shadowProgram, "uLightViewProjection");
    r.overlay = {glGetUniformLocation(r.overlayProgram, "uScreen"),
                 glGetUniformLocation(r.overlayProgram, "uTexture")};

    glGenVertexArrays(1, &r.emptyVao);
    // Gets its storage in PackInstances, when the number of instances is known.
    glGenBuffers(1, &r.instanceBuffer);

    r.billboardProgram = link("billboard");
    const GLuint bp = r.billboardProgram;
    r.billboard = {glGetUniformLocation(bp, "uViewProjection"), glGetUniformLocation(bp, "uRight"),
                   glGetUniformLocation(bp, "uUp"),             glGetUniformLocation(bp, "uTexture"),
                   glGetUniformLocation(bp, "uSoftDot"),        glGetUniformLocation(bp, "uAdditive"),
                   FogAndLightUniforms::Of(bp)};
    glGenVertexArrays(1, &r.billboardVao);
    glGenBuffers(1, &r.billboardCorners);
    glGenBuffers(1, &r.billboardBuffer);
    glBindVertexArray(r.billboardVao);
    // Drawn as a strip of four, so the order is lower left, lower right, upper left, upper right;
    // going round the square would leave a fold in it. Half a unit to each side makes the square
    // one unit wide, which the shader then multiplies by the size.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, r.billboardCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    FloatAttribute(0, 2, 2 * sizeof(float), 0);
    // The buffer has no storage yet. Enabling and divisor last in the vertex array, and
    // DrawBillboards later moves the pointers to each batch.
    glBindBuffer(GL_ARRAY_BUFFER, r.billboardBuffer);
    // Billboards go to GL as raw memory: the position's three floats and the size right behind
    // them are read as one vec4, the colour as another. Padding or a new field would shift that,
    // and then the build stops here.
    static_assert(sizeof(Billboard) == 8 * sizeof(float));
    FloatAttribute(1, 4, sizeof(Billboard), offsetof(Billboard, position), true);
    FloatAttribute(2, 4, sizeof(Billboard), offsetof(Billboard, color), true);
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Nearest filtering asks for no mipmap levels, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    MakeQuadVertexArray<Vertex2D>(r.overlayVao, r.overlayVertexBuffer, r.overlayIndexBuffer);
    // Makes the first storage for 1024 quads, vertices and indices. The reserved slots are not
    // drawn, so the cursor goes back to 0 further down; otherwise the first batch would find the
    // buffer full.
    r.ReserveOverlay(1024);

    r.worldQuadProgram = link("world quads");
    const GLuint wp = r.worldQuadProgram;
    r.worldQuad = {glGetUniformLocation(wp, "uViewProjection"), glGetUniformLocation(wp, "uModel"),
                   glGetUniformLocation(wp, "uTexture"), FogAndLightUniforms::Of(wp)};
    MakeQuadVertexArray<WorldVertex>(r.worldQuadVao, r.worldQuadVertexBuffer, r.worldQuadIndexBuffer);
    Impl::WriteQuadIndices(r.worldQuadVao, r.worldQuadIndexBuffer, r.worldQuadIndexCapacity, 256);
    r.overlayCursor = 0;

    // Every builder winds front faces clockwise as seen in the left-handed world, and the
    // projection keeps screen x right and y up, so they stay clockwise on screen.
    glFrontFace(GL_CW);
    // This picks the side that culling drops; culling itself is switched on in SetSceneState.
    // DrawBatches turns the front face round for mirrored models and puts GL_CW back.
    glCullFace(GL_BACK);
    // Rows are packed without padding. By default GL takes rows as padded to 4 bytes: a
    // one-channel row of 5 pixels would count as 8 bytes and each following row would be read
    // askew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Picks up an error left by the GL calls above; it is logged and the renderer carries on.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Warning("GL error {:#x} while setting up the renderer", error);
    }
    // Comes last, so FindBySerial cannot return a renderer whose setup was cut short by an
    // exception.
    g_liveRenderers.push_back(this);
}

Renderer::~Renderer() {
    // Taken off the list first, so that FindBySerial no longer returns a renderer that is being
    // taken apart.
    std::erase(g_liveRenderers, this);
    Impl& r = *_impl;
    // Frees the meshes nobody destroyed, and the textures likewise below; their handles are
    // useless from then on.
    r.meshes.ForEachLive([](GpuMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    });
    r.textures.ForEachLive([](GpuTexture& texture) { glDeleteTextures(1, &texture.id); });
    r.DestroyTarget();
    glDeleteProgram(r.sceneProgram);
    glDeleteProgram(r.skyProgram);
    glDeleteProgram(r.lensProgram);
    glDeleteProgram(r.shadowProgram);
    r.DestroyShadowMap();
    glDeleteProgram(r.overlayProgram);
    glDeleteProgram(r.billboardProgram);
    glDeleteProgram(r.worldQuadProgram);
    glDeleteVertexArrays(1, &r.worldQuadVao);
    glDeleteBuffers(1, &r.worldQuadVertexBuffer);
    glDeleteBuffers(1, &r.worldQuadIndexBuffer);
    glDeleteVertexArrays(1, &r.billboardVao);
    glDeleteBuffers(1, &r.billboardCorners);
    glDeleteBuffers(1, &r.billboardBuffer);
    glDeleteVertexArrays(1, &r.emptyVao);
    glDeleteVertexArrays(1, &r.overlayVao);
    glDeleteBuffers(1, &r.overlayVertexBuffer);
    glDeleteBuffers(1, &r.overlayIndexBuffer);
    glDeleteBuffers(1, &r.instanceBuffer);
    glDeleteTextures(1, &r.whiteTexture);
}

MeshHandle Renderer::CreateMesh(const MeshData& mesh) {
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    _impl->UploadMesh(gpu, mesh);
    // The mesh lasts until DestroyMesh or the end of the renderer, whichever comes first.
    return _impl->meshes.Add(gpu);
}

void Renderer::UpdateMesh(MeshHandle handle, const MeshData& mesh) {
    GpuMesh* gpu = _impl->meshes.Get(handle);
    if (gpu == nullptr) {
        Log::Warning("update of a destroyed mesh ignored");
        return;
    }
    // The handle stays the same, so its holders see the new geometry. An update belongs before the
    // frame's Submit calls, since a queued submission has its box from the bounds of that moment.
    _impl->UploadMesh(*gpu, mesh);
}

void Renderer::DestroyMesh(MeshHandle handle) {
    GpuMesh* gpu = _impl->meshes.Get(handle);
    // Destroying a mesh that is already gone does nothing.
    if (gpu == nullptr) return;
    glDeleteVertexArrays(1, &gpu->vao);
    glDeleteBuffers(1, &gpu->vertexBuffer);
    glDeleteBuffers(1, &gpu->indexBuffer);
    _impl->meshes.Remove(handle);
}

Aabb Renderer::mesh_bounds(MeshHandle handle) const {
    const GpuMesh* gpu = _impl->meshes.Get(handle);
    // An unknown handle gives the default box and no error.
    return gpu != nullptr ? gpu->bounds : Aabb{};
}

TextureHandle Renderer::CreateTexture(int width, int height, int channels,
                                      const std::uint8_t* pixels) {
    // Turns away empty sizes and channel counts that PixelFormat has no case for, such as 2. The
    // empty handle can still be drawn with, because TextureId turns it into the white pixel.
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) {
        Log::Error("texture {}x{} with {} channels not created", width, height, channels);
        return {};
    }
    // The last value is mipmapped: one-channel textures keep a single level, and UpdateTexture
    // goes by this flag.
    GpuTexture texture{0, width, height, channels, channels != 1};
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
#if defined(__EMSCRIPTEN__)
    // WebGL has no swizzle: coverage is stored as white with that alpha.
    if (channels == 1) {
        const std::vector<std::uint8_t> rgba = CoverageAsRgba(pixels, width, height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels != nullptr ? rgba.data() : nullptr);
    } else
#endif
    {
        // One channel is stored as a single red byte per pixel, which the swizzle below turns into
        // alpha. Null pixels reserve the storage and leave its contents undefined until
        // UpdateTexture fills them.
        const GLint internal = channels == 1 ? GL_R8 : channels == 3 ? GL_RGB8 : GL_RGBA8;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, PixelFormat(channels),
                     GL_UNSIGNED_BYTE, pixels);
    }
    if (channels == 1) {
#if !defined(__EMSCRIPTEN__)
        // Coverage reads as white with that alpha, so text tints like any other quad.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
        // A one-channel texture has no smaller levels, so its filter must not ask for them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Derives the smaller levels from the base level, so it has to come after the upload.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Sprites, glyphs and the built-in meshes all map their picture once over [0, 1]; repeating
    // would let linear filtering pull the opposite edge into an opaque border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return _impl->textures.Add(texture);
}

void Renderer::UpdateTexture(TextureHandle handle, int x, int y, int width, int height,
                             const std::uint8_t* pixels) {
    const GpuTexture* texture = _impl->textures.Get(handle);
    if (texture == nullptr || pixels == nullptr) {
        Log::Warning("update of a destroyed texture ignored");
        return;
    }
    // The whole rectangle has to fit: in a texture 256 wide, x = 250 with a width of 6 passes and
    // a width of 7 does not. Nothing is uploaded in part.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture->width ||
        y + height > texture->height) {
        Log::Error("texture update {}x{} at ({}, {}) is outside the {}x{} texture", width, height,
                   x, y, texture->width, texture->height);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture->id);
#if defined(__EMSCRIPTEN__)
    if (texture->channels == 1) {
        const std::vector<std::uint8_t> rgba = CoverageAsRgba(pixels, width, height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
    }
#endif
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, PixelFormat(texture->channels),
                    GL_UNSIGNED_BYTE, pixels);
    // The upload changed the base level alone. The smaller levels are rebuilt whole from it,
    // however small the rectangle was.
    if (texture->mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
}

void Renderer::DestroyTexture(TextureHandle handle) {
    GpuTexture* texture = _impl->textures.Get(handle);
    if (texture == nullptr) return;
    // The GL texture goes at once. Submissions already queued with its handle are still drawn,
    // with the white pixel in its place.
    glDeleteTextures(1, &texture->id);
    _impl->textures.Remove(handle);
}

void Renderer::set_render_scale(float scale) {
    // std::clamp lets NaN through, so the finite test comes first and sends NaN and the infinities
    // to 1. The new scale takes effect at the next BeginFrame, where ResizeSceneTarget reads it.
    _renderScale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
}

void Renderer::ResizeSceneTarget() {
    Impl& r = *_impl;
    // A window of size 0 counts as one pixel, so the sizes derived from it stay valid.
    const int windowWidth = std::max(_window.width(), 1);
    const int windowHeight = std::max(_window.height(), 1);
    // At full scale the scene goes straight to the window. An existing target is kept, so
    // returning to the same scaled size needs no new one.
    if (_renderScale >= 1.0f) {
        r.useTarget = false;
        _sceneWidth = windowWidth;
        _sceneHeight = windowHeight;
        return;
    }
    // Rounded to the nearest pixel: a window 1281 wide at 0.5 gives 640.5 and so 641.
    const int width = std::max(1, static_cast<int>(std::lround(windowWidth * _renderScale)));
    const int height = std::max(1, static_cast<int>(std::lround(windowHeight * _renderScale)));
    r.useTarget = true;
    // This runs every frame, and the target is made anew just when the window or the scale has
    // changed its size.
    if (width != r.targetWidth || height != r.targetHeight) {
        if (!r.CreateTarget(width, height)) {
            Log::Error("off-screen target {}x{} unavailable; drawing at full resolution", width,
                       height);
            r.useTarget = false;
            _sceneWidth = windowWidth;
            _sceneHeight = windowHeight;
            return;
        }
    }
    _sceneWidth = width;
    _sceneHeight = height;
}

void Renderer::BeginFrame() {
    // Queued work ends here, and with it the indices Submit returned: WasDrawn answers for the
    // frame since the latest call. Clearing keeps the vectors' memory for the new frame.
    _impl->submissions.clear();
    _impl->billboards.clear();
    _impl->billboardBatches.clear();
    _impl->billboardsUploaded = false;
    _impl->worldVertices.clear();
    _impl->worldBatches.clear();
    _impl->worldQuadsUploaded = false;
    _impl->shadowReady = false;
    _stats = {};
    // Comes before the bind below, because making a target leaves the window's framebuffer bound.
    ResizeSceneTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, _impl->useTarget ? _impl->sceneFramebuffer : 0);
    // Called last, with empty queues and the target sized and bound, so what the callback submits
    // belongs to this frame.
    if (onBeginFrame) onBeginFrame(*this);
}

std::uint32_t Renderer::Submit(MeshHandle mesh, const DrawMaterial& material, const Mat4& model) {
    const GpuMesh* gpu = _impl->meshes.Get(mesh);
    if (gpu == nullptr) return kNotQueued;  // destroyed meshes just disappear, like their objects
    ++_stats.submitted;
    // The world box and the mirrored flag are worked out once here and then serve each camera. The
    // false is drawn, which BuildDrawList turns on.
    _impl->submissions.push_back(
        {mesh, material, model, TransformBounds(gpu->bounds, model), Determinant3(model) < 0, false});
    // The index is good for WasDrawn until the next BeginFrame.
    return static_cast<std::uint32_t>(_impl->submissions.size() - 1);
}

void Renderer::SubmitBillboards(std::span<const Billboard> billboards, TextureHandle texture,
                                MaterialMode mode) {
    if (billboards.empty()) return;
    Impl& r = *_impl;
    // DrawBillboards has two ways of blending, and squares have no normals to light, so the
    // remaining modes count as transparent.
    if (mode != MaterialMode::Additive) mode = MaterialMode::Transparent;
    // Starts at the first centre, which exists because the empty case has returned. Starting from
    // a zero box would pull the world's origin into it.
    Aabb world{billboards[0].position, billboards[0].position};
    float largest = 0.0f;
    for (const Billboard& b : billboards) {
        world.min = {std::min(world.min.x, b.position.x), std::min(world.min.y, b.position.y),
                     std::min(world.min.z, b.position.z)};
        world.max = {std::max(world.max.x, b.position.x), std::max(world.max.y, b.position.y),
                     std::max(world.max.z, b.position.z)};
        largest = std::max(largest, b.size);
    }
    // A square turned toward the camera reaches at most half its diagonal from its centre.
    const float reach = largest * 0.70710678f;
    // The largest square sets the margin for the whole batch: with a size of 2 the box grows by
    // 1.414 each way, enough for a camera at any angle.
    world.min = {world.min.x - reach, world.min.y - reach, world.min.z - reach};
    world.max = {world.max.x + reach, world.max.y + reach, world.max.z + reach};
    // The first field is the vector's length before these billboards are appended, so recording
    // the batch has to come before the insert.
    r.billboardBatches.push_back({r.billboards.size(), billboards.size(), texture, mode, world});
    r.billboards.insert(r.billboards.end(), billboards.begin(), billboards.end());
}

void Renderer::SubmitWorldQuads(std::span<const WorldVertex> vertices, TextureHandle texture,
                                const Mat4& model) {
    // With 10 vertices, 10 % 4 = 2 corners are dropped and the two whole quads before them are
    // still drawn.
    if (vertices.size() % 4 != 0) {
        Log::Warning("world quads need four corners each; {} left-over corners dropped",
                     vertices.size() % 4);
    }
    const std::size_t quads = vertices.size() / 4;
    if (quads == 0) return;
    Impl& r = *_impl;
    Aabb local{vertices[0].position, vertices[0].position};
    for (std::size_t i = 0; i < quads * 4; ++i) {
        const Float3 p = vertices[i].position;
        local.min = {std::min(local.min.x, p.x), std::min(local.min.y, p.y), std::min(local.min.z, p.z)};
        local.max = {std::max(local.max.x, p.x), std::max(local.max.y, p.y), std::max(local.max.z, p.z)};
    }
    // The vertices are appended after this, so their present count over 4 is the number of the
    // batch's first quad. It divides evenly because whole quads alone are stored.
    r.worldBatches.push_back({r.worldVertices.size() / 4, quads, texture, model, TransformBounds(local, model)});
    r.worldVertices.insert(r.worldVertices.end(), vertices.begin(), vertices.begin() + quads * 4);
}

void Renderer::DrawWorldQuads(const CameraView& camera, const Mat4& view, const Mat4& viewProjection,
                              const Frustum& frustum) {
    Impl& r = *_impl;
    if (r.worldBatches.empty()) return;
    // Far batches first, so nearer text blends over farther text.
    r.worldOrder.clear();
    for (std::uint32_t i = 0; i < r.worldBatches.size(); ++i) {
        const Aabb& w = r.worldBatches[i].world;
        if (!frustum.Intersects(w)) continue;
        // The centre of the box in camera space. z grows away from the camera, so sorting it
        // downward puts the farthest batch first.
        const Vec4f c = view.TransformPoint((w.min.x + w.max.x) / 2, (w.min.y + w.max.y) / 2,
                                            (w.min.z + w.max.z) / 2);
        r.worldOrder.push_back({c.z, i});
    }
    // With nothing in view there is no upload either; a later camera that does see some quads
    // makes it.
    if (r.worldOrder.empty()) return;
    std::sort(r.worldOrder.begin(), r.worldOrder.end(),
              [](const Impl::WorldQuadOrder& a, const Impl::WorldQuadOrder& b) { return a.depth > b.depth; });
    // The first camera with quads in view uploads those of the whole frame, not just its own, and
    // later cameras reuse them. The frame's quads therefore have to be submitted before its first
    // Render.
    if (!r.worldQuadsUploaded) {
        Impl::WriteQuadIndices(r.worldQuadVao, r.worldQuadIndexBuffer, r.worldQuadIndexCapacity,
                               r.worldVertices.size() / 4);
        glBindBuffer(GL_ARRAY_BUFFER, r.worldQuadVertexBuffer);
        if (r.worldVertices.size() > r.worldQuadVertexCapacity) {
            // At least doubled, so that a slowly growing amount of text does not need a larger
            // buffer every frame.
            r.worldQuadVertexCapacity = std::max(r.worldVertices.size(), r.worldQuadVertexCapacity * 2);
        }
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(r.worldQuadVertexCapacity * sizeof(WorldVertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(r.worldVertices.size() * sizeof(WorldVertex)),
                        r.worldVertices.data());
        r.worldQuadsUploaded = true;
    }
    const Environment& env = _environment;
    glUseProgram(r.worldQuadProgram);
    glUniformMatrix4fv(r.worldQuad.viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniform1i(r.worldQuad.texture, 0);
    r.worldQuad.world.Set(camera, env);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Lets quads pass that lie at exactly the depth already drawn. GL_LESS is put back at the end,
    // because DrawBillboards does not set the depth function itself.
    glDepthFunc(GL_LEQUAL);
    // Depth is tested but not written, or the clear parts of a glyph's quad would hide what is
    // drawn behind it afterwards.
    glDepthMask(GL_FALSE);
    // Quads can be seen from behind, so neither side is dropped.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour is weighted by the source's alpha, while alpha adds up as coverage: 0.5 over 1 gives
    // 0.5 + 1 * 0.5 = 1. The colour's factors would give 0.25 + 0.5 = 0.75 and leave the target
    // partly transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(r.worldQuadVao);
    for (const Impl::WorldQuadOrder& order : r.worldOrder) {
        const Impl::WorldQuadBatch& batch = r.worldBatches[order.batch];
        glUniformMatrix4fv(r.worldQuad.model, 1, GL_FALSE, batch.model.m);
        glBindTexture(GL_TEXTURE_2D, r.TextureId(batch.texture));
        DrawQuadRange(batch.firstQuad, batch.quads);
        ++_stats.worldQuadDrawCalls;
        _stats.worldQuads += static_cast<int>(batch.quads);
    }
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawBillboards(const CameraView& camera, const Mat4& viewProjection,
                              const Frustum& frustum) {
    Impl& r = *_impl;
    if (r.billboardBatches.empty()) return;
    // The buffer holds centres and sizes, and the shader does the turning toward the camera, so
    // one upload serves each camera of the frame. Billboards have to be submitted before the first
    // Render for that.
    if (!r.billboardsUploaded) {
        glBindBuffer(GL_ARRAY_BUFFER, r.billboardBuffer);
        if (r.billboards.size() > r.billboardCapacity) {
            r.billboardCapacity = std::max(r.billboards.size(), r.billboardCapacity * 2);
        }
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(r.billboardCapacity * sizeof(Billboard)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(r.billboards.size() * sizeof(Billboard)),
                        r.billboards.data());
        r.billboardsUploaded = true;
    }
    const Float4 q = camera.rotation;
    const Mat4 rotation = Mat4::Rotation(q.x, q.y, q.z, q.w);
    const Environment& env = _environment;
    glUseProgram(r.billboardProgram);
    glUniformMatrix4fv(r.billboard.viewProjection, 1, GL_FALSE, viewProjection.m);
    // Columns 0 and 1 of the rotation are the camera's right and up axes in the world. The shader
    // spans each square along them, which makes it face the camera.
    glUniform3f(r.billboard.right, rotation.at(0, 0), rotation.at(1, 0), rotation.at(2, 0));
    glUniform3f(r.billboard.up, rotation.at(0, 1), rotation.at(1, 1), rotation.at(2, 1));
    glUniform1i(r.billboard.texture, 0);
    r.billboard.world.Set(camera, env);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by the scene in front of them but write no depth, so they do not cut
    // squares out of one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(r.billboardVao);
    // Batches are drawn in the order they were submitted; they are not sorted by distance.
    for (const Impl::BillboardBatch& batch : r.billboardBatches) {
        if (!frustum.Intersects(batch.world)) continue;
        const bool additive = batch.mode == MaterialMode::Additive;
        if (additive) {
            // Adds the colour times its alpha to what is there, so the order of additive squares
            // makes no difference.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        glUniform1i(r.billboard.additive, additive);
        // Without a live texture the white pixel is bound below and the shader shapes the round
        // dot itself.
        glUniform1i(r.billboard.softDot, !r.textures.Get(batch.texture));
        glBindTexture(GL_TEXTURE_2D, r.TextureId(batch.texture));
        // Point the instance attributes at this batch's first billboard.
        glBindBuffer(GL_ARRAY_BUFFER, r.billboardBuffer);
        // The batch's start goes into the pointers, as in BindInstances: with 32 bytes per
        // billboard, first = 100 begins at byte 3200.
        const auto at = [&batch](std::size_t offset) {
            return reinterpret_cast<const void*>(batch.first * sizeof(Billboard) + offset);
        };
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              at(offsetof(Billboard, position)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              at(offsetof(Billboard, color)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
        ++_stats.billboardDrawCalls;
        _stats.billboards += static_cast<int>(batch.count);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool Renderer::WasDrawn(std::uint32_t submission) const {
    // The range check comes first, so an index beyond this frame's list gives false and reads
    // nothing outside it.
    return submission < _impl->submissions.size() && _impl->submissions[submission].drawn;
}

void Renderer::DrawSky(const CameraView& camera, int viewportWidth, int viewportHeight) {
    const Impl& r = *_impl;
    const Float4 q = camera.rotation;
    const Mat4 rotation = Mat4::Rotation(q.x, q.y, q.z, q.w);
    // Half the vertical angle, in radians. At 60 degrees in a viewport of 1280 by 720, tanY is
    // 0.577 and tanX is 0.577 * 1280 / 720 = 1.026: that far sideways, per unit forward, leans the
    // ray at the right edge.
    const float tanY = std::tan(camera.fieldOfView * 3.14159265358979f / 360.0f);
    const float tanX = tanY * viewportWidth / std::max(viewportHeight, 1);
    glUseProgram(r.skyProgram);
    // The rotation's columns are the camera's axes in the world, from which the shader builds each
    // pixel's ray. The camera's position plays no part, so the sky stays infinitely far away.
    glUniform3f(r.sky.right, rotation.at(0, 0), rotation.at(1, 0), rotation.at(2, 0));
    glUniform3f(r.sky.up, rotation.at(0, 1), rotation.at(1, 1), rotation.at(2, 1));
    glUniform3f(r.sky.forward, rotation.at(0, 2), rotation.at(1, 2), rotation.at(2, 2));
    glUniform2f(r.sky.tanHalf, tanX, tanY);
    const Environment& env = _environment;
    const Color top = env.skyTop, bottom = env.skyBottom;
    glUniform3f(r.sky.top, top.r, top.g, top.b);
    glUniform3f(r.sky.bottom, bottom.r, bottom.g, bottom.b);
    const Float3 d = env.lightDirection;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    glUniform3f(r.sky.toSun, -d.x * inv, -d.y * inv, -d.z * inv);
    // The disc shows the sun's colour at full strength, whatever the light's intensity.
    const float brightest = std::max({env.lightColor.r, env.lightColor.g, env.lightColor.b, 1e-4f});
    // Dividing by the largest component keeps the hue: (4, 2, 1) becomes (1, 0.5, 0.25). The floor
    // of 0.0001 prevents a division by zero for a black light, which stays black.
    glUniform3f(r.sky.sunColor, env.lightColor.r / brightest, env.lightColor.g / brightest, env.lightColor.b / brightest);
    // sunSize is the disc's radius in degrees, held to 0..10. The shader compares cosines, so it
    // needs no arc cosine per pixel; a larger cosine means nearer to the sun's centre.
    glUniform1f(r.sky.sunCos, std::cos(std::clamp(env.sunSize, 0.0f, 10.0f) * 3.14159265358979f / 180.0f));
    glUniform3f(r.sky.hills, env.hillsColor.r, env.hillsColor.g, env.hillsColor.b);
    // The height is an angle above the horizon, held to 30 degrees and passed in radians, because
    // the shader compares it with the ray's elevation. At 0 it draws no hills.
    glUniform2f(r.sky.hillsShape, std::clamp(env.hillsHeight, 0.0f, 30.0f) * 3.14159265358979f / 180.0f, env.hillsSeed);
    // The sky neither tests nor writes depth, so whatever the scene draws next covers it. The
    // later passes set these states for themselves.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(r.emptyVao);
    // Three corners without a buffer: the shader places them at (-1, -1), (3, -1) and (-1, 3), and
    // the viewport lies wholly inside that triangle.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Draw list: the submissions in view, by sort key.
void Renderer::Impl::BuildDrawList(const Mat4& view, const Frustum& frustum, RenderStats& stats) {
    // Sort keys: mode in the top bits, then texture and mesh slots; blended surfaces sort by
    // distance instead, far first, so they cover what is behind them.
    drawItems.clear();
    for (std::uint32_t i = 0; i < submissions.size(); ++i) {
        Submission& s = submissions[i];
        if (!frustum.Intersects(s.world)) {
            // Counted per camera, so one submission can add to culled several times in a frame.
            ++stats.culled;
            continue;
        }
        s.drawn = true;
        const auto mode = static_cast<std::uint64_t>(s.material.mode);
        // The key holds the mode in bits 62 and 63. For modes other than transparent the winding
        // follows in bit 61, the texture slot in the 29 bits from 32 up and the mesh slot in the
        // low 32. Items that can share a draw so end up side by side, where DrawBatches joins
        // them.
        std::uint64_t key = mode << 62;
        if (s.material.mode == MaterialMode::Transparent) {
            const Vec4f c = view.TransformPoint((s.world.min.x + s.world.max.x) / 2,
                                                (s.world.min.y + s.world.max.y) / 2,
                                                (s.world.min.z + s.world.max.z) / 2);
            // The bits of floats that are not negative sort like the floats themselves, and
            // inverting them turns the order round: 1.0 is 0x3f800000 and gives 0xc07fffff, 2.0 is
            // 0x40000000 and gives 0xbfffffff, so the farther one comes first. Negative depths are
            // raised to 0, since their sign bit would break that order.
            key |= ~engine::BitCast<std::uint32_t>(std::max(c.z, 0.0f));
        } else {
            key |= (static_cast<std::uint64_t>(s.mirrored) << 61) |
                   (static_cast<std::uint64_t>(s.material.texture.index & 0x1fffffffu) << 32) |
                   s.mesh.index;
        }
        drawItems.push_back({key, i});
    }
    std::sort(drawItems.begin(), drawItems.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
}

// Instance packing: each drawn submission's model matrix, normal matrix and colour in draw
// order, uploaded once for the whole camera.
void Renderer::Impl::PackInstances(const std::vector<DrawItem>& items) {
    // Instance i belongs to items[i]. DrawBatches and DrawShadowMap use positions in the list as
    // instance numbers, so the list must not be reordered between packing and drawing.
    instanceData.resize(items.size() * kInstanceFloats);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Submission& s = submissions[items[i].submission];
        float* out = instanceData.data() + i * kInstanceFloats;
        std::memcpy(out, s.model.m, 16 * sizeof(float));
        // Normals need the inverse transpose, so non-uniform scale keeps them perpendicular.
        const Float3 c0{s.model.m[0], s.model.m[1], s.model.m[2]};
        const Float3 c1{s.model.m[4], s.model.m[5], s.model.m[6]};
        const Float3 c2{s.model.m[8], s.model.m[9], s.model.m[10]};
        // The cross products of the columns, divided by the determinant, are the columns of the
        // inverse transpose. For a scale of (2, 1, 1) n0 is (1, 0, 0), n1 is (0, 2, 0) and the
        // determinant is 2, so a normal's x is halved and its y kept.
        const Float3 n0 = Cross(c1, c2), n1 = Cross(c2, c0), n2 = Cross(c0, c1);
        const float det = c0.x * n0.x + c0.y * n0.y + c0.z * n0.z;
        // A model squashed flat has no inverse. Its normal matrix becomes zero, which keeps
        // infinities out of the buffer.
        const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
        const float normal[9] = {n0.x * inv, n0.y * inv, n0.z * inv, n1.x * inv, n1.y * inv,
                                 n1.z * inv, n2.x * inv, n2.y * inv, n2.z * inv};
        std::memcpy(out + 16, normal, sizeof(normal));
        const Color& color = s.material.color;
        out[25] = color.r;
        out[26] = color.g;
        out[27] = color.b;
        out[28] = color.a;
        // Only a textured material lays its picture over the ground.
        out[29] = s.material.tile > 0 && s.material.texture.valid() ? 1.0f / s.material.tile : 0.0f;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (instanceData.size() > instanceCapacity) {
        // Counted in floats and at least doubled: a buffer of 3000 floats holds 100 instances, and
        // the 3030 that 101 instances need make it 6000.
        instanceCapacity = std::max(instanceData.size(), instanceCapacity * 2);
    }
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(float)),
                 nullptr, GL_STREAM_DRAW);
    // Fills the front of the storage. The rest stays undefined, and no draw reaches into it.
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)),
                    instanceData.data());
}

// Scene state: the scene program with the camera's and the environment's uniforms, depth test
// and back-face culling.
void Renderer::Impl::SetSceneState(const CameraView& camera, const Mat4& viewProjection, const Environment& env) {
    // Comes first because the glUniform calls write to the program in use.
    glUseProgram(sceneProgram);
    glUniformMatrix4fv(scene.viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniform1i(scene.texture, 0);
    scene.world.Set(camera, env);
    glUniformMatrix4fv(scene.shadowMatrix, 1, GL_FALSE, shadowMatrix.m);
    // One and a half texels along the normal, so that a face looks the map up clear of its own
    // texel. Tying it to the texel's size keeps the shift small when the map is fine.
    glUniform1f(scene.shadowOffset, shadowTexel * 1.5f);
    // shadowReady is false when no sky camera has drawn a map this frame; Sunlit then returns 1
    // without a look-up.
    glUniform2f(scene.shadow, shadowReady ? 1.0f : 0.0f, shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f);
    // The map's unit always holds a depth texture, even unused, as the shader's sampler asks.
    if (shadowTexture == 0) EnsureShadowMap(1);
    // GL does not let a shadow sampler and a plain one read from the same unit, so the map has a
    // unit of its own.
    glUniform1i(scene.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // DrawBatches binds surface textures without choosing a unit, so unit 0 has to be the active
    // one again.
    glActiveTexture(GL_TEXTURE0);
    // The ground's layers sit on units 2 and 3; only the ground's batches bind and use them.
    glUniform1i(scene.cover, 2);
    glUniform1i(scene.mask, 3);
    // Starts with the layers off, in step with layersOn = false in DrawBatches.
    glUniform2f(scene.layers, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writing and blending are left alone here; the first batch in DrawBatches sets both.
    glEnable(GL_CULL_FACE);
}

// Shadow casters: the opaque lit submissions inside the light's box, by mesh only, since depth
// needs neither texture nor colour.
void Renderer::Impl::BuildShadowList(const Frustum& lightFrustum) {
    shadowItems.clear();
    for (std::uint32_t i = 0; i < submissions.size(); ++i) {
        const Submission& s = submissions[i];
        // The test is against the light's box and not the camera's view, so an object out of sight
        // can still throw its shadow into the picture.
        if (s.material.mode != MaterialMode::Lit || !lightFrustum.Intersects(s.world)) continue;
        // Keyed by mesh slot alone, so all instances of a mesh form one run even when their
        // textures and colours differ.
        shadowItems.push_back({s.mesh.index, i});
    }
    std::sort(shadowItems.begin(), shadowItems.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
}

// The ground's cover and mask on their units and where the mask lies, or the layers off.
void Renderer::Impl::BindLayers(const DrawMaterial& material, bool on) {
    if (!on) {
        // Turns the switch off and leaves units 2 and 3 as they are, since the shader no longer
        // reads them.
        glUniform2f(scene.layers, 0.0f, 0.0f);
        return;
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, TextureId(material.cover));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, TextureId(material.mask));
    // Back to unit 0, where DrawBatches expects its boundTexture to be.
    glActiveTexture(GL_TEXTURE0);
    // coverTile is metres per repeat, while the shader wants repeats per metre: 4 gives 0.25. A
    // value of 0 or less falls back to 0.2, one repeat every 5 metres.
    glUniform2f(scene.layers, 1.0f, material.coverTile > 0 ? 1.0f / material.coverTile : 0.2f);
    glUniform3f(scene.maskArea, material.maskArea.x, material.maskArea.y, 1.0f / material.maskArea.z);
}

// Batches: one draw per run of the same mesh, texture, mode and winding (one per instance
// without instancing), switching blend state only where the mode changes.
void Renderer::Impl::DrawBatches(bool instancing, RenderStats& stats) {
    // No mode has the number -1, so the first batch sets depth writing, blending and both mode
    // uniforms whatever the passes before it left behind.
    int boundMode = -1;
    bool frontFacesFlipped = false;
    // GL gives no texture the name 0, so the first batch binds its texture in any case.
    GLuint boundTexture = 0;
    bool layersOn = false;
    std::size_t i = 0;
    while (i < drawItems.size()) {
        const Submission& first = submissions[drawItems[i].submission];
        std::size_t end = i + 1;
        // end moves to one past the last item that fits in the same draw. Colour and tiling are
        // not compared because they are per instance. Transparent items join with direct
        // neighbours alone, so the order from far to near is kept.
        while (end < drawItems.size()) {
            const Submission& next = submissions[drawItems[end].submission];
            if (next.mesh != first.mesh || next.material.texture != first.material.texture ||
                next.material.mode != first.material.mode || next.mirrored != first.mirrored ||
                next.material.cover != first.material.cover || next.material.mask != first.material.mask) {
                break;
            }
            ++end;
        }
        // Mirroring turns clockwise triangles counterclockwise. Without this switch, culling would
        // drop the outside of such a mesh and show its inside.
        if (first.mirrored != frontFacesFlipped) {
            frontFacesFlipped = first.mirrored;
            glFrontFace(frontFacesFlipped ? GL_CCW : GL_CW);
        }
        const MaterialMode mode = first.material.mode;
        if (static_cast<int>(mode) != boundMode) {
            boundMode = static_cast<int>(mode);
            const bool blended = mode == MaterialMode::Transparent || mode == MaterialMode::Additive;
            // Blended surfaces test depth but do not write it, so that others behind them can
            // still be drawn later.
            glDepthMask(blended ? GL_FALSE : GL_TRUE);
            if (blended) {
                glEnable(GL_BLEND);
                if (mode == MaterialMode::Additive) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                } else {
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                }
            } else {
                glDisable(GL_BLEND);
            }
            // Transparent surfaces are lit too; in the other modes the colour stays as given.
            glUniform1i(scene.lit, mode == MaterialMode::Lit || mode == MaterialMode::Transparent);
            glUniform1i(scene.additive, mode == MaterialMode::Additive);
        }
        const GLuint texture = TextureId(first.material.texture);
        if (texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        const bool layered = first.material.cover.valid() && first.material.mask.valid();
        // Called for each layered batch, as the pictures may differ, and once more after the last
        // of them to switch the layers off. Between plain batches nothing is set.
        if (layered || layersOn) BindLayers(first.material, layered);
        layersOn = layered;
        const GpuMesh* mesh = meshes.Get(first.mesh);
        glBindVertexArray(mesh->vao);
        if (instancing) {
            // i is the run's place in drawItems and therefore also the number of its first
            // instance in the packed buffer.
            BindInstances(i);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(end - i));
            ++stats.drawCalls;
        } else {
            // Draws the same run one object at a time from the packed data on the CPU side, so the
            // picture is the same and just the number of draw calls differs.
            UnbindInstances();
            for (std::size_t k = i; k < end; ++k) {
                SetInstanceConstants(instanceData.data() + k * kInstanceFloats);
                glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
                ++stats.drawCalls;
            }
        }
        stats.instances += static_cast<int>(end - i);
        i = end;
    }
    glBindVertexArray(0);
    // The next call starts with frontFacesFlipped false, so clockwise has to be the state it
    // finds.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawShadowMap(const CameraView& camera, float aspect) {
    Impl& r = *_impl;
    // Cleared up front, so after the two early returns below the scene is drawn in full sun and
    // not with an earlier camera's map.
    r.shadowReady = false;
    if (_shadows.resolution <= 0 || r.submissions.empty()) return;
    // Zero and less mean no shadows and have returned above; any other resolution is brought into
    // 64..4096.
    const int size = std::clamp(_shadows.resolution, 64, 4096);
    if (!r.EnsureShadowMap(size)) {
        Log::Error("shadow map of {0}x{0} unavailable; drawing without shadows", size);
        // Switches shadows off, so the failure is logged once and not every frame, until a
        // resolution is set again.
        _shadows.resolution = 0;
        return;
    }
    const ShadowFit fit = FitShadow(camera, aspect, _environment.lightDirection, _shadows.reach, size);
    // The matrix and the texel's size are kept for SetSceneState, so the scene looks the map up
    // exactly as it was drawn.
    r.shadowMatrix = fit.lightViewProjection;
    r.shadowTexel = fit.texelSize;
    r.BuildShadowList(Frustum(fit.lightViewProjection));
    glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFramebuffer);
    glViewport(0, 0, size, size);
    // glClear obeys both the scissor rectangle and the depth mask, and DrawLens leaves depth
    // writing off, so both are set before the clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Set before the test for casters: a cleared map without any is valid and means full sun.
    r.shadowReady = true;
    if (r.shadowItems.empty()) return;
    r.PackInstances(r.shadowItems);
    glUseProgram(r.shadowProgram);
    glUniformMatrix4fv(r.shadowViewProjection, 1, GL_FALSE, fit.lightViewProjection.m);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Both faces cast, so open and mirrored meshes do too; the offset keeps lit faces clear of
    // their own depth.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    std::size_t i = 0;
    while (i < r.shadowItems.size()) {
        // Runs of one mesh as in DrawBatches, except that texture and winding do not split them:
        // the pass reads no texture and culls nothing.
        const MeshHandle mesh = r.submissions[r.shadowItems[i].submission].mesh;
        std::size_t end = i + 1;
        while (end < r.shadowItems.size() && r.submissions[r.shadowItems[end].submission].mesh == mesh) ++end;
        const GpuMesh* gpu = r.meshes.Get(mesh);
        glBindVertexArray(gpu->vao);
        if (_instancing) {
            r.BindInstances(i);
            glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(end - i));
            ++_stats.shadowDrawCalls;
        } else {
            Impl::UnbindInstances();
            for (std::size_t k = i; k < end; ++k) {
                Impl::SetInstanceConstants(r.instanceData.data() + k * kInstanceFloats);
                glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
                ++_stats.shadowDrawCalls;
            }
        }
        i = end;
    }
    glBindVertexArray(0);
    // Switched off again because no later pass does so, and the scene's own depths would be
    // shifted.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Render(const CameraView& camera) {
    Impl& r = *_impl;
    const ViewportRect& rect = camera.viewport;
    // The rectangle is in fractions of the scene, with y counted from the bottom as GL does: (0.5,
    // 0, 0.5, 1) at 1280 by 720 gives x = 640, y = 0 and a size of 640 by 720.
    const int vx = static_cast<int>(std::lround(rect.x * _sceneWidth));
    const int vy = static_cast<int>(std::lround(rect.y * _sceneHeight));
    // At least one pixel, so the aspect ratio does not divide by zero.
    const int vw = std::max(1, static_cast<int>(std::lround(rect.width * _sceneWidth)));
    const int vh = std::max(1, static_cast<int>(std::lround(rect.height * _sceneHeight)));
    // A camera that clears to the sky draws a world of its own; the ones drawn over it (a
    // weapon, a lens) share its shadows.
    if (camera.clear == CameraClear::Sky) DrawShadowMap(camera, static_cast<float>(vw) / vh);
    // Bound anew because the shadow pass leaves its own framebuffer and viewport in place.
    glBindFramebuffer(GL_FRAMEBUFFER, r.useTarget ? r.sceneFramebuffer : 0);
    glViewport(vx, vy, vw, vh);
    // The clear stays inside this camera's rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    if (camera.clear != CameraClear::Nothing) {
        // A depth clear has no effect while depth writing is off, which is how a lens drawn by the
        // camera before leaves it.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Colour is not cleared: the sky covers each pixel of the rectangle, and the other modes draw
    // over the picture already there.
    if (camera.clear == CameraClear::Sky) DrawSky(camera, vw, vh);

    const Mat4 view = camera.view();
    // Takes world points to clip space. The frustum is cut from the same matrix, so culling agrees
    // with what the shaders draw.
    const Mat4 viewProjection = camera.projection(static_cast<float>(vw) / vh) * view;
    const Frustum frustum(viewProjection);
    // Fills drawItems, which PackInstances and DrawBatches then read in that same order.
    r.BuildDrawList(view, frustum, _stats);
    if (!r.drawItems.empty()) {
        r.PackInstances(r.drawItems);
        r.SetSceneState(camera, viewProjection, _environment);
        r.DrawBatches(_instancing, _stats);
    }
    // These blended passes come after the meshes, whose depth they test. Particles are last, so
    // they blend over text.
    DrawWorldQuads(camera, view, viewProjection, frustum);
    DrawBillboards(camera, viewProjection, frustum);
    // Goes over all this camera has drawn. Zero or less draws no lens, and more than 1 counts as
    // 1.
    if (camera.lens > 0.0f) DrawLens(std::min(camera.lens, 1.0f), vw, vh);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::DrawLens(float strength, int viewportWidth, int viewportHeight) {
    const Impl& r = *_impl;
    // Dividing by the shorter side makes the field round: 1280 by 720 gives (1.778, 1). With the
    // shader's 1.12 the top edge lies at 1 / 1.12 = 0.893, inside the rim, while the left and
    // right edges at 1.587 are fully dark.
    const float nearer = static_cast<float>(std::max(std::min(viewportWidth, viewportHeight), 1));
    glUseProgram(r.lensProgram);
    glUniform2f(r.lensAspect, static_cast<float>(viewportWidth) / nearer, static_cast<float>(viewportHeight) / nearer);
    glUniform1f(r.lensStrength, strength);
    glDisable(GL_DEPTH_TEST);
    // Depth writing stays off and blending on when this returns; Render and the passes after it
    // set both before relying on them.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(r.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
}

void Renderer::BeginOverlay() {
    const Impl& r = *_impl;
    const int width = _window.width(), height = _window.height();
    // Stretches the scaled scene over the whole window with linear filtering. The copy obeys the
    // scissor test, which Render has switched off by then. A scene drawn straight to the window
    // needs no copy.
    if (r.useTarget) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, r.targetWidth, r.targetHeight, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::DrawQuads2D(std::span<const Vertex2D> vertices, TextureHandle texture) {
    Impl& r = *_impl;
    if (vertices.size() % 4 != 0) {
        Log::Warning("2D quads need four corners each; {} left-over corners dropped",
                     vertices.size() % 4);
    }
    const std::size_t quads = vertices.size() / 4;
    if (quads == 0) return;
    // Comes before the vertex array is bound, because growing the index buffer leaves none bound.
    const std::size_t first = r.ReserveOverlay(quads);
    glBindVertexArray(r.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.overlayVertexBuffer);
    // Writes this batch's slots alone, four vertices per quad: first = 100 starts at vertex 400.
    // Earlier slots may still be waiting to be drawn, so they are left untouched.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * 4 * sizeof(Vertex2D)),
                    static_cast<GLsizeiptr>(quads * 4 * sizeof(Vertex2D)), vertices.data());
    glUseProgram(r.overlayProgram);
    // The window's size and not the scene's, so overlay pixels are window pixels even when the
    // scene is drawn smaller.
    glUniform2f(r.overlay.screen, static_cast<float>(std::max(_window.width(), 1)),
                static_cast<float>(std::max(_window.height(), 1)));
    glUniform1i(r.overlay.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.TextureId(texture));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Drawn at once and not queued, so a later call lies over an earlier one.
    DrawQuadRange(first, quads);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    ++_stats.overlayDrawCalls;
}

// Waits until GL has carried out the commands issued so far, so time measured afterwards includes
// the drawing.
void Renderer::Finish() const { glFinish(); }

Image Renderer::ReadPixels() const {
    Image image;
    image.width = _window.width();
    image.height = _window.height();
    // A window without area gives an empty image and nothing is read.
    if (image.empty()) return image;
    // Computed as size_t, so the byte count of a large window does not overflow an int.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(row * image.height);
    // Reads the window and not the scaled target, so a scaled scene shows up here once
    // BeginOverlay has copied it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL counts rows from the bottom; images count from the top.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < image.height / 2; ++y) {
        // Swaps row y with its mirror row: with 5 rows that is 0 with 4 and 1 with 3, while row 2
        // stays where it is.
        std::uint8_t* a = image.rgba.data() + y * row;
        std::uint8_t* b = image.rgba.data() + (image.height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The window is opaque whatever the blending left in its alpha.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace engine
