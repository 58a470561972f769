/*
 * Draws the engine's cameras, meshes, lines, particles and UI canvases with OpenGL, once per frame
 * from a render hook. DrawFrame sorts the cameras and canvases, then lets DrawCamera draw meshes
 * directly and collect the rest as quads in shared vertex, index, batch and matrix lists.
 * FlushCanvases uploads what was added and draws the batches from a given index on, so a pass
 * notes the batch count before it emits. Canvases without a usable camera come last, in screen
 * pixels. GPU copies of textures, meshes and effect programs are made on first use and kept
 * between frames, and the GL context must be current throughout.
 */
#include "zelto/gl/FrameRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <typeinfo>

#include <fmt/format.h>

#include "zelto/AssetStore.h"
#include "zelto/DataFile.h"
#include "zelto/Log.h"
#include "zelto/Screen.h"
#include "zelto/gl/FontAtlas.h"
#include "zelto/gl/GlContext.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Light.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/ParticleEmitter.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Graphic.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RawImage.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"
#include "zelto/ui/UiNodes.h"

namespace zelto::gl {

// Scratch output for shaping, kept between calls so that the vector's capacity is reused.
struct FrameRenderer::ShapedGlyphs {
    std::vector<ShapedGlyph> glyphs;
};

namespace {

// A font shipped under assets/fonts/ wins over Debian's.
constexpr const char* kFontFile = "fonts/DejaVuSans.ttf";
constexpr const char* kBoldFontFile = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kItalicFontFile = "fonts/DejaVuSans-Oblique.ttf";
constexpr const char* kBoldItalicFontFile = "fonts/DejaVuSans-BoldOblique.ttf";
constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu/";
constexpr uint64_t kShaderFileBytes = 1ull << 20;

// Returns 0 with the reason in error, after deleting the failed shader, so the caller has nothing
// of this stage to release.
unsigned Compile(GLenum stage, const std::string& source, const std::string& file, std::string& error) {
    const unsigned s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = file + ": the shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A program from one GLSL file holding both stages, with `defines` (one
// "#define NAME" line each) in front of the file's text.
unsigned LoadProgram(const std::filesystem::path& file, std::string& error, const std::string& defines = {}) {
    std::string body;
    try {
        body = ReadDataFile(file, "the shader", kShaderFileBytes);
    } catch (const LoadError& e) {
        error = e.what();
        return 0;
    }
    // GLSL wants the version line before anything else, so the file itself must not carry one.
    // Both stages compile the same text and differ only in the STAGE_ define.
    const std::string head = "#version 330 core\n" + defines;
    const unsigned vs = Compile(GL_VERTEX_SHADER, head + "#define STAGE_VERTEX\n" + body, file.string(), error);
    if (!vs) return 0;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, head + "#define STAGE_FRAGMENT\n" + body, file.string(), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting attached shaders only marks them; GL frees them together with the program, so this
    // is right whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = file.string() + ": the shader does not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Blend factors as materials number them.
GLenum BlendFactor(int n) {
    switch (n) {
        case 0: return GL_ZERO;
        case 1: return GL_ONE;
        case 2: return GL_DST_COLOR;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_DST_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_COLOR;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_SRC_ALPHA_SATURATE;
        case 10: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_ONE;
    }
}

// The exact type comparisons settle the two usual cases cheaply for a test made on each visited
// transform; the dynamic cast is left for derived types.
const RectTransform* AsRect(const Transform& t) {
    if (typeid(t) == typeid(RectTransform)) return static_cast<const RectTransform*>(&t);
    if (typeid(t) == typeid(Transform)) return nullptr;
    return dynamic_cast<const RectTransform*>(&t);
}

ColorBytes Bytes(Color c) { return ColorBytes::From(c); }

// A stable sort that needs no buffer (std::stable_sort allocates one): the
// lists sorted per frame are short, and steady frames allocate nothing.
template <class It, class Less>
void StableSortInPlace(It first, It last, Less less) {
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

// Properties are read as floats and rounded, so 4.9999 counts as 5. The fallback applies when the
// material has no shader or the shader does not declare the property.
int PropertyInt(const Material& m, int id, int fallback) {
    return m.shader() && m.shader()->FindPropertyIndex(id) >= 0 ? int(std::lround(m.GetFloat(id))) : fallback;
}

// Binds a mesh's vertex layout to its buffers and fills them.
void UploadMesh(GpuMesh& g, const MeshVertex* vertices, size_t vertexCount,
                const uint32_t* indices, size_t indexCount) {
    // The GL names are made once; a later upload to the same GpuMesh replaces the contents and
    // keeps the names.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(MeshVertex)), vertices, GL_STATIC_DRAW);
    // The vertex array records this element buffer, so it must be bound while g.vao is. Unbinding
    // the vertex array at the end keeps later buffer binds from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(uint32_t)), indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glBindVertexArray(0);
    g.count = int(indexCount);
}

void FreeMesh(GpuMesh& g) {
    if (!g.vao) return;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    // Zeroing the names makes a second call harmless and lets UploadMesh start over with the same
    // object.
    g = {};
}

// Text layout measures with the font that draws it.
class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(FontAtlas& font) : mFont(font) {}
    float Advance(uint32_t codepoint, float fontSize, bool bold, bool italic) override {
        return mFont.Advance(codepoint, fontSize, bold, italic);
    }

private:
    FontAtlas& mFont;
};

// Looked up once, so that drawing asks materials by number and not by name.
const int kColorId = Shader::IdForName("_Color");
const int kBaseTextureId = Shader::IdForName("_BaseTexture");
const int kSrcBlendId = Shader::IdForName("_SrcBlend");
const int kDstBlendId = Shader::IdForName("_DstBlend");
const int kZWriteId = Shader::IdForName("_ZWrite");

}  // namespace

FrameRenderer::FrameRenderer(Engine& engine, GlContext& context)
    : mEngine(engine), mContext(context), mShaped(std::make_unique<ShapedGlyphs>()) {}

// When Init fails, the half-made renderer is destroyed here, which is why the destructor checks
// the names that Init makes before deleting them.
std::unique_ptr<FrameRenderer> FrameRenderer::Create(Engine& engine, GlContext& context, std::string& error) {
    std::unique_ptr<FrameRenderer> r(new FrameRenderer(engine, context));
    if (!r->Init(error)) return nullptr;
    return r;
}

bool FrameRenderer::Init(std::string& error) {
    mContext.MakeCurrent();
    const auto& root = AssetStore::Of(mEngine).root();
    mCanvasProgram = LoadProgram(root / "shaders" / "gl" / "Canvas.glsl", error);
    if (!mCanvasProgram) return false;
    mSurfaceProgram = LoadProgram(root / "shaders" / "gl" / "Surface.glsl", error);
    if (!mSurfaceProgram) return false;
    // The fallback keeps only the file name: fonts/DejaVuSans.ttf is looked for directly in the
    // system font folder when the assets have none.
    auto fontPath = [&](const char* file) {
        const auto shipped = root / file;
        return NothingAt(shipped) ? std::filesystem::path(kSystemFonts) / shipped.filename() : shipped;
    };
    // The regular face is required, since text without a matching face falls back to it. The three
    // styled faces below may fail with no more than a warning.
    mFont = FontAtlas::Open(fontPath(kFontFile), error);
    if (!mFont) return false;
    // Bold and italic runs without their face are drawn in the nearest one there is.
    for (auto [bold, italic, file] : {std::tuple{true, false, kBoldFontFile}, std::tuple{false, true, kItalicFontFile},
                                      std::tuple{true, true, kBoldItalicFontFile}})
        if (std::string why = mFont->AddFace(bold, italic, fontPath(file)); !why.empty()) Log::Warning(why);
    // The measure holds a reference to *mFont, so the destructor takes it off the engine before
    // the font goes.
    mEngine.Set<TextMeasure>(std::make_shared<FontMeasure>(*mFont));

    glGenVertexArrays(1, &mCanvasVao);
    glGenBuffers(1, &mCanvasVbo);
    glGenBuffers(1, &mCanvasIbo);
    // The attribute layout is recorded once against mCanvasVbo. FlushCanvases may later give that
    // buffer new storage, but its name stays, so the layout stays valid.
    glBindVertexArray(mCanvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, mCanvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mCanvasIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), (void*)offsetof(CanvasVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), (void*)offsetof(CanvasVertex, u));
    glEnableVertexAttribArray(2);
    // Normalised bytes: the shader sees 255 as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex), (void*)offsetof(CanvasVertex, r));
    glBindVertexArray(0);

    // Stands in wherever a material or image has no texture, so that multiplying by the sample
    // changes nothing.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &mAtlasTexture);
    glBindTexture(GL_TEXTURE_2D, mAtlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage in one channel, read as white with that alpha, so text batches with images.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Only storage for now. The font starts out dirty, so the first flush that has something to
    // draw fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    return true;
}

FrameRenderer::~FrameRenderer() {
    // The hook's lambda holds this object, so it goes before anything it uses is released.
    Detach();
    if (mFont && mEngine.Get<TextMeasure>()) mEngine.Unset<TextMeasure>();
    // The GL names below belong to this context, and another one may be current by now.
    mContext.MakeCurrent();
    for (auto& [k, t] : mTextures) glDeleteTextures(1, &t.id);
    for (auto& [k, m] : mGpuMeshes) FreeMesh(m);
    for (auto& [k, m] : mLoadedMeshes) FreeMesh(m.gpu);
    if (mAtlasTexture) glDeleteTextures(1, &mAtlasTexture);
    if (mWhiteTexture) glDeleteTextures(1, &mWhiteTexture);
    if (mCanvasVao) glDeleteVertexArrays(1, &mCanvasVao);
    if (mCanvasVbo) glDeleteBuffers(1, &mCanvasVbo);
    if (mCanvasIbo) glDeleteBuffers(1, &mCanvasIbo);
    if (mCanvasProgram) glDeleteProgram(mCanvasProgram);
    if (mSurfaceProgram) glDeleteProgram(mSurfaceProgram);
}

// Replaces an earlier attachment. When wanted returns false the frame is skipped whole, with no
// drawing and no present. drawn runs after Resolve and before Present, so it can act on the
// finished frame before it is shown.
void FrameRenderer::Attach(std::function<bool()> wanted, std::function<void()> drawn) {
    Detach();
    mWanted = std::move(wanted);
    mDrawn = std::move(drawn);
    mHook = mEngine.AddHook(FramePhase::Render, [this] {
        if (mWanted && !mWanted()) return;
        DrawFrame();
        mContext.Resolve();
        if (mDrawn) mDrawn();
        mContext.Present();
    });
}

void FrameRenderer::Detach() {
    if (mHook) mEngine.RemoveHook(mHook);
    // Zero stands for no hook, so calling this twice is harmless.
    mHook = 0;
}

// Gives the GL name to bind for a texture, uploading its pixels first if needed. A null texture,
// or one that is not a PixelTexture, gives the white texel, so callers need no check. An upload
// binds to whichever unit is active, so select the unit before calling.
unsigned FrameRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture) return mWhiteTexture;
    auto* pixels = dynamic_cast<PixelTexture*>(texture.get());
    if (!pixels) return mWhiteTexture;
    GpuTexture& t = mTextures[texture.get()];
    // A texture freed and another made at the same address is a new texture.
    if (t.owner.expired() || t.owner.lock().get() != static_cast<void*>(texture.get())) {
        t.owner = std::static_pointer_cast<void>(texture);
        // Forces the upload below even if the new texture has the same size and apply count as the
        // one that was here.
        t.uploadedVersion = -1;
    }
    if (!t.id) glGenTextures(1, &t.id);
    // Pixels go up again only when applyCount or the size has changed since the last upload; an
    // unchanged texture costs one map lookup.
    if (t.uploadedVersion != pixels->applyCount() || t.width != pixels->width() || t.height != pixels->height()) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Rows are handed over without padding; the usual alignment of 4 is lifted for this.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width(), pixels->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels->allPixels().data());
        const GLint wrap = texture->wrapMode == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (pixels->mipmaps()) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        t.uploadedVersion = pixels->applyCount();
        t.width = pixels->width();
        t.height = pixels->height();
    }
    return t.id;
}

