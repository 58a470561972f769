/*
 * Turns the bytes of a glTF binary file into flat triangle meshes and builds scene objects from
 * them. LoadModelFile reads the file and passes its bytes to ParseModelBytes, which checks the
 * container, then the JSON text, then lets tinygltf parse, and last has a Reader walk the nodes
 * and collect vertices and indices. Later stages rely on the earlier checks, so their order
 * matters. A problem on the way ends as one error string and an empty result. BuildModelObject is
 * a separate step that needs only the finished ModelData.
 */
#include "zelto/render/ModelFile.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/physics/MeshShape.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"

namespace zelto {

namespace {

constexpr uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr uint32_t CHUNK_BIN = 0x004E4942;
constexpr int NODE_DEPTH_LIMIT = 64;

// Uses memcpy because the offset need not be aligned for a uint32_t. Nothing is bounds-checked
// here, so the caller must know that at + 4 lies within b.
uint32_t ReadU32(std::string_view b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;  // the format is little-endian, as are the machines we run on
}

// Carries the bare reason why a file cannot be used; ParseModelBytes catches it and puts the
// file's name in front.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The container's frame: header and chunk lengths, checked before any parser sees it.
std::string_view JsonChunkOf(std::string_view b) {
    // Twenty bytes are the 12-byte file header plus the 8-byte header of the first chunk, so the
    // fixed reads below, the last at offset 16, stay in bounds.
    if (b.size() < 20) throw Fault(fmt::format("{} bytes is too short for a glTF binary file", b.size()));
    if (ReadU32(b, 0) != GLB_MAGIC) throw Fault("it is not a glTF binary file (no 'glTF' at its start)");
    if (ReadU32(b, 4) != 2) throw Fault(fmt::format("glTF binary version {} (only 2 is read)", ReadU32(b, 4)));
    if (ReadU32(b, 8) != b.size())
        throw Fault(fmt::format("the header gives a length of {} bytes but the file has {}", ReadU32(b, 8), b.size()));
    // Held in 64 bits so that adding 20 to a length near the 32-bit maximum cannot wrap round and
    // pass the test below.
    const uint64_t jsonLength = ReadU32(b, 12);
    if (ReadU32(b, 16) != CHUNK_JSON) throw Fault("the first chunk is not JSON");
    if (20 + jsonLength > b.size()) throw Fault("the JSON chunk runs past the end of the file");
    size_t at = 20 + size_t(jsonLength);
    // Chunks start on 4-byte boundaries. A JSON length of 45 ends at 65, which rounds up to 68,
    // where the next chunk header is looked for.
    at = (at + 3) & ~size_t(3);
    if (at < b.size()) {
        if (at + 8 > b.size()) throw Fault("a chunk header is cut off");
        const uint64_t binLength = ReadU32(b, at);
        if (ReadU32(b, at + 4) != CHUNK_BIN) throw Fault("the second chunk is not binary data");
        if (at + 8 + binLength > b.size()) throw Fault("the binary chunk runs past the end of the file");
    }
    return b.substr(20, size_t(jsonLength));
}

// An accessor's elements as they lie in their buffer, checked against it.
struct View {
    // Points into a buffer of the tinygltf model, which must outlive the View. It stays null when
    // count is 0, so loops must be bounded by count.
    const unsigned char* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
};

// Follows accessor to buffer view to buffer, testing each index before using it. The caller names
// the element type and the component types it can decode, so it may read the result without
// further type checks.
View ViewOf(const tinygltf::Model& m, int accessorIndex, int wantType, std::initializer_list<int> componentTypes,
            const char* what) {
    if (accessorIndex < 0 || size_t(accessorIndex) >= m.accessors.size())
        throw Fault(fmt::format("{}: accessor {} does not exist", what, accessorIndex));
    const tinygltf::Accessor& a = m.accessors[accessorIndex];
    if (a.sparse.isSparse) throw Fault(fmt::format("{}: sparse accessors are not read", what));
    if (a.type != wantType) throw Fault(fmt::format("{}: accessor {} has the wrong element type", what, accessorIndex));
    bool typeOk = false;
    for (int c : componentTypes) typeOk = typeOk || a.componentType == c;
    if (!typeOk) throw Fault(fmt::format("{}: accessor {} has the wrong component type", what, accessorIndex));
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
        throw Fault(fmt::format("{}: accessor {} has no buffer view", what, accessorIndex));
    const tinygltf::BufferView& bv = m.bufferViews[a.bufferView];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size())
        throw Fault(fmt::format("{}: buffer view {} has no buffer", what, a.bufferView));
    const std::vector<unsigned char>& buf = m.buffers[bv.buffer].data;
    const int comps = tinygltf::GetNumComponentsInType(a.type);
    const int compSize = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (comps <= 0 || compSize <= 0) throw Fault(fmt::format("{}: accessor {} is malformed", what, accessorIndex));
    const uint64_t elem = uint64_t(comps) * compSize;
    const uint64_t stride = bv.byteStride ? bv.byteStride : elem;
    if (stride < elem) throw Fault(fmt::format("{}: buffer view {} has a stride shorter than its elements", what, a.bufferView));
    if (uint64_t(bv.byteOffset) + bv.byteLength > buf.size())
        throw Fault(fmt::format("{}: buffer view {} runs past its buffer", what, a.bufferView));
    View v;
    v.count = a.count;
    v.stride = size_t(stride);
    if (a.count == 0) return v;
    // The last element needs only its own size, not a full stride. Ten float triples at stride 24
    // and offset 0 need 24 * 9 + 12 = 228 bytes, not 240.
    const uint64_t need = uint64_t(a.byteOffset) + stride * (uint64_t(a.count) - 1) + elem;
    if (need > bv.byteLength)
        throw Fault(fmt::format("{}: accessor {} runs past its buffer view", what, accessorIndex));
    v.data = buf.data() + bv.byteOffset + a.byteOffset;
    return v;
}

// A full 16-value matrix takes precedence over separate translation, rotation and scale. Of those
// three, one that is absent keeps its neutral value: zero, identity or one.
Matrix4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Matrix4 r;
        for (int i = 0; i < 16; ++i) r.m[i] = float(n.matrix[i]);  // both column-major
        return r;
    }
    Vector3 t = Vector3::zero(), s = Vector3::one();
    Quaternion q = Quaternion::identity();
    if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        q = Quaternion::Normalize({float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])});
    return Matrix4::Compose(t, q, s);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Walks the node tree depth first, carrying the accumulated transform down to each mesh it meets.
