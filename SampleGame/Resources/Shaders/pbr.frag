// Physically based shading: Cook-Torrance (GGX, Smith, Schlick) for up to MAX_LIGHTS directional,
// point and spot lights, the first directional light shadowed through the shadow map, image-based
// ambient light from the sky, emission, then linear distance fog.
// Maps: uAlbedoMap 0, uNormalMap 1, uMRA 2 (metallic, roughness, occlusion), uEmissive 3,
// uShadowMap 4 (depth, compared: 1 where lit), uSkyBox 5 (cube map, turned by uSkyboxRotation, with uSkyBoxGamma).
// Colour maps and uColor are display (sRGB) values; shading runs in linear light and the result
// is written back in display values, so the fog colour arrives as given.
// RayColor (location 1) is the ray mask's: a mesh writes nothing there, (0, 0, 0, 0).
#version 330 core

#define MAX_LIGHTS 32
#define PI 3.14159265359

struct Light {
    vec4 color;
    int lightType;  // 0 directional, 1 point, 2 spot
    float intensity;
    vec3 direction;  // the way the light travels
    vec3 position;
    float spotCutoff;       // cosines of the cone angles
    float spotOuterCutoff;
};

uniform Light uLights[MAX_LIGHTS];
uniform int uLightsInUse;

uniform sampler2D uAlbedoMap;
uniform sampler2D uNormalMap;
uniform sampler2D uMRA;
uniform sampler2D uEmissive;
uniform sampler2DShadow uShadowMap;
uniform samplerCube uSkyBox;
uniform float uSkyBoxGamma;
uniform mat3 uSkyboxRotation;

uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec4 uColor;
uniform float uEmissiveIntensity;

uniform int uFogEnable;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec4 uFogColor;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUV;
in vec4 vLightSpace;

layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 RayColor;

const float AmbientStrength = 0.35;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

// What the shading reads of the maps and of the neighbouring pixels, taken where every pixel
// of the neighbourhood still runs.
struct Surface {
    vec4 albedo;
    vec3 mra;
    vec3 normal;    // the normal map's texel
    vec3 emissive;
    vec3 dp1, dp2;  // screen-space derivatives of position and texture coordinate
    vec2 duv1, duv2;
};

// The normal map applied in a tangent frame built from the screen-space derivatives of position
// and texture coordinate (the vertices carry no tangents).
vec3 SurfaceNormal(Surface s) {
    vec3 n = normalize(vNormal);
    vec3 mapped = s.normal * 2.0 - 1.0;
    vec3 dp1 = s.dp1;
    vec3 dp2 = s.dp2;
    vec2 duv1 = s.duv1;
    vec2 duv2 = s.duv2;
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float size = max(dot(t, t), dot(b, b));
    if (size < 1e-20)
        return n;
    float scale = inversesqrt(size);
    vec3 result = mat3(t * scale, b * scale, n) * mapped;
    return dot(result, result) > 1e-8 ? normalize(result) : n;
}

float DistributionGGX(float nDotH, float roughness) {
    float a = roughness * roughness;
    float a2 = a * a;
    float d = nDotH * nDotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

float GeometrySchlickGGX(float nDotX, float roughness) {
    float r = roughness + 1.0;
    float k = r * r / 8.0;
    return nDotX / (nDotX * (1.0 - k) + k);
}

vec3 FresnelSchlick(float cosTheta, vec3 f0) {
    return f0 + (1.0 - f0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}

vec3 FresnelSchlickRoughness(float cosTheta, vec3 f0, float roughness) {
    return f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}

// 1 where the shadow map sees something nearer the light (uLightDir), 0 where lit, with a bias
// that grows as the surface turns away from the light. Percentage closer around the point: four
// filtered comparisons (each weighing a 2 x 2 block) three quarters of a texel off it, which
// spread the edge as far as nine single reads one texel apart would.
float Shadow(vec3 n) {
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.z < 0.0)
        return 0.0;
    float facing = clamp(dot(n, normalize(-uLightDir)), 0.0, 1.0);
    float reference = p.z - max(0.0001 * (1.0 - facing), 0.00003);
    vec2 offset = 0.75 / vec2(textureSize(uShadowMap, 0));
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-offset.x, -offset.y), reference));
    lit += texture(uShadowMap, vec3(p.xy + vec2(offset.x, -offset.y), reference));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-offset.x, offset.y), reference));
    lit += texture(uShadowMap, vec3(p.xy + vec2(offset.x, offset.y), reference));
    return 1.0 - lit * 0.25;
}