unsigned FrameRenderer::AtlasTexture() { return mAtlasTexture; }

// Finds or builds the program for a material's own shader file, in a canvas and a surface variant.
// It returns 0 when the shader has no name, has no file or does not compile, and callers then use
// the standard program.
unsigned FrameRenderer::EffectProgram(const Material& material, bool canvas) {
    const Shader* shader = material.shader().get();
    if (!shader || shader->name().empty()) return 0;
    // The key: the shader, the kind of program and the keywords on, hashed without allocating.
    uint64_t key = std::hash<const void*>()(shader) * 31 + (canvas ? 1 : 0);
    for (const std::string& k : material.keywordsOn()) key = key * 1099511628211ull ^ std::hash<std::string>()(k);
    auto it = mEffects.find(key);
    if (it != mEffects.end()) return it->second;
    unsigned program = 0;
    const auto file = AssetStore::Of(mEngine).root() / "shaders" / (shader->name() + ".glsl");
    if (!NothingAt(file)) {
        std::string defines = canvas ? "#define CANVAS\n" : "#define SURFACE\n";
        // Only keywords the shader declares become defines, though the key above takes in all that
        // are on. Two materials differing in an undeclared keyword thus get separate programs with
        // the same text.
        for (const std::string& k : material.keywordsOn())
            if (shader->HasKeyword(k)) defines += "#define " + k + "\n";
        std::string error;
        program = LoadProgram(file, error, defines);
        if (!program) Log::Error(error);
    }
    // A 0 is stored as well, so a missing or broken file is tried and logged once and not on every
    // draw.
    mEffects.emplace(key, program);
    return program;
}

// Copies a material's declared properties into uniforms of the same name. glUniform writes to the
// program in use, so program must be current before the call. Properties the program does not use
// have location -1, which GL ignores.
void FrameRenderer::SetMaterialValues(unsigned program, const Material& material) {
    int unit = 1;  // unit 0 holds the base texture
    for (const ShaderProperty& p : material.shader()->properties()) {
        const GLint at = glGetUniformLocation(program, p.name.c_str());
        switch (p.type) {
            case ShaderValueType::Float: glUniform1f(at, material.GetFloat(p.id)); break;
            case ShaderValueType::Int: glUniform1i(at, material.GetInt(p.id)); break;
            case ShaderValueType::Color: {
                const Color c = material.GetColor(p.id);
                glUniform4f(at, c.r, c.g, c.b, c.a);
                break;
            }
            case ShaderValueType::Vector: {
                const Vector4 v = material.GetVector(p.id);
                glUniform4f(at, v.x, v.y, v.z, v.w);
                break;
            }
            case ShaderValueType::Texture: {
                // Units 1 to 7 are free for extra textures; one past those, or one the program
                // does not sample, is skipped. The unit is made active before TextureFor because
                // that may bind while uploading, and unit 0 is selected again because other code
                // binds the base texture there.
                if (at >= 0 && unit < 8) {
                    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                    glBindTexture(GL_TEXTURE_2D, TextureFor(material.GetTexture(p.id)));
                    glUniform1i(at, unit++);
                    glActiveTexture(GL_TEXTURE0);
                }
                const Vector2 scale = material.GetTextureTiling(p.id), shift = material.GetTextureShift(p.id);
                // NAME_TS: scale in xy, offset in zw.
                char name[96];
                std::snprintf(name, sizeof name, "%s_TS", p.name.c_str());
                glUniform4f(glGetUniformLocation(program, name), scale.x, scale.y, shift.x, shift.y);
                break;
            }
        }
    }
}