// It keeps a reference to the model, which must outlive it, and Read moves the result out, so one
// Reader serves one Read.
class Reader {
public:
    explicit Reader(const tinygltf::Model& m) : mModel(m) {}

    ModelData Read() {
        std::vector<int> roots;
        if (!mModel.scenes.empty()) {
            int s = mModel.defaultScene >= 0 ? mModel.defaultScene : 0;
            if (size_t(s) >= mModel.scenes.size()) throw Fault(fmt::format("scene {} does not exist", s));
            roots = mModel.scenes[s].nodes;
        } else {
            for (size_t i = 0; i < mModel.nodes.size(); ++i) roots.push_back(int(i));
        }
        for (int r : roots) Visit(r, Matrix4::identity(), 0);
        return std::move(mOut);
    }

private:
    void Visit(int nodeIndex, const Matrix4& parent, int depth) {
        if (nodeIndex < 0 || size_t(nodeIndex) >= mModel.nodes.size())
            throw Fault(fmt::format("node {} does not exist", nodeIndex));
        // Depth 64 still passes and 65 throws. Without the limit, a node listed among its own
        // descendants would recurse until the stack ran out.
        if (depth > NODE_DEPTH_LIMIT) throw Fault(fmt::format("nodes nest more than {} deep (or form a loop)", NODE_DEPTH_LIMIT));
        const tinygltf::Node& n = mModel.nodes[nodeIndex];
        const Matrix4 world = parent * NodeMatrix(n);
        if (n.mesh >= 0) AddMesh(n, world);
        for (int c : n.children) Visit(c, world, depth + 1);
    }