// The sky's colour in linear light: the sky gamma and the display curve in one power.
vec3 Sky(vec3 direction) {
    vec3 c = texture(uSkyBox, transpose(uSkyboxRotation) * direction).rgb;
    return pow(max(c, vec3(0.0)), vec3(uSkyBoxGamma * 2.2));
}

// The shaded colour in display values, before the fog.
vec3 Lit(Surface s) {
    vec3 albedo = ToLinear(s.albedo.rgb) * ToLinear(uColor.rgb);
    vec3 mra = s.mra;
    float metallic = clamp(mra.r, 0.0, 1.0);
    float roughness = clamp(mra.g, 0.05, 1.0);
    float occlusion = mra.b;

    vec3 n = SurfaceNormal(s);
    vec3 v = normalize(uCamPos - vWorldPosition);
    float nDotV = max(dot(n, v), 1e-4);
    vec3 f0 = mix(vec3(0.04), albedo, metallic);

    bool shadowed = false;  // the first directional light casts the shadow map's shadow
    vec3 lit = vec3(0.0);
    int count = min(uLightsInUse, MAX_LIGHTS);
    for (int i = 0; i < count; ++i) {
        Light light = uLights[i];
        vec3 toLight;
        float attenuation = 1.0;
        if (light.lightType == 0) {
            toLight = normalize(-light.direction);
        } else if (light.lightType == 1 || light.lightType == 2) {
            vec3 offset = light.position - vWorldPosition;
            float d = length(offset);
            toLight = offset / max(d, 1e-4);
            attenuation = 1.0 / (1.0 + 0.09 * d + 0.032 * d * d);
            if (light.lightType == 2) {
                float theta = dot(toLight, normalize(-light.direction));
                float epsilon = light.spotCutoff - light.spotOuterCutoff;
                attenuation *= epsilon > 0.0 ? clamp((theta - light.spotOuterCutoff) / epsilon, 0.0, 1.0)
                                             : (theta >= light.spotCutoff ? 1.0 : 0.0);
            }
        } else {
            continue;
        }
        bool castsShadow = light.lightType == 0 && !shadowed;
        shadowed = shadowed || light.lightType == 0;
        float nDotL = dot(n, toLight);
        if (nDotL <= 0.0)
            continue;
        vec3 h = normalize(v + toLight);
        vec3 radiance = light.color.rgb * light.intensity * attenuation;
        float ndf = DistributionGGX(max(dot(n, h), 0.0), roughness);
        float geometry = GeometrySchlickGGX(nDotV, roughness) * GeometrySchlickGGX(nDotL, roughness);
        vec3 fresnel = FresnelSchlick(max(dot(h, v), 0.0), f0);
        vec3 specular = ndf * geometry * fresnel / (4.0 * nDotV * nDotL + 1e-4);
        vec3 diffuse = (vec3(1.0) - fresnel) * (1.0 - metallic) * albedo / PI;
        float visibility = castsShadow ? 1.0 - Shadow(n) : 1.0;
        lit += (diffuse + specular) * radiance * nDotL * visibility;
    }

    vec3 ks = FresnelSchlickRoughness(nDotV, f0, roughness);
    vec3 kd = (vec3(1.0) - ks) * (1.0 - metallic);
    vec3 skyAlongNormal = Sky(n);
    vec3 reflected = mix(Sky(reflect(-v, n)), skyAlongNormal, roughness * roughness);
    vec3 ambient = (kd * albedo * skyAlongNormal + ks * reflected * (1.0 - 0.5 * roughness)) * occlusion * AmbientStrength;

    vec3 emission = ToLinear(s.emissive) * uEmissiveIntensity;
    return ToDisplay(ambient + lit + emission);
}


// 0 near, 1 where the fog colour covers the pixel wholly.
float Fog() {
    if (uFogEnable == 0)
        return 0.0;
    float d = length(vWorldPosition - uCamPos);
    return uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0) : (d >= uFogStart ? 1.0 : 0.0);
}

void main() {
    Surface s;
    s.albedo = texture(uAlbedoMap, vUV);
    s.mra = texture(uMRA, vUV).rgb;
    s.normal = texture(uNormalMap, vUV).xyz;
    s.emissive = texture(uEmissive, vUV).rgb;
    s.dp1 = dFdx(vWorldPosition);
    s.dp2 = dFdy(vWorldPosition);
    s.duv1 = dFdx(vUV);
    s.duv2 = dFdy(vUV);
    // A wholly fogged pixel is the fog colour whatever its lighting, which is then not shaded.
    float fog = Fog();
    vec3 color = uFogColor.rgb;
    if (fog < 1.0)
        color = mix(Lit(s), uFogColor.rgb, fog);
    FragColor = vec4(color, s.albedo.a * uColor.a);
    RayColor = vec4(0.0);
}