void FrameRenderer::DrawFrame() {
    mContext.MakeCurrent();
    Screen& screen = Screen::Of(mEngine);
    // At least one pixel each way, so a minimised window causes no division by zero or empty
    // target.
    mWidth = std::max(1, screen.width());
    mHeight = std::max(1, screen.height());
    mContext.BindTarget(mWidth, mHeight);
    mStats = {};
    // Runs before any draw is gathered, because the mesh draws hold pointers to the GPU meshes
    // this may drop.
    ForgetFreedModels();
    // glClear obeys the scissor box and the depth mask, so both are reset to clear the whole
    // target.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    mCameras.clear();
    for (Camera* c : Camera::enabledCameras(mEngine))
        if (c->activeAndEnabled()) mCameras.push_back(c);
    // Lower depths draw first, so a camera with a higher depth ends up on top. The first in this
    // order also clears its viewport's colour whatever its clear mode.
    StableSortInPlace(mCameras.begin(), mCameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    GatherCanvases();
    mVertices.clear();
    mIndices.clear();
    mBatches.clear();
    mMatrices.clear();
    // The lists restart from empty, so the canvas buffers are overwritten from their beginning.
    mUploadedVertexBytes = mUploadedIndexBytes = 0;

    for (size_t i = 0; i < mCameras.size(); ++i) DrawCamera(*mCameras[i], int(i), i == 0);

    // Screen overlays over everything, in screen pixels.
    glViewport(0, 0, mWidth, mHeight);
    glDisable(GL_SCISSOR_TEST);
    const size_t first = mBatches.size();
    // Depth range is wide so that overlay elements moved or turned in z are not clipped. Taking a
    // new matrix index also keeps Push from extending a batch that a camera has already flushed.
    mMatrices.push_back(Matrix4::Ortho(0, float(mWidth), 0, float(mHeight), -10000.0f, 10000.0f));
    const int matrix = int(mMatrices.size()) - 1;
    for (const CanvasEntry& e : mEntries)
        if (!e.camera) BuildCanvas(e, matrix);
    glDisable(GL_DEPTH_TEST);
    FlushCanvases(first);
}

void FrameRenderer::GatherCanvases() {
    mEntries.clear();
    const auto& canvases = Canvas::All(mEngine);
    for (size_t rank = 0; rank < canvases.size(); ++rank) {
        Canvas* c = canvases[rank];
        // Nested canvases are left out here because Visit reaches them through their outermost
        // canvas.
        if (!c->activeAndEnabled() || !c->isOutermostCanvas()) continue;
        // Brings the root rectangle up to date before its transform is read for drawing.
        c->UpdateRootRect();
        Camera* cam = c->camera();
        // A canvas whose camera is off is drawn as a screen overlay instead of vanishing.
        if (cam && !cam->activeAndEnabled()) cam = nullptr;
        // The parent size is zero, so a root's rectangle comes from its extra size alone. INT_MAX
        // as camera rank sorts the overlays after the canvases that have a camera.
        CanvasEntry e{c, cam, {}, {0, 0}, 1.0f, c->stackOrder, int(rank), INT_MAX};
        if (cam) {
            auto it = std::find(mCameras.begin(), mCameras.end(), cam);
            e.cameraRank = int(it - mCameras.begin());
        }
        Transform& t = c->transform();
        if (t.parent()) {
            const Matrix4 m = t.parent()->toWorldMatrix();
            // The matrix is stored by columns: elements 0 to 2, 4 to 6 and 8 to 10 are the axes,
            // 12 to 14 the position.
            e.parentWorld = {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]},
                             {m.m[12], m.m[13], m.m[14]}};
        }
        mEntries.push_back(e);
    }
    // Back to front: lower stack orders first; ties in the order the canvases were enabled.
    StableSortInPlace(mEntries.begin(), mEntries.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.cameraRank != b.cameraRank) return a.cameraRank < b.cameraRank;
        if (a.order != b.order) return a.order < b.order;
        return a.rank < b.rank;
    });
}

void FrameRenderer::DrawCamera(Camera& camera, int cameraRank, bool first) {
    const Rect vp = camera.viewportInPixels();
    const int x = int(std::lround(vp.x)), y = int(std::lround(vp.y));
    const int w = int(std::lround(vp.width)), h = int(std::lround(vp.height));
    // A viewport that rounds to nothing is skipped whole, including its clear.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport alone does not limit glClear; the scissor keeps this camera's clear inside its
    // own rectangle.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    const Color bg = camera.backgroundColor;
    glDepthMask(GL_TRUE);
    if (camera.clearMode == CameraClear::FlatColor || first) {
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Keeps the colours of earlier cameras but drops their depths, so this camera's meshes
        // draw over them.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (first && camera.clearMode == CameraClear::Backdrop && mBackdrop) {
        // The backdrop fills the viewport behind everything.
        const size_t firstBatch = mBatches.size();
        // A unit square fills the viewport. The quad is flushed at once so that the meshes, which
        // are not batched, land on top of it.
        mMatrices.push_back(Matrix4::Ortho(0, 1, 0, 1, -1, 1));
        Affine unit;
        Quad(unit, {0, 0, 1, 1}, {0, 0, 1, 1}, {255, 255, 255, 255}, TextureFor(mBackdrop), nullptr,
             int(mMatrices.size()) - 1);
        glDisable(GL_DEPTH_TEST);
        FlushCanvases(firstBatch);
    }
    // The view applies first and the projection second, as the vectors are columns.
    const Matrix4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    DrawMeshes(camera, viewProjection);

    const size_t firstBatch = mBatches.size();
    mMatrices.push_back(viewProjection);
    const int matrix = int(mMatrices.size()) - 1;
    EmitLines(camera, matrix);
    EmitParticles(camera, matrix);
    // Entries were sorted by stack order in GatherCanvases, so emitting them in sequence gives
    // back to front.
    for (const CanvasEntry& e : mEntries)
        if (e.camera == &camera && e.cameraRank == cameraRank) BuildCanvas(e, matrix);
    // Lines, particles and camera canvases are hidden by nearer meshes but write no depth
    // themselves, so among each other the order of emission decides. The mask is turned on again
    // afterwards for the next depth clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    FlushCanvases(firstBatch);
    glDepthMask(GL_TRUE);
}

const GpuMesh& FrameRenderer::BuiltInGpu(const MeshData& mesh) {
    GpuMesh& g = mGpuMeshes[&mesh];
    // Uploads on first use and after the mesh's version has moved on; otherwise the copy on the
    // GPU is used as it is.
    if (g.version != mesh.version) {
        UploadMesh(g, mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size());
        g.version = mesh.version;
    }
    return g;
}

