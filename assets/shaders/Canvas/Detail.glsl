// Canvas graphics with a scrolling detail texture over them: the detail
// scroll moves _DetailTex's offset (_DetailTex_TS.zw) and _DetailMix says
// how much of it shows. Same subset as the other shaders.
#ifdef STAGE_VERTEX
uniform mat4 uViewProjection;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
#endif
#ifdef STAGE_FRAGMENT
uniform sampler2D uTexture;
uniform sampler2D _DetailTex;
uniform vec4 _DetailTex_TS;
uniform float _DetailMix;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec4 detail = texture(_DetailTex, vUv * _DetailTex_TS.xy + _DetailTex_TS.zw);
    fragColor = vec4(base.rgb * mix(vec3(1.0), detail.rgb, _DetailMix), base.a);
}
#endif
