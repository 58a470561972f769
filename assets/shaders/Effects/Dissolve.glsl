// The dissolve effect: the surface burns away in a noise pattern as
// _Progress goes from 0 to 1, with a glowing edge when _EDGE_GLOW is on.
// Properties as Dissolve.json declares them; GL 3.3 core / GLES 3.0 subset.
#ifdef STAGE_VERTEX
uniform mat4 uViewProjection;
uniform mat4 uModel;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
out vec3 vLocal;
void main() {
    vUv = aUv;
    vLocal = aPosition;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
#endif
#ifdef STAGE_FRAGMENT
uniform sampler2D _BaseTexture;
uniform vec4 _BaseTexture_TS;
uniform vec4 _Color;
uniform vec4 _EdgeColor;
uniform float _Progress;
uniform float _EdgeWidth;
uniform float _Intensity;
uniform vec4 _Origin;
in vec2 vUv;
in vec3 vLocal;
out vec4 fragColor;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}
void main() {
    float n = noise((vLocal - _Origin.xyz) * 8.0);
    if (n < _Progress) discard;
    vec4 base = texture(_BaseTexture, vUv * _BaseTexture_TS.xy + _BaseTexture_TS.zw) * _Color;
#ifdef _EDGE_GLOW
    if (n < _Progress + _EdgeWidth) base = vec4(_EdgeColor.rgb * _Intensity, _EdgeColor.a);
#endif
    fragColor = base;
}
#endif