const GpuMesh* FrameRenderer::LoadedGpu(const std::shared_ptr<const zelto::MeshData>& mesh) {
    LoadedGpuMesh& l = mLoadedMeshes[mesh.get()];
    // Another model made at a freed one's address is another model.
    if (l.owner.lock() != mesh) {
        FreeMesh(l.gpu);
        l = {};
        l.owner = mesh;
    }
    // A broken model stays marked, so its error is logged once and not on each frame; a new model
    // at the same address clears the mark.
    if (l.broken) return nullptr;
    if (l.gpu.vao) return &l.gpu;
    // Once per model: its own data may be anything a file held, so it is checked
    // before the GPU reads indices from it.
    if (std::string why = mesh->Check(); !why.empty() || mesh->indices.empty()) {
        Log::Error(fmt::format("the mesh \"{}\" is not drawn: {}", mesh->name,
                               why.empty() ? std::string("it has no triangles") : why));
        l.broken = true;
        return nullptr;
    }
    std::vector<Vector3> computed;
    const std::vector<Vector3>* normals = &mesh->normals;
    // Normals are worked out on a copy holding just positions and indices, since the loaded mesh
    // is shared and const.
    if (normals->empty()) {
        zelto::MeshData copy;
        copy.positions = mesh->positions;
        copy.indices = mesh->indices;
        copy.ComputeNormals();
        computed = std::move(copy.normals);
        normals = &computed;
    }
    // Models carry no texture coordinates: a material's texture shows its corner texel.
    std::vector<MeshVertex> vertices(mesh->positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {mesh->positions[i], (*normals)[i], {0, 0}};
    UploadMesh(l.gpu, vertices.data(), vertices.size(), mesh->indices.data(), mesh->indices.size());
    return &l.gpu;
}

void FrameRenderer::ForgetFreedModels() {
    for (auto it = mLoadedMeshes.begin(); it != mLoadedMeshes.end();) {
        if (it->second.owner.expired()) {
            FreeMesh(it->second.gpu);
            // erase returns the next entry, so the iterator moves on in the other branch only.
            it = mLoadedMeshes.erase(it);
        } else {
            ++it;
        }
    }
}

void FrameRenderer::DrawMeshes(Camera& camera, const Matrix4& viewProjection) {
    mMeshDraws.clear();
    const Vector3 eye = camera.transform().position();
    // The member lists keep their capacity from frame to frame. Objects of the active scene and of
    // the persistent one are drawn alike.
    mMeshRenderers.clear();
    mEngine.activeScene().FindAll<MeshRenderer>(mMeshRenderers, false);
    mEngine.persistentScene().FindAll<MeshRenderer>(mMeshRenderers, false);
    for (MeshRenderer* r : mMeshRenderers) {
        if (!r->activeAndEnabled()) continue;
        // A renderer on layer 5 shows when bit 5 of visibleLayers, value 32, is set. Masking with
        // 31 keeps the shift within the width of an int.
        if ((camera.visibleLayers & (1 << (r->sceneObject().layer & 31))) == 0) continue;
        const auto& slots = r->slotMaterials();
        if (slots.empty() && !r->depthOnly) continue;
        const Matrix4 model = r->transform().toWorldMatrix();
        // Measured to the model's origin, so all parts of one renderer share a distance and keep
        // their order through the last sort key.
        const float distance = (model.GetPosition() - eye).length();
        // Depth-only meshes go first, so what they hide is hidden whatever its queue.
        auto add = [&](const GpuMesh& mesh, uint32_t first, uint32_t count, const Material* m) {
            // A depth-only mesh may have no material, so m is read only in the other case. INT_MIN
            // puts it before whatever queue a material may have.
            const int queue = r->depthOnly ? INT_MIN : m->drawQueue();
            mMeshDraws.push_back({&mesh, first, count, m, r->depthOnly, model, queue, distance, int(mMeshDraws.size())});
        };
        auto slot = [&](size_t i) -> const Material* {
            if (slots.empty()) return nullptr;
            // With two materials, parts 0, 1 and 2 take slots 0, 1 and 1.
            return slots[std::min(i, slots.size() - 1)].get();
        };
        if (r->meshData) {
            const GpuMesh* gpu = LoadedGpu(r->meshData);
            if (!gpu) continue;
            // Each part takes its slot; parts past the last slot take the last one.
            if (r->meshData->parts.empty()) {
                // A mesh without parts is drawn whole with the first slot.
                if (const Material* m = slot(0); m || r->depthOnly) add(*gpu, 0, uint32_t(gpu->count), m);
            }
            for (size_t i = 0; i < r->meshData->parts.size(); ++i) {
                const MeshPart& p = r->meshData->parts[i];
                const Material* m = slot(i);
                if ((m || r->depthOnly) && p.indexCount > 0) add(*gpu, p.firstIndex, p.indexCount, m);
            }
            continue;
        }
        // A model named but not loaded (yet) shows as a box of its size, so its place and pose can be seen.
        const MeshData* mesh = mMeshes.Find(r->mesh);
        if (!mesh && !r->mesh.empty()) mesh = mMeshes.Find("Box");
        const Material* m = slot(0);
        if (!mesh || (!m && !r->depthOnly)) continue;
        const GpuMesh& gpu = BuiltInGpu(*mesh);
        add(gpu, 0, uint32_t(gpu.count), m);
    }
    // Opaque queues near to far (fewer covered pixels shaded), blended ones far to near.
    std::sort(mMeshDraws.begin(), mMeshDraws.end(), [](const MeshDraw& a, const MeshDraw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.distance != b.distance)
            return a.queue >= Shader::BLENDED_QUEUE ? a.distance > b.distance : a.distance < b.distance;
        return a.order < b.order;
    });
    if (mMeshDraws.empty()) return;

    const SceneLighting& lighting = SceneLighting::Of(mEngine);
    const Color amb = lighting.ambientColor;
    const float ai = lighting.ambientIntensity;
    // Packed for four lights: three floats each for direction and colour, four for place and
    // range, two for the cone. Unused entries stay zero, and uLightCount tells how many are
    // filled.
    float dirs[12] = {}, cols[12] = {}, places[16] = {}, cones[8] = {};
    int lights = 0;
    mLights.clear();
    mEngine.activeScene().FindAll<Light>(mLights, false);
    mEngine.persistentScene().FindAll<Light>(mLights, false);
    for (Light* l : mLights) {
        // Area lights are baked in the editor's world; nothing lights at run time from them.
        if (!l->activeAndEnabled() || l->type == LightKind::Area || lights == 4) continue;
        const Vector3 forward = l->transform().forward();
        const bool directional = l->type == LightKind::Directional;
        // Directional: towards the light, against the way it shines. Spot: the way it shines.
        const Vector3 d = directional ? -forward : forward;
        dirs[lights * 3] = d.x, dirs[lights * 3 + 1] = d.y, dirs[lights * 3 + 2] = d.z;
        cols[lights * 3] = l->color.r * l->intensity, cols[lights * 3 + 1] = l->color.g * l->intensity,
                    cols[lights * 3 + 2] = l->color.b * l->intensity;
        const Vector3 at = l->transform().position();
        places[lights * 4] = at.x, places[lights * 4 + 1] = at.y, places[lights * 4 + 2] = at.z;
        // A zero in w marks a directional light. Other ranges are held above zero, so a division
        // by the range stays finite.
        places[lights * 4 + 3] = directional ? 0.0f : std::max(l->range, 1e-3f);
        if (l->type == LightKind::Spot) {
            // The cone's full angle; its outer fifth fades to the edge.
            const float half = std::clamp(l->coneAngle, 0.1f, 179.0f) * 0.5f * float(M_PI) / 180.0f;
            cones[lights * 2] = std::cos(half);
            cones[lights * 2 + 1] = std::cos(half * 0.8f);
        } else {
            // No cosine is below -1, so no direction falls outside this cone and other lights are
            // not narrowed.
            cones[lights * 2] = -2.0f, cones[lights * 2 + 1] = -1.0f;
        }
        ++lights;
    }
    // Starting from no program makes each call set the frame values afresh; they belong to the
    // program and would otherwise still hold the previous camera's matrix.
    unsigned bound = 0;
    GLint uModel = -1, uColor = -1, uTiling = -1, uLit = -1;
    // The frame's values of a surface program, each time another one is taken up.
    auto use = [&](unsigned program) {
        if (program == bound) return;
        bound = program;
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, viewProjection.m);
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        glUniform3f(glGetUniformLocation(program, "uAmbient"), amb.r * ai, amb.g * ai, amb.b * ai);
        glUniform1i(glGetUniformLocation(program, "uLightCount"), lights);
        glUniform3fv(glGetUniformLocation(program, "uLightDirection"), 4, dirs);
        glUniform3fv(glGetUniformLocation(program, "uLightColor"), 4, cols);
        glUniform4fv(glGetUniformLocation(program, "uLightPosition"), 4, places);
        glUniform2fv(glGetUniformLocation(program, "uLightCone"), 4, cones);
        // These four change per draw, so their locations are looked up once per program switch.
        // One the program lacks is -1 and setting it does nothing.
        uModel = glGetUniformLocation(program, "uModel");
        uColor = glGetUniformLocation(program, "uColor");
        uTiling = glGetUniformLocation(program, "uTiling");
        uLit = glGetUniformLocation(program, "uLit");
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshDraw& d : mMeshDraws) {
        if (d.depthOnly) {
            // Depth only: blended to keep every colour under it as it was.
            use(mSurfaceProgram);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_ONE);
            glDepthMask(GL_TRUE);
            glUniformMatrix4fv(uModel, 1, GL_FALSE, d.model.m);
            glBindVertexArray(d.mesh->vao);
            // The last argument is a byte offset into the element buffer: a first index of 6
            // starts at byte 24.
            glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * sizeof(uint32_t)));
            ++mStats.drawCalls;
            ++mStats.meshes;
            continue;
        }
        const Material& m = *d.material;
        const unsigned effect = EffectProgram(m, false);
        use(effect ? effect : mSurfaceProgram);
        // Set for each draw, since two materials can share a program and still differ in values.
        if (effect) SetMaterialValues(effect, m);
        const bool blended = d.queue >= Shader::BLENDED_QUEUE || m.KeywordOn("_ALPHABLEND_ON");
        if (blended) {
            glEnable(GL_BLEND);
            // The fallbacks 5 and 10 are source alpha and one minus source alpha, the usual
            // transparency.
            glBlendFunc(BlendFactor(PropertyInt(m, kSrcBlendId, 5)), BlendFactor(PropertyInt(m, kDstBlendId, 10)));
        } else {
            glDisable(GL_BLEND);
        }
        // Blended surfaces leave depth alone by default so that what lies behind them can still be
        // drawn; a material's own _ZWrite overrides either default.
        glDepthMask(PropertyInt(m, kZWriteId, blended ? 0 : 1) != 0 ? GL_TRUE : GL_FALSE);
        const bool hasColor = m.shader() && m.shader()->FindPropertyIndex(kColorId) >= 0;
        const Color c = hasColor ? m.GetColor(kColorId) : Color::white();
        glUniform4f(uColor, c.r, c.g, c.b, c.a);
        const Vector2 scale = m.GetTextureTiling(kBaseTextureId), shift = m.GetTextureShift(kBaseTextureId);
        glUniform4f(uTiling, scale.x, scale.y, shift.x, shift.y);
        glUniform1i(uLit, m.shader() && m.shader()->name() == "Shaded" ? 1 : 0);
        glUniformMatrix4fv(uModel, 1, GL_FALSE, d.model.m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m.GetTexture(kBaseTextureId)));
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * sizeof(uint32_t)));
        ++mStats.drawCalls;
        ++mStats.meshes;
    }
    glBindVertexArray(0);
    // Back to the state that the later passes expect; with the depth mask off, the next camera's
    // depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Adds one quad from four world corners. Corners 0 and 3 take the first colour, 1 and 2 the
