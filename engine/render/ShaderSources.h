// The renderer's GLSL bodies, without their version line (ShaderProgram adds it),
// written in the common subset of GLSL 3.30 and GLSL ES 3.00. Internal.
//
// Every mesh is drawn instanced: per instance, the model matrix (attributes 4 to
// 7), the material's colour (8), its emission, fill and fade (9); see DrawList.h.
//
// Lit: the sun (wrapped a little so that shaded sides are not flat black), a sky
// fill from above fading to a darker bounce from below, a filtered shadow look-up
// over 3 x 3 texels, the emission glow, distance fog, and (in the FILL_CUT variant)
// the fill cut by height and the fade's dither.
#pragma once

#include <string_view>

namespace Engine::Shaders {

// A mat4 attribute takes four locations, so aModel fills 4 to 7. For a model scaled by (2, 1, 1)
// the cofactor columns are (1, 0, 0), (0, 2, 0) and (0, 0, 2): a normal along (1, 1, 0) turns
// towards (1, 2, 0), still square to the stretched surface. Only the shadow look-up uses the point
// moved along the normal; gl_Position keeps the real one. The outputs must match the inputs of
// kLitFragment in name and type.
inline constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aHeight;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
layout(location = 9) in vec3 aLook;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out float vHeight;
out vec4 vColor;
out vec4 vLightSpace;
flat out vec3 vLook;

// The normal through the model matrix's cofactors (its inverse transpose up to the
// determinant, whose sign keeps mirrored normals pointing out).
vec3 WorldNormal(mat3 m, vec3 n) {
    vec3 c0 = cross(m[1], m[2]);
    vec3 turned = c0 * n.x + cross(m[2], m[0]) * n.y + cross(m[0], m[1]) * n.z;
    return normalize(turned * sign(dot(m[0], c0)));
}

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vec3 normal = WorldNormal(mat3(aModel), aNormal);
    vWorld = world.xyz;
    vNormal = normal;
    vHeight = aHeight;
    vColor = aTint * aColor;
    vLook = aLook;
    // Looked up a little off the surface, so that lit faces do not shadow themselves.
    vLightSpace = uLightViewProjection * vec4(world.xyz + normal * uShadowNormalOffset, 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Shadow dims only the sun's part: at strength 0.7 a fully shadowed point keeps 0.3 of it and the
// whole sky and ground fill. A surface edge-on to the sun still gets 0.15 of direct light. The
// comparison look-ups need the compare mode set in ShadowMap::Create. With a fade of 0.5 the
// dither keeps the cells valued 0 to 7, as 7.5 / 16 is 0.47 and 8.5 / 16 is 0.53, so 8 pixels of
// 16. Fog is squared, a quarter strength at half way, and is skipped when its end is not beyond
// its start, which also avoids a division by zero.
inline constexpr std::string_view kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in float vHeight;
in vec4 vColor;
in vec4 vLightSpace;
flat in vec3 vLook;  // emission, fill, fade

uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uSkyFill;
uniform vec3 uGroundFill;
uniform float uShadowStrength;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform float uShadowBias;
uniform vec2 uShadowFade;
uniform sampler2DShadow uShadowMap;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;

out vec4 FragColor;

float Sunlit() {
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four filtered look-ups half a texel apart: each compares 2 x 2 texels, together a 3 x 3 area.
    float depth = p.z - uShadowBias;
    float h = 0.5 * uShadowTexel;
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-h, -h), depth)) + texture(uShadowMap, vec3(p.xy + vec2(h, -h), depth)) +
                texture(uShadowMap, vec3(p.xy + vec2(-h, h), depth)) + texture(uShadowMap, vec3(p.xy + vec2(h, h), depth));
    lit *= 0.25;
    // Fade out towards the end of the shadow distance instead of a hard edge.
    float away = distance(vWorld, uCameraPosition);
    return mix(lit, 1.0, clamp((away - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 0.001), 0.0, 1.0));
}

void main() {
#ifdef FILL_CUT
    // Only in its own variant: a shader that may discard loses the early depth test.
    if (vHeight > vLook.y || vLook.y <= 0.0) discard;
    // A fade keeps that share of the pixels, in a 4 x 4 ordered dither over the screen.
    if (vLook.z < 1.0) {
        const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0,
                                           13.0, 5.0);
        ivec2 cell = ivec2(mod(gl_FragCoord.xy, 4.0));
        if ((kBayer[cell.x + 4 * cell.y] + 0.5) / 16.0 > vLook.z) discard;
    }
#endif
    vec3 normal = normalize(vNormal);
    float inside = 1.0;
    if (!gl_FrontFacing) {
        normal = -normal;
        inside = 0.55;  // the inner walls of a mesh cut open by the fill
    }
    vec4 albedo = vColor;
    float facing = dot(normal, uTowardsSun);
    float direct = clamp(facing * 0.85 + 0.15, 0.0, 1.0);
    float shade = 1.0 - uShadowStrength * (1.0 - Sunlit());
    vec3 fill = mix(uGroundFill, uSkyFill, normal.y * 0.5 + 0.5);
    vec3 light = fill + uSunColor * direct * shade;
    vec3 color = albedo.rgb * light * inside + albedo.rgb * vLook.x;
    if (uFog.y > uFog.x) {
        float amount = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        color = mix(color, uFogColor, amount * amount);
    }
    FragColor = vec4(color, albedo.a);
}
)";

// Uses the attribute locations of kLitVertex, so the same vertex and instance layout serves both.
// aLook is declared with two components here because only the fill in y is needed; the fade never
// reaches this pass. The matrix must be the one given to kLitVertex, or its look-ups would land on
// the wrong texels. The normal offset is applied at look-up and not here, so casters are drawn
// where they stand.
inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in float aHeight;
layout(location = 4) in mat4 aModel;
layout(location = 9) in vec2 aLook;
uniform mat4 uLightViewProjection;
out float vHeight;
flat out float vFill;
void main() {
    vHeight = aHeight;
    vFill = aLook.y;
    gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// The depth comes from rasterising; the colour goes nowhere in the shadow map's framebuffer, which
// has no draw buffer. The cut must stay the same test as in kLitFragment so that the shadow
// matches the visible part: with a fill of 0.4, a fragment at height 0.3 stays and one at 0.5 is
// dropped. Without FILL_CUT nothing is discarded. A faded object still casts its full shadow.
inline constexpr std::string_view kDepthFragment = R"(
in float vHeight;
flat in float vFill;
out vec4 FragColor;
void main() {
#ifdef FILL_CUT
    if (vHeight > vFill || vFill <= 0.0) discard;  // what is not built casts no shadow
#endif
    FragColor = vec4(1.0);
}
)";

// A triangle that covers the screen; each pixel's view ray picks its sky colour.
inline constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = corner * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 1.0, 1.0);  // on the far plane
}
)";

// Unprojects the pixel on the near and the far plane and takes the direction between the two, so
// the camera's position cancels out. Both points need their own division by w before the
// subtraction. Rays level with the horizon or below it get uHorizon, since the height is clamped
// at 0. The power of 0.6 brings the zenith colour in early: a height of 0.1 already mixes in about
// 0.25 of it, and 0.5 about 0.66.
inline constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 FragColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float up = clamp(ray.y, 0.0, 1.0);
    FragColor = vec4(mix(uHorizon, uZenith, pow(up, 0.6)), 1.0);
}
)";

}  // namespace Engine::Shaders
