#pragma once
// Duplicate: a new copy of a template or of an object tree.
//
// The copy has every registered field of every component (and of the
// transform's registered type, such as RectTransform). References that point
// into the copied tree are remapped to the copy; references outside stay.
// The copy's root is named after the original with "(Clone)" added; its
// creation and enable steps run before Duplicate returns, and it starts
// before its first frame. With a parent the copy keeps the original's local
// values under it; without one it goes to the root of the active scene, at
// the original's world position, rotation and scale.
//
// Components of unregistered types cannot be copied: the copy lacks them and
// a warning names them. A template whose field values fail to load logs the
// error and gives none.

#include <memory>
#include <type_traits>

#include "zelto/SceneObject.h"
#include "zelto/Math.h"
#include "zelto/SceneLoader.h"

namespace zelto {

// A template is built into `engine` (under `parent` when given, which must be of that engine).
SceneObject* Duplicate(Engine& engine, const Template& original, Transform* parent = nullptr);
SceneObject* Duplicate(Engine& engine, const std::shared_ptr<Template>& original, Transform* parent = nullptr);
SceneObject* Duplicate(SceneObject& original, Transform* parent = nullptr);
// At a world position and rotation (under `parent` when given).
SceneObject* Duplicate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
SceneObject* Duplicate(Engine& engine, const Template& original, Vector3 position, Quaternion rotation,
                       Transform* parent = nullptr);

// Copies the component's whole object and returns the copy's matching component.
template <class T>
    requires(std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>)
T* Duplicate(T& original, Transform* parent = nullptr);

namespace detail {
// The component of the copy at the same place as `original` on its object.
Component* CounterpartIn(SceneObject& copy, const Component& original);
}

template <class T>
    requires(std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>)
T* Duplicate(T& original, Transform* parent) {
    SceneObject* copy = Duplicate(original.sceneObject(), parent);
    if (!copy) return nullptr;
    return dynamic_cast<T*>(detail::CounterpartIn(*copy, original));
}

}  // namespace zelto