// second, so a line segment fades along its length.
void FrameRenderer::CornerQuad(const Vector3 p[4], const Vector2 uv[4], ColorBytes from, ColorBytes to,
                               unsigned texture, int matrix) {
    const uint32_t base = uint32_t(mVertices.size());
    const ColorBytes c[4] = {from, to, to, from};
    for (int i = 0; i < 4; ++i)
        mVertices.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c[i].r, c[i].g, c[i].b, c[i].a});
    Push(texture, nullptr, matrix, base, 1);
}

void FrameRenderer::EmitLines(Camera& camera, int matrix) {
    mLines.clear();
    mEngine.activeScene().FindAll<LineRenderer>(mLines, false);
    mEngine.persistentScene().FindAll<LineRenderer>(mLines, false);
    const Vector3 eye = camera.transform().position();
    for (LineRenderer* line : mLines) {
        if (!line->activeAndEnabled() || line->pointCount() < 2) continue;
        if ((camera.visibleLayers & (1 << (line->sceneObject().layer & 31))) == 0) continue;
        const auto material = line->slotMaterial();
        Color tint = Color::white();
        unsigned texture = mAtlasTexture;
        // Without a texture, a scale of zero sends all corners to the middle of the atlas's solid
        // texel, so plain lines batch with particles and filled images.
        Vector2 scale{0, 0}, shift{0.5f / FontAtlas::kSize, 0.5f / FontAtlas::kSize};
        if (material) {
            if (material->shader() && material->shader()->FindPropertyIndex(kColorId) >= 0)
                tint = material->GetColor(kColorId);
            if (auto t = material->GetTexture(kBaseTextureId)) {
                texture = TextureFor(t);
                scale = material->GetTextureTiling(kBaseTextureId);
                shift = material->GetTextureShift(kBaseTextureId);
            }
        }
        const int n = line->pointCount();
        // A loop has one more segment, from the last point back to the first; the modulo below
        // wraps its index.
        const int segments = line->loop ? n : n - 1;
        float total = 0;
        for (int i = 0; i < segments; ++i)
            total += (line->WorldPosition((i + 1) % n) - line->WorldPosition(i)).length();
        // With all points in one place there is no length to divide by.
        if (total <= 0) continue;
        float along = 0;
        for (int i = 0; i < segments; ++i) {
            const Vector3 a = line->WorldPosition(i), b = line->WorldPosition((i + 1) % n);
            const float length = (b - a).length();
            if (length <= 0) continue;
            // Position along the whole line as 0 to 1. With segments of 3 and 1 the first runs
            // from 0 to 0.75 and the second from 0.75 to 1; widths and colours are read at these
            // values.
            const float t0 = along / total, t1 = (along + length) / total;
            const float w0 = line->widthProfile.Evaluate(t0) * line->widthScale * 0.5f;
            const float w1 = line->widthProfile.Evaluate(t1) * line->widthScale * 0.5f;
            // Across the segment, facing the camera.
            Vector3 side = Vector3::Cross(b - a, eye - (a + b) * 0.5f).normalized();
            const Vector3 p[4] = {a - side * w0, b - side * w1, b + side * w1, a + side * w0};
            // Stretched: the texture once over the whole line; tiled: once per width of length.
            const float width = std::max(1e-4f, line->widthScale);
            const float u0 = line->textureLayout == LineTextureLayout::Stretch ? t0 : along / width;
            const float u1 = line->textureLayout == LineTextureLayout::Stretch ? t1 : (along + length) / width;
            const Vector2 uv[4] = {{u0 * scale.x + shift.x, shift.y},
                                   {u1 * scale.x + shift.x, shift.y},
                                   {u1 * scale.x + shift.x, scale.y + shift.y},
                                   {u0 * scale.x + shift.x, scale.y + shift.y}};
            const Color c0 = Color::Lerp(line->startColor, line->endColor, t0) * tint;
            const Color c1 = Color::Lerp(line->startColor, line->endColor, t1) * tint;
            CornerQuad(p, uv, Bytes(c0), Bytes(c1), texture, matrix);
            along += length;
        }
    }
}

