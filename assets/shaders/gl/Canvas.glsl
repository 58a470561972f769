// Canvas graphics: a texture times the vertex colour. Written to the subset
// that GL 3.3 core and GLES 3.0 share; the renderer puts the version line and
// STAGE_VERTEX or STAGE_FRAGMENT in front.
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
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
#endif
