// Mesh surfaces: colour times texture, lit by up to four lights (directional,
// point or spot) and the ambient light when uLit is set. Same GL 3.3 / GLES 3.0
// subset as Canvas.glsl.
#ifdef STAGE_VERTEX
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec4 uTiling;  // scale in xy, offset in zw
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vUv = aUv * uTiling.xy + uTiling.zw;
    vNormal = mat3(uModel) * aNormal;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef STAGE_FRAGMENT
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // towards a directional light; the way a spot shines
uniform vec3 uLightColor[4];
uniform vec4 uLightPosition[4];  // xyz: where a point or spot light is; w: its range, 0 for a directional light
uniform vec2 uLightCone[4];  // cosines of a spot's half angle at its edge and where it is full; (-2, -1) for all round
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            vec3 towards = uLightDirection[i];
            float reach = 1.0;
            if (uLightPosition[i].w > 0.0) {
                vec3 d = uLightPosition[i].xyz - vWorld;
                float dist = length(d);
                towards = d / max(dist, 1e-5);
                // Falls smoothly to nothing at the range.
                float k = clamp(1.0 - (dist * dist) / (uLightPosition[i].w * uLightPosition[i].w), 0.0, 1.0);
                reach = k * k;
                reach *= smoothstep(uLightCone[i].x, uLightCone[i].y, dot(-towards, uLightDirection[i]));
            }
            light += uLightColor[i] * reach * max(dot(n, towards), 0.0);
        }
        base.rgb *= light;
    }
    fragColor = base;
}
#endif