void FrameRenderer::EmitParticles(Camera& camera, int matrix) {
    mEmitters.clear();
    mEngine.activeScene().FindAll<ParticleEmitter>(mEmitters, false);
    mEngine.persistentScene().FindAll<ParticleEmitter>(mEmitters, false);
    const Vector3 right = camera.transform().right(), up = camera.transform().up();
    const float solid = 0.5f / FontAtlas::kSize;
    // All four corners sample the atlas's solid texel, so a particle is a square of plain colour
    // that batches with text.
    const Vector2 uv[4] = {{solid, solid}, {solid, solid}, {solid, solid}, {solid, solid}};
    for (ParticleEmitter* e : mEmitters) {
        if (!e->sceneObject().activeInTree() || e->liveCount() == 0) continue;
        if ((camera.visibleLayers & (1 << (e->sceneObject().layer & 31))) == 0) continue;
        const Vector3 origin = e->transform().position();
        const Vector3 ahead = e->transform().forward();
        const float half = e->main.initialSize * 0.5f;
        for (int i = 0; i < e->liveCount(); ++i) {
            const float age = e->ParticleAge(i);
            // The simulation keeps ages only: a particle's way out is drawn from the
            // moment it was born, so it keeps its place from frame to frame.
            const float born = e->time() - age;
            uint32_t h = uint32_t(int64_t(std::llround(double(born) * 1000.0)) * 2654435761u);
            // Three xorshift steps turn the seed into the next value; the low 16 bits are mapped
            // onto -1 to 1.
            auto next = [&h] {
                h ^= h << 13, h ^= h >> 17, h ^= h << 5;
                return float(h & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
            };
            // Out in a cone of about 25 degrees round the emitter's forward axis.
            const Vector3 spread = Vector3{next(), next(), next()} * 0.45f;
            const Vector3 dir = (ahead + spread).normalized();
            // The way out is measured from where the emitter is now, so live particles move along
            // with it.
            const Vector3 at = origin + dir * (e->main.initialSpeed * age);
            const Vector3 p[4] = {at - right * half - up * half, at + right * half - up * half,
                                  at + right * half + up * half, at - right * half + up * half};
            const ColorBytes c = Bytes(e->ParticleColor(i));
            CornerQuad(p, uv, c, c, mAtlasTexture, matrix);
        }
    }
}

void FrameRenderer::BuildCanvas(const CanvasEntry& entry, int matrix) {
    Visit(entry.canvas->transform(), entry.parentWorld, entry.parentSize, entry.alpha, entry, matrix);
}

// Walks a UI tree depth first, parents before children, so that children draw on top. Each call
// builds the world transform and rectangle from the parent's and passes them on. An inactive
// object or a disabled canvas hides the whole subtree.
void FrameRenderer::Visit(Transform& t, const Affine& parentWorld, Vector2 parentSize, float alpha,
                          const CanvasEntry& entry, int matrix) {
    SceneObject& go = t.sceneObject();
    if (!go.activeInTree()) return;
    const UiNode* node = UiNodes::Of(mEngine).Find(go);
    if (node && node->canvas && !node->canvas->enabled()) return;
    // Group alphas multiply down the tree: 0.5 inside 0.5 gives 0.25, unless the inner group
    // ignores the outer ones and starts again at its own.
    if (node && node->group) alpha = node->group->ignoresOuterGroups ? node->group->alpha : alpha * node->group->alpha;

    Affine world;
    world.t = parentWorld.c0 * t.localPosition.x + parentWorld.c1 * t.localPosition.y +
              parentWorld.c2 * t.localPosition.z + parentWorld.t;
    const Quaternion& q = t.localRotation;
    const Vector3& s = t.localScale;
    auto apply = [&](Vector3 v) { return parentWorld.c0 * v.x + parentWorld.c1 * v.y + parentWorld.c2 * v.z; };
    // A rotation with no x, y or z part turns nothing, so the axes are just scaled; this spares
    // three quaternion products for most flat UI elements.
    if (q.x == 0 && q.y == 0 && q.z == 0) {
        world.c0 = parentWorld.c0 * s.x;
        world.c1 = parentWorld.c1 * s.y;
        world.c2 = parentWorld.c2 * s.z;
    } else {
        world.c0 = apply(q * Vector3{s.x, 0, 0});
        world.c1 = apply(q * Vector3{0, s.y, 0});
        world.c2 = apply(q * Vector3{0, 0, s.z});
    }
    Vector2 size{0, 0};
    Rect r{0, 0, 0, 0};
    if (const RectTransform* rt = AsRect(t)) {
        // The anchors take a share of the parent and the extra size is added: a parent 200 wide
        // with anchors 0 and 1 and an extra of -20 gives 180. With a pivot of 0.5 the rectangle
        // then starts at -90, as the origin lies at the pivot.
        size = {parentSize.x * (rt->mUpperRightAnchor.x - rt->mLowerLeftAnchor.x) + rt->mExtraSize.x,
                parentSize.y * (rt->mUpperRightAnchor.y - rt->mLowerLeftAnchor.y) + rt->mExtraSize.y};
        r = {-rt->mPivot.x * size.x, -rt->mPivot.y * size.y, size.x, size.y};
    }
    // At zero alpha only this graphic is left out. The children are still visited, because a group
    // among them may ignore the outer alpha.
    if (node && node->graphic && node->graphic->activeAndEnabled() && alpha > 0)
        EmitGraphic(*node->graphic, world, r, alpha, matrix);
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i), world, size, alpha, entry, matrix);
}

