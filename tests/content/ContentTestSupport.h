/*
 * Builds a shader from a list of declared properties, wraps it in a named material and puts that
 * on a new mesh renderer, each step feeding the next. Ownership is shared, so one material can be
 * given to several renderers.
 */
#pragma once
// Small fixtures for content and effect tests: a shader that declares the
// given properties, materials of it, and renderers that carry them.

#include <memory>
#include <string>
#include <vector>

#include "zelto/SceneObject.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Shader.h"

namespace contenttest {

struct Declared {
    std::string name;
    zelto::ShaderValueType type;
};

inline std::shared_ptr<zelto::Shader> MakeShader(const std::vector<Declared>& declared) {
    std::vector<zelto::ShaderProperty> props;
    for (const auto& d : declared) {
        zelto::ShaderProperty p;
        p.name = d.name;
        p.type = d.type;
        // Colours start as opaque white, so a new material reads alpha 1. Other types keep the
        // default that ShaderProperty gives them.
        if (d.type == zelto::ShaderValueType::Color) p.defaultValue = {1, 1, 1, 1};
        props.push_back(p);
    }
    return std::make_shared<zelto::Shader>("Test/Shader", std::move(props));
}

inline std::shared_ptr<zelto::Material> MakeMaterial(std::shared_ptr<zelto::Shader> shader, std::string name) {
    auto m = std::make_shared<zelto::Material>(std::move(shader));
    m->name = std::move(name);
    return m;
}

inline zelto::Renderer* AddRenderer(zelto::SceneObject* go, std::shared_ptr<zelto::Material> material) {
    auto* r = go->Attach<zelto::MeshRenderer>();
    // With a null material the renderer's slot is left as Attach made it.
    if (material) r->SetSlotMaterial(std::move(material));
    return r;
}

}  // namespace contenttest
