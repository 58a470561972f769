// The target scan: a band of light that sweeps across the target's box as
// _Progress goes from 0 to 1. The box is _Center with the axes _AxisX, _AxisY,
// _AxisZ and half sizes _Scale (world space), as TargetScan.json declares.
#ifdef STAGE_VERTEX
uniform mat4 uViewProjection;
uniform mat4 uModel;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef STAGE_FRAGMENT
uniform sampler2D _BaseTexture;
uniform vec4 _BaseTexture_TS;
uniform vec4 _Color;
uniform vec4 _Center;
uniform vec4 _AxisX;
uniform vec4 _AxisY;
uniform vec4 _AxisZ;
uniform vec4 _Scale;
uniform float _Progress;
uniform float _Width;
uniform float _Intensity;
in vec2 vUv;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    vec3 d = vWorld - _Center.xyz;
    vec3 scale = max(abs(_Scale.xyz), vec3(1e-4));
    // Across the box along its z axis, from -1 to 1.
    float along = dot(d, normalize(_AxisZ.xyz + vec3(0.0, 0.0, 1e-6))) / scale.z;
    float front = _Progress * 2.0 - 1.0;
    float band = 1.0 - smoothstep(0.0, max(_Width, 1e-4) * 2.0, abs(along - front));
    vec4 base = texture(_BaseTexture, vUv * _BaseTexture_TS.xy + _BaseTexture_TS.zw) * _Color;
    fragColor = vec4(base.rgb * _Intensity, base.a * band);
}
#endif