void FrameRenderer::EmitGraphic(Graphic& g, const Affine& world, Rect r, float alpha, int matrix) {
    Color c = g.color * g.rendererColor();
    const auto& material = g.material;
    // A graphic's own material breaks the run; the default one batches.
    const Material* own = material && material->shader() && material->shader()->name() != "Canvas/Plain"
                              ? material.get()
                              : nullptr;
    if (material && material->shader() && material->shader()->FindPropertyIndex(kColorId) >= 0)
        c = c * material->GetColor(kColorId);
    c.a *= alpha;
    if (c.a <= 0) return;
    if (const TextGraphic* text = g.asText()) {
        // Text takes the multipliers without the graphic's own colour, because EmitText reads that
        // from the runs, where mark-up may have changed it.
        Color tint = g.rendererColor();
        if (material && material->shader() && material->shader()->FindPropertyIndex(kColorId) >= 0)
            tint = tint * material->GetColor(kColorId);
        tint.a *= alpha;
        EmitText(*text, world, r, tint, matrix);
        return;
    }
    const std::type_info& type = typeid(g);
    if (type == typeid(RawImage)) {
        auto& raw = static_cast<RawImage&>(g);
        const Rect a = raw.textureArea;
        Quad(world, r, a, Bytes(c), TextureFor(raw.texture), own, matrix);
        return;
    }
    if (auto* image = dynamic_cast<Image*>(&g)) {
        const auto sprite = image->drawnSprite();
        unsigned tex = mAtlasTexture;
        Rect uv{0.5f / FontAtlas::kSize, 0.5f / FontAtlas::kSize, 0, 0};  // the atlas's solid texel
        // The sprite's rectangle in pixels becomes texture fractions: x 64 and width 32 on a
        // texture 128 wide give 0.5 and 0.25.
        if (sprite && sprite->texture()) {
            tex = TextureFor(sprite->texture());
            const float tw = float(sprite->texture()->width()), th = float(sprite->texture()->height());
            const Rect sr = sprite->rect();
            uv = {sr.x / tw, sr.y / th, sr.width / tw, sr.height / th};
        }
        if (image->type == Image::Type::PartlyFilled && image->fillPattern != Image::FillPattern::Radial) {
            // Rectangle and texture area shrink by the same share, so the image is cut off and not
            // squeezed: at 0.25 a width of 200 shows its first 50 units.
            const float f = image->fillAmount();
            if (f <= 0) return;
            if (image->fillPattern == Image::FillPattern::Horizontal) {
                r.width *= f;
                uv.width *= f;
            } else {
                r.height *= f;
                uv.height *= f;
            }
        } else if (image->type == Image::Type::PartlyFilled) {
            // Radial: a fan from the centre, clockwise from the top, in slices of 1/32.
            const float f = image->fillAmount();
            if (f <= 0) return;
            // An amount of 0.3 gives 9.6 and so 10 slices; the last one runs from 9/32 only as far
            // as 0.3.
            const int slices = std::max(1, int(std::ceil(f * 32.0f)));
            const Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
            const ColorBytes cb = Bytes(c);
            const uint32_t base = uint32_t(mVertices.size());
            auto at = [&](float turn) {
                // Turn 0 points up and 0.25 points right, since the angle falls as the turn grows.
                const float a = float(M_PI) / 2 - turn * 2 * float(M_PI);
                // Onto the rectangle's edge: the larger of the two axis crossings.
                const float dx = std::cos(a), dy = std::sin(a);
                // At 45 degrees both parts are 0.707 and k is 1.414, which lands on the corner.
                // The larger part is never zero.
                const float k = 1.0f / std::max(std::abs(dx), std::abs(dy));
                return Vector2{centre.x + dx * k * r.width / 2, centre.y + dy * k * r.height / 2};
            };
            for (int i = 0; i < slices; ++i) {
                const float t0 = float(i) / 32.0f, t1 = std::min(f, float(i + 1) / 32.0f);
                // Push expects four vertices per quad. With the centre given twice, the first
                // triangle is empty and the second is the slice.
                const Vector2 p[4] = {centre, centre, at(t0), at(t1)};
                for (const Vector2& v : p) {
                    const Vector3 w = world.Point(v.x, v.y);
                    // The texture position follows from the place in the rectangle, so the image
                    // stays still while the fan opens.
                    const float u = uv.x + (v.x - r.x) / r.width * uv.width;
                    const float vv = uv.y + (v.y - r.y) / r.height * uv.height;
                    mVertices.push_back({w.x, w.y, w.z, u, vv, cb.r, cb.g, cb.b, cb.a});
                }
            }
            Push(tex, own, matrix, base, slices);
            return;
        }
        Quad(world, r, uv, Bytes(c), tex, own, matrix);
        return;
    }
    // Any other graphic fills its rectangle with its colour.
    Quad(world, r, {0.5f / FontAtlas::kSize, 0.5f / FontAtlas::kSize, 0, 0}, Bytes(c), mAtlasTexture, own, matrix);
}

// Shapes the laid-out glyphs line by line and run by run at their size on screen, then scales the
// result back to text units. Quads are first placed from x = 0; after a line is complete its
// vertices are moved for alignment and, if needed, narrowed.
void FrameRenderer::EmitText(const TextGraphic& text, const Affine& world, Rect r, Color tint, int matrix) {
    const LaidOutText& laid = text.laidOutText();
    if (laid.glyphs.empty()) return;
    // Pixels per text unit: what a unit of the rectangle covers on screen.
    const Matrix4& vp = mMatrices[size_t(matrix)];
    // Two points one unit apart are projected; clip space spans 2 across the target, hence the
    // half width and height. On an 800 pixel overlay a unit covers 0.0025, times 400 is 1 pixel.
    // The lower bound keeps the divisions below finite.
    const Vector3 o = vp.ProjectPoint(world.Point(0, 0)), e = vp.ProjectPoint(world.Point(1, 0));
    const float pixelsPerUnit = std::max(0.01f, std::hypot((e.x - o.x) * float(mWidth) / 2, (e.y - o.y) * float(mHeight) / 2));
    const auto& runs = laid.parsed.runs;
    // Character index where each run starts.
    std::vector<ShapedGlyph>& shaped = mShaped->glyphs;
    const float white = 0.5f / FontAtlas::kSize;
    const TextAlign align = text.alignment;
    const bool centre = align == TextAlign::TopCenter || align == TextAlign::Center || align == TextAlign::BottomCenter;
    const bool right = align == TextAlign::TopRight || align == TextAlign::CenterRight || align == TextAlign::BottomRight;
    size_t gi = 0;
    size_t run = 0;
    int runStart = 0;
    auto runLength = [&](size_t i) { return CountCodePoints(runs[i].text); };
    // Run ends are counted in code points of the parsed text, as glyph indices are: runs of 2 and
    // 3 characters end at 2 and 5. Text without runs is treated as one that does not end.
    int runEnd = runs.empty() ? INT_MAX : runLength(0);
    for (int li = 0; li < laid.lineCount(); ++li) {
        const TextLine& line = laid.textLines[size_t(li)];
        // The pieces of one line that share a run, shaped together.
        float pen = 0;
        const size_t lineFirstVertex = mVertices.size();
        mLineX.clear();
        const size_t lineFirstBatch = mBatches.size();
        float lineWidth = 0;
        float baseline = 0;
        float maxSize = 0;
        for (size_t k = gi; k < laid.glyphs.size() && laid.glyphs[k].line == li; ++k)
            maxSize = std::max(maxSize, laid.glyphs[k].fontSize);
        // The font's ascender-to-descender box centred in the line.
        baseline = line.top - line.height / 2 - (mFont->ascender(maxSize) + mFont->descender(maxSize)) / 2;
        while (gi < laid.glyphs.size() && laid.glyphs[gi].line == li) {
            const GlyphInfo& first = laid.glyphs[gi];
            // Glyph indices may skip characters and runs may be empty, so this can step over
            // several runs at once.
            while (run + 1 < runs.size() && first.index >= runEnd) {
                ++run;
                runStart = runEnd;
                runEnd = runStart + runLength(run);
            }
            mCodepoints.clear();
            size_t k = gi;
            // Collects up to the end of the line or the run, whichever comes first; a run that
            // wraps is shaped once per line.
            while (k < laid.glyphs.size() && laid.glyphs[k].line == li && laid.glyphs[k].index < runEnd) {
                mCodepoints.push_back(laid.glyphs[k].codepoint);
                ++k;
            }
            const float size = first.fontSize;
            const TextRun* tr = runs.empty() ? nullptr : &runs[run];
            // The run's colour (the graphic's unless mark-up changed it) times the multipliers.
            const ColorBytes cb = Bytes((tr ? tr->color : text.color) * tint);
            const float advance =
                mFont->Shape(mCodepoints.data(), int(mCodepoints.size()), size * pixelsPerUnit, shaped, tr && tr->bold,
                             tr && tr->italic);
            for (const ShapedGlyph& g : shaped) {
                // Spaces and glyphs without a bitmap add no quad; their advance is already part of
                // the total for the piece.
                if (g.width <= 0) continue;
                const float x0 = pen + g.x / pixelsPerUnit, y0 = baseline + g.y / pixelsPerUnit;
                const Rect box{x0, y0, g.width / pixelsPerUnit, g.height / pixelsPerUnit};
                // The bitmap's rows run down the atlas.
                Quad(world, box, {g.u0, g.v1, g.u1 - g.u0, g.v0 - g.v1}, cb, mAtlasTexture, nullptr, matrix);
                // One entry per vertex, in the corner order Quad uses. The alignment step pairs
                // this list with the vertices by position, so whatever adds vertices to the line
                // must add its entries too.
                for (float x : {box.x, box.x + box.width, box.x + box.width, box.x}) mLineX.push_back(x);
            }
            const float width = advance / pixelsPerUnit;
            if (tr && tr->underline) {
                // At least one pixel thick, so that the line under small text does not vanish.
                const float thick = std::max(size * 0.06f, 1.0f / pixelsPerUnit);
                Quad(world, {pen, baseline - size * 0.12f, width, thick}, {white, white, 0, 0}, cb, mAtlasTexture,
                     nullptr, matrix);
                for (float x : {pen, pen + width, pen + width, pen}) mLineX.push_back(x);
            }
            pen += width;
            lineWidth = pen;
            gi = k;
        }
        // The layout measures each character by itself; shaped runs (kerning,
        // hinting) can come out a little wider. A wrapped line wider than its
        // rectangle is drawn narrowed to fit, keeping the layout's breaks (which
        // hit tests use).
        float narrow = 1.0f;
        if (text.wrapWords && r.width > 0 && lineWidth > r.width) {
            // A line of 110 in a rectangle of 100 is scaled by about 0.909.
            narrow = r.width / lineWidth;
            lineWidth = r.width;
        }
        // Aligned by the shaped width, which differs from the layout's.
        float shift = r.x;
        // For a rectangle from -50 with width 100 and a line of 60, centred text starts at -30 and
        // right-aligned text at -10.
        if (centre) shift = r.x + (r.width - lineWidth) / 2;
        if (right) shift = r.x + r.width - lineWidth;
        if (shift != 0 || narrow != 1.0f) {
            for (size_t v = lineFirstVertex, i = 0; v < mVertices.size() && i < mLineX.size(); ++v, ++i) {
                // The vertices are already in world space, so only the difference between the new
                // x and the old one is added, along the rectangle's x axis.
                const Vector3 d = world.c0 * (mLineX[i] * (narrow - 1.0f) + shift);
                mVertices[v].x += d.x;
                mVertices[v].y += d.y;
                mVertices[v].z += d.z;
            }
        }
        mLineX.clear();
        (void)lineFirstBatch;
    }
}

