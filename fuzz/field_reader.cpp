// The type registry's field reading: one value of each registered field kind
// read from a parsed value. The first byte chooses the kind; the rest is the
// JSON text. Assets by name come from the source tree's assets; ids name
// nothing, so every reference but null is refused.
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "trekora/ArTypes.h"
#include "trekora/CameraDevice.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/AssetStore.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/FieldReader.h"
#include "zelto/render/Gradient.h"
#include "zelto/render/Material.h"
#include "zelto/render/ParticleEmitter.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Selectable.h"

namespace {

class Context : public zelto::LoadContext {
public:
    explicit Context(zelto::Engine& engine) : mEngine(engine) {}
    zelto::Object* Resolve(const std::string&) override { return nullptr; }
    std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) override {
        return zelto::AssetStore::Of(mEngine).Load(kind, name);
    }

private:
    zelto::Engine& mEngine;
};

template <class T>
void Read(const zelto::Json& v, zelto::LoadContext& ctx) {
    T out{};
    zelto::ReadValue(v, out, ctx);
}

using Reader = void (*)(const zelto::Json&, zelto::LoadContext&);
const Reader kReaders[] = {
    &Read<bool>, &Read<int>, &Read<float>, &Read<double>, &Read<std::string>,
    &Read<zelto::Vector2>, &Read<zelto::Vector3>, &Read<zelto::Vector4>, &Read<zelto::Quaternion>,
    &Read<zelto::Color>, &Read<zelto::ColorBytes>, &Read<zelto::Rect>,
    &Read<trekora::FocusMode>,
    &Read<std::vector<float>>, &Read<std::vector<std::vector<zelto::Vector3>>>, &Read<std::vector<std::string>>,
    &Read<zelto::Ref<zelto::SceneObject>>, &Read<zelto::Ref<zelto::Transform>>,
    &Read<std::vector<zelto::Ref<zelto::SceneObject>>>,
    &Read<std::shared_ptr<zelto::PixelTexture>>, &Read<std::shared_ptr<zelto::Material>>,
    &Read<zelto::Gradient>, &Read<zelto::ValueCurve>, &Read<zelto::ParticleEmitter::MainSettings>,
    &Read<zelto::StateColors>, &Read<trekora::Bounds>,
    &Read<zelto::Event<>>, &Read<zelto::Event<int>>, &Read<zelto::Event<bool>>,
    &Read<trekora::CodetagInstanceId>, &Read<std::optional<trekora::CodetagImage>>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    if (size == 0) return 0;
    static zelto::Engine engine;  // its store caches the shipped assets across inputs
    Context ctx(engine);
    try {
        const zelto::Json v = zelto::ParseJsonText(fuzzsupport::Text(data + 1, size - 1), "fuzz.json");
        kReaders[data[0] % std::size(kReaders)](v, ctx);
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