    // Appends the node's mesh as one MeshData, each triangle primitive becoming a MeshPart over
    // shared arrays. A mesh used by two nodes is read twice, since its vertices are baked with
    // each node's transform, and it counts twice towards the limits.
    void AddMesh(const tinygltf::Node& node, const Matrix4& world) {
        if (size_t(node.mesh) >= mModel.meshes.size()) throw Fault(fmt::format("mesh {} does not exist", node.mesh));
        const tinygltf::Mesh& gm = mModel.meshes[node.mesh];
        auto mesh = std::make_shared<MeshData>();
        mesh->name = !node.name.empty() ? node.name : gm.name;
        for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = gm.primitives[pi];
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;  // only triangles are drawn and hit
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) throw Fault(fmt::format("mesh {} primitive {} has no positions", node.mesh, pi));
            View pv = ViewOf(mModel, pos->second, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "positions");
            mVertices += pv.count;
            if (mVertices > MODEL_MAX_VERTICES)
                throw Fault(fmt::format("more than {} vertices", MODEL_MAX_VERTICES));
            // Indices in the file count from the start of their own primitive. If earlier
            // primitives stored 24 positions, base is 24 and index 5 is stored as 29.
            const uint32_t base = uint32_t(mesh->positions.size());
            for (size_t i = 0; i < pv.count; ++i) {
                float f[3];
                std::memcpy(f, pv.data + i * pv.stride, sizeof f);
                Vector3 v = world.ApplyToPoint({f[0], f[1], f[2]});
                // Tested after the transform, which also catches finite input that the node matrix
                // pushes out of float range.
                if (!Finite(v)) throw Fault(fmt::format("mesh {}: position {} is not a finite number", node.mesh, i));
                mesh->positions.push_back(v);
            }
            auto nor = p.attributes.find("NORMAL");
            if (nor != p.attributes.end()) {
                View nv = ViewOf(mModel, nor->second, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "normals");
                if (nv.count != pv.count) throw Fault(fmt::format("mesh {}: {} normals for {} positions", node.mesh, nv.count, pv.count));
                // With 24 earlier positions that had no normals, this grows the array to 24, so
                // that normals[i] still belongs to positions[i].
                mesh->normals.resize(base);  // earlier parts without normals keep zero ones
                for (size_t i = 0; i < nv.count; ++i) {
                    float f[3];
                    std::memcpy(f, nv.data + i * nv.stride, sizeof f);
                    mesh->normals.push_back(world.ApplyToDirection({f[0], f[1], f[2]}).normalized());
                }
            }
            MeshPart part{uint32_t(mesh->indices.size()), 0};
            if (p.indices >= 0) {
                View iv = ViewOf(mModel, p.indices, TINYGLTF_TYPE_SCALAR,
                                 {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                                 "indices");
                const int size = tinygltf::GetComponentSizeInBytes(mModel.accessors[p.indices].componentType);
                mIndices += iv.count;
                if (mIndices > MODEL_MAX_INDICES) throw Fault(fmt::format("more than {} indices", MODEL_MAX_INDICES));
                for (size_t i = 0; i < iv.count; ++i) {
                    const unsigned char* at = iv.data + i * iv.stride;
                    uint32_t v = 0;
                    if (size == 1) v = *at;
                    else if (size == 2) { uint16_t s; std::memcpy(&s, at, 2); v = s; }
                    else std::memcpy(&v, at, 4);
                    // Compared with this primitive's own count before base is added, so an index
                    // cannot reach the vertices of another part.
                    if (v >= pv.count)
                        throw Fault(fmt::format("mesh {}: index {} is {}, past the {} positions", node.mesh, i, v, pv.count));
                    mesh->indices.push_back(base + v);
                }
            } else {
                mIndices += pv.count;
                if (mIndices > MODEL_MAX_INDICES) throw Fault(fmt::format("more than {} indices", MODEL_MAX_INDICES));
                for (size_t i = 0; i < pv.count; ++i) mesh->indices.push_back(base + uint32_t(i));
            }
            // Integer division rounds down to whole triangles: 8 indices give 8 / 3 * 3 = 6, and
            // the last two are removed.
            const size_t whole = (mesh->indices.size() - part.firstIndex) / 3 * 3;
            mesh->indices.resize(part.firstIndex + whole);  // a trailing partial triangle is dropped
            part.indexCount = uint32_t(whole);
            mesh->parts.push_back(part);
        }
        // Later primitives may have lacked normals, so the array is padded to match the positions.
        // If none were stored at all, ComputeNormals makes them instead.
        if (!mesh->normals.empty()) mesh->normals.resize(mesh->positions.size());
        if (mesh->normals.empty()) mesh->ComputeNormals();
        if (!mesh->indices.empty()) mOut.meshes.push_back(std::move(mesh));
    }

    const tinygltf::Model& mModel;
    ModelData mOut;
    size_t mVertices = 0, mIndices = 0;
};