// Adds a rectangle of the local plane as four world vertices, going round from its origin corner
// along x first. The texture area is matched corner by corner, and a negative width or height in
// it flips the image.
void FrameRenderer::Quad(const Affine& w, Rect r, Rect uv, ColorBytes c, unsigned texture, const Material* m,
                         int matrix) {
    const uint32_t base = uint32_t(mVertices.size());
    const Vector3 p0 = w.Point(r.x, r.y), p1 = w.Point(r.x + r.width, r.y), p2 = w.Point(r.x + r.width, r.y + r.height),
                  p3 = w.Point(r.x, r.y + r.height);
    mVertices.push_back({p0.x, p0.y, p0.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    mVertices.push_back({p1.x, p1.y, p1.z, uv.x + uv.width, uv.y, c.r, c.g, c.b, c.a});
    mVertices.push_back({p2.x, p2.y, p2.z, uv.x + uv.width, uv.y + uv.height, c.r, c.g, c.b, c.a});
    mVertices.push_back({p3.x, p3.y, p3.z, uv.x, uv.y + uv.height, c.r, c.g, c.b, c.a});
    Push(texture, m, matrix, base, 1);
}

void FrameRenderer::Push(unsigned texture, const Material* m, int matrix, uint32_t firstVertex, int quads) {
    const uint32_t first = uint32_t(mIndices.size());
    for (int q = 0; q < quads; ++q) {
        const uint32_t b = firstVertex + uint32_t(q) * 4;
        // Two triangles share the diagonal from corner 0 to corner 2: a first vertex of 8 gives 8,
        // 9, 10 and 8, 10, 11.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mIndices.push_back(b + i);
    }
    const uint32_t count = uint32_t(quads) * 6;
    if (!mBatches.empty()) {
        Batch& last = mBatches.back();
        // Quads join the last batch only when texture, material and matrix agree and their indices
        // follow on directly. Batches further back are not searched, as joining one would change
        // the drawing order.
        if (last.texture == texture && last.material == m && last.matrix == matrix &&
            last.firstIndex + last.count == first) {
            last.count += count;
            return;
        }
    }
    mBatches.push_back({texture, m, matrix, first, count});
}

// Draws the batches from firstBatch on. Depth test and depth mask are left as the caller set them,
// while blending is turned on here and off again at the end.
void FrameRenderer::FlushCanvases(size_t firstBatch) {
    if (mBatches.size() <= firstBatch) return;
    // Building the batches may have rasterised new glyphs, so the atlas goes up before anything
    // samples it.
    if (mFont->dirty()) {
        glBindTexture(GL_TEXTURE_2D, mAtlasTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        mFont->pixels().data());
        mFont->MarkUploaded();
    }
    // Bound before the index buffer below, because the element buffer binding is stored in the
    // vertex array.
    glBindVertexArray(mCanvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, mCanvasVbo);
    // Only what this frame added since the last flush goes up, unless the buffer had to grow.
    const size_t vbytes = mVertices.size() * sizeof(CanvasVertex);
    if (vbytes > mCanvasVboBytes) {
        // At least doubling keeps growth rare: from 1000 bytes, a need of 1200 gives 2000. The new
        // storage is empty, so the upload mark returns to 0 and the whole frame's vertices go up
        // again.
        mCanvasVboBytes = std::max(vbytes, mCanvasVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mCanvasVboBytes), nullptr, GL_STREAM_DRAW);
        mUploadedVertexBytes = 0;
    }
    // Batches index from the start of the frame's lists, so data of earlier flushes stays in place
    // and new data goes behind it.
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(mUploadedVertexBytes), GLsizeiptr(vbytes - mUploadedVertexBytes),
                    reinterpret_cast<const uint8_t*>(mVertices.data()) + mUploadedVertexBytes);
    mUploadedVertexBytes = vbytes;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mCanvasIbo);
    const size_t ibytes = mIndices.size() * sizeof(uint32_t);
    if (ibytes > mCanvasIboBytes) {
        mCanvasIboBytes = std::max(ibytes, mCanvasIboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mCanvasIboBytes), nullptr, GL_STREAM_DRAW);
        mUploadedIndexBytes = 0;
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(mUploadedIndexBytes), GLsizeiptr(ibytes - mUploadedIndexBytes),
                    reinterpret_cast<const uint8_t*>(mIndices.data()) + mUploadedIndexBytes);
    mUploadedIndexBytes = ibytes;
    unsigned program = 0;
    GLint uVp = -1;
    glEnable(GL_BLEND);
    // Premultiplied-free alpha blending; the alpha channel keeps the coverage for PNGs.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    int boundMatrix = -1;
    for (size_t i = firstBatch; i < mBatches.size(); ++i) {
        const Batch& b = mBatches[i];
        const unsigned effect = b.material ? EffectProgram(*b.material, true) : 0;
        const unsigned wanted = effect ? effect : mCanvasProgram;
        if (wanted != program) {
            program = wanted;
            glUseProgram(program);
            glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
            uVp = glGetUniformLocation(program, "uViewProjection");
            // Uniforms belong to a program, so a newly chosen one needs its matrix set even if the
            // index is the same as before.
            boundMatrix = -1;
        }
        if (effect) SetMaterialValues(effect, *b.material);
        if (b.matrix != boundMatrix) {
            glUniformMatrix4fv(uVp, 1, GL_FALSE, mMatrices[size_t(b.matrix)].m);
            boundMatrix = b.matrix;
        }
        // Bound after the material's values, because TextureFor may bind other textures while it
        // uploads.
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        ++mStats.drawCalls;
    }
    mStats.canvasVertices += int(mVertices.size());
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace zelto::gl
