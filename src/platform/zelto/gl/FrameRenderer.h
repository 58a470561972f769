#pragma once
// The renderer: draws an engine's frame at the rendering point of the frame
// order into a GL context. The camera background first, then per camera (by
// depth) its mesh renderers by queue and the canvases it draws, then the
// screen-overlay canvases, each set of canvases in sorting order. Canvas
// graphics are gathered into one vertex stream and drawn in runs that share
// a texture and material, so a menu costs a handful of draw calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/Math.h"
#include "zelto/gl/MeshLibrary.h"

namespace zelto {
class Camera;
class Canvas;
class Material;
class MeshData;
class Texture;
class Transform;
class TextGraphic;
class Graphic;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleEmitter;
}  // namespace zelto

namespace zelto::gl {

class FontAtlas;
class GlContext;

// A mesh's buffers on the GPU.
struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
    uint64_t version = ~0ull;  // of a built-in mesh's data
};

struct FrameStats {
    int drawCalls = 0;
    int canvasVertices = 0;
    int meshes = 0;
};

class FrameRenderer {
public:
    // Null with the reason when the shaders or the font cannot be had.
    static std::unique_ptr<FrameRenderer> Create(Engine& engine, GlContext& context, std::string& error);
    ~FrameRenderer();

    // Draws at the frame's rendering point from now on. `wanted` (when set)
    // says whether this frame is to be drawn at all: a PNG run draws only the
    // frames it writes. `drawn` runs after each drawn frame.
    void Attach(std::function<bool()> wanted = {}, std::function<void()> drawn = {});
    void Detach();

    // Draws the engine's frame now, at the screen's size.
    void DrawFrame();
    const FrameStats& lastFrame() const { return mStats; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // A picture behind everything the first camera draws (the device camera's
    // video frame once there is one). Its pixels are uploaded again whenever
    // the texture's apply count changes.
    void SetBackdrop(std::shared_ptr<Texture> texture) { mBackdrop = std::move(texture); }
    MeshLibrary& meshes() { return mMeshes; }

    struct CanvasVertex {
        float x, y, z;
        float u, v;
        uint8_t r, g, b, a;
    };

private:
    FrameRenderer(Engine& engine, GlContext& context);
    bool Init(std::string& error);

    struct Affine {
        Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};
        Vector3 Point(float x, float y) const { return c0 * x + c1 * y + t; }
    };
    struct CanvasEntry {
        Canvas* canvas;
        Camera* camera;  // null: a screen overlay
        Affine parentWorld;
        Vector2 parentSize;
        float alpha;
        int order;
        int rank;
        int cameraRank;
    };
    struct Batch {
        unsigned texture;
        const Material* material;
        int matrix;
        uint32_t firstIndex;
        uint32_t count;
    };

    void DrawCamera(Camera& camera, int cameraRank, bool first);
    void DrawMeshes(Camera& camera, const Matrix4& viewProjection);
    void GatherCanvases();
    void BuildCanvas(const CanvasEntry& entry, int matrix);
    void Visit(Transform& t, const Affine& parentWorld, Vector2 parentSize, float alpha, const CanvasEntry& entry,
               int matrix);
    void EmitGraphic(Graphic& g, const Affine& world, Rect r, float alpha, int matrix);
    void EmitText(const TextGraphic& text, const Affine& world, Rect r, Color tint, int matrix);
    void Quad(const Affine& w, Rect r, Rect uv, ColorBytes c, unsigned texture, const Material* m, int matrix);
    // Camera-facing strips of the line renderers and quads of the particles, into the camera's run.
    void EmitLines(Camera& camera, int matrix);
    void EmitParticles(Camera& camera, int matrix);
    void CornerQuad(const Vector3 p[4], const Vector2 uv[4], ColorBytes from, ColorBytes to, unsigned texture,
                    int matrix);
    void Push(unsigned texture, const Material* m, int matrix, uint32_t firstVertex, int quads);
    void FlushCanvases(size_t firstBatch);
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    // The program of a material's own shader file (assets/shaders/NAME.glsl) with
    // its keywords on, built once; 0 when the shader has no file (the built-in
    // programs draw it) or it does not compile (logged once).
    unsigned EffectProgram(const Material& material, bool canvas);
    // The material's property values as the program's uniforms of the same names.
    void SetMaterialValues(unsigned program, const Material& material);
    unsigned AtlasTexture();

    Engine& mEngine;
    GlContext& mContext;
    Engine::HookId mHook = 0;
    std::function<bool()> mWanted;
    std::function<void()> mDrawn;
    int mWidth = 0, mHeight = 0;
    FrameStats mStats;

    unsigned mCanvasProgram = 0, mSurfaceProgram = 0;
    unsigned mCanvasVao = 0, mCanvasVbo = 0, mCanvasIbo = 0;
    size_t mCanvasVboBytes = 0, mCanvasIboBytes = 0;
    size_t mUploadedVertexBytes = 0, mUploadedIndexBytes = 0;  // of this frame, by earlier flushes
    std::unordered_map<const MeshData*, GpuMesh> mGpuMeshes;
    // Loaded models, converted once; the weak owner frees the buffers with the model.
    struct LoadedGpuMesh {
        GpuMesh gpu;
        std::weak_ptr<const zelto::MeshData> owner;
        bool broken = false;  // refused once (logged), never uploaded
    };
    std::unordered_map<const zelto::MeshData*, LoadedGpuMesh> mLoadedMeshes;
    // The buffers of a built-in mesh, (re)made when its version moves.
    const GpuMesh& BuiltInGpu(const MeshData& mesh);
    // The buffers of a loaded model's mesh; null when the data is not whole.
    const GpuMesh* LoadedGpu(const std::shared_ptr<const zelto::MeshData>& mesh);
    // Frees the buffers of models no one holds any more.
    void ForgetFreedModels();
    struct GpuTexture {
        unsigned id = 0;
        std::weak_ptr<void> owner;
        int uploadedVersion = -1;
        int width = 0, height = 0;
        bool seen = false;
    };
    std::unordered_map<const Texture*, GpuTexture> mTextures;
    std::unordered_map<uint64_t, unsigned> mEffects;  // by shader and keywords; 0: none
    unsigned mAtlasTexture = 0;
    unsigned mWhiteTexture = 0;
    std::unique_ptr<FontAtlas> mFont;
    std::shared_ptr<Texture> mBackdrop;
    MeshLibrary mMeshes;

    // Per-frame scratch, kept so that steady frames allocate nothing.
    std::vector<CanvasEntry> mEntries;
    std::vector<CanvasVertex> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<Batch> mBatches;
    std::vector<Matrix4> mMatrices;
    std::vector<uint32_t> mCodepoints;
    std::vector<float> mLineX;  // the local x of each vertex of the text line being built
    struct ShapedGlyphs;
    std::unique_ptr<ShapedGlyphs> mShaped;
    struct MeshDraw {
        const GpuMesh* mesh;
        uint32_t firstIndex, count;  // the part of the mesh drawn
        const Material* material;  // null for a depth-only draw without one
        bool depthOnly;
        Matrix4 model;
        int queue;
        float distance;
        int order;  // scene order, the last tie-break
    };
    std::vector<MeshDraw> mMeshDraws;
    std::vector<Camera*> mCameras;
    std::vector<MeshRenderer*> mMeshRenderers;
    std::vector<Light*> mLights;
    std::vector<LineRenderer*> mLines;
    std::vector<ParticleEmitter*> mEmitters;
};

}  // namespace zelto::gl
