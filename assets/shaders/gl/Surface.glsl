// Mesh surfaces: colour times texture, lit by the directional lights and the
// ambient light when uLit is set. Same GL 3.3 / GLES 3.0 subset as Canvas.glsl.
#ifdef STAGE_VERTEX
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec4 uTiling;  // scale in xy, offset in zw
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
out vec3 vNormal;
void main() {
    vUv = aUv * uTiling.xy + uTiling.zw;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
#endif
#ifdef STAGE_FRAGMENT
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // towards the light
uniform vec3 uLightColor[4];
in vec2 vUv;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            light += uLightColor[i] * max(dot(n, uLightDirection[i]), 0.0);
        }
        base.rgb *= light;
    }
    fragColor = base;
}
#endif