// No file is opened on the model's behalf: a buffer or image that names one is refused.
bool NoFileExists(const std::string&, void*) { return false; }
std::string NoExpand(const std::string& p, void*) { return p; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& p, void*) {
    if (err) *err += "the model names another file (" + p + "), which is not read";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Images are not drawn yet: they are left undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True counts as success in tinygltf, so a model with embedded images still loads.
    return true;
}

}  // namespace

// Returns the model, or nullopt with error set; on success error is left as it was. The
// std::exception handler turns other failures, such as running out of memory, into a message as
// well.
std::optional<ModelData> ParseModelBytes(std::string_view bytes, const std::string& name, std::string& error) {
    const std::string prefix = name + ": cannot load the model: ";
    try {
        std::string_view json = JsonChunkOf(bytes);
        try {
            // The result is not kept: this pass only decides whether tinygltf gets to see the
            // bytes. A LoadError becomes a Fault so that the message names the JSON chunk.
            ParseJsonText(json, name);  // strict: depth, duplicates, UTF-8 and numbers checked
        } catch (const LoadError& e) {
            throw Fault(fmt::format("its JSON chunk is malformed ({})", e.what()));
        }
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks(tinygltf::FsCallbacks{&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
        loader.SetImageLoader(&SkipImage, nullptr);
        tinygltf::Model model;
        std::string err, warn;
        // The cast loses nothing, since JsonChunkOf has matched the size with a 32-bit header
        // field.
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         unsigned(bytes.size()), "")) {
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            throw Fault(err.empty() ? "tinygltf refused it" : err);
        }
        ModelData data = Reader(model).Read();
        if (data.meshes.empty()) throw Fault("it holds no triangles");
        return data;
    } catch (const Fault& f) {
        error = prefix + f.what();
    } catch (const std::exception& e) {
        error = prefix + e.what();
    }
    return std::nullopt;
}

// Failures reach the log from one place: ParseModelBytes fills error itself, while ReadDataFile
// throws a LoadError whose text is used as it stands.
std::optional<ModelData> LoadModelFile(const std::filesystem::path& file) {
    std::string error;
    try {
        std::string bytes = ReadDataFile(file, "the model", limits::kModelFileBytes);
        if (auto m = ParseModelBytes(bytes, file.string(), error)) return m;
    } catch (const LoadError& e) {
        error = e.what();
    }
    Log::Error(error);
    return std::nullopt;
}

// The children refer to the model's meshes through SharedMesh rather than copying their vertices.
SceneObject* BuildModelObject(Engine& engine, const ModelData& model, std::string name, Transform* parent,
                              bool withColliders, bool depthOnly, std::shared_ptr<Material> material) {
    // The name is moved away here, so the fallback names below read root->name() instead, giving
    // for example crate_2 for an unnamed third mesh.
    SceneObject* root = engine.CreateSceneObject(std::move(name), parent);
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        const SharedMesh& mesh = model.meshes[i];
        SceneObject* part = engine.CreateSceneObject(
            mesh->name.empty() ? fmt::format("{}_{}", root->name(), i) : mesh->name, &root->transform());
        auto* r = part->Attach<MeshRenderer>();
        r->mesh = mesh->name;
        r->meshData = mesh;
        r->depthOnly = depthOnly;
        if (material) r->SetSlotMaterial(material);
        if (withColliders) part->Attach<MeshShape>()->SetMesh(mesh);
    }
    return root;
}

}  // namespace zelto
