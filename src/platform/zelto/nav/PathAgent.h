#pragma once
// Path finding for scene objects on their engine's navigation mesh.
//
// WalkableArea builds the engine's navigation mesh from the meshes under its
// object (their renderers' mesh data, placed as they stand in the world), or
// from a model file of the assets, when it is created; Rebuild() builds it
// again. PathAgent stands on that mesh at its object's world position: GoTo
// sets a destination, and the agent's late step works out the path's
// corners from where it stands, again in every later frame as it moves. So
// IsComputingPath() is true from GoTo until the late step of that frame.
// A destination (or a position) off the mesh gives no corners and one
// warning per GoTo.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"
#include "zelto/nav/NavigationMesh.h"

namespace zelto {

// The engine's navigation mesh (none until one is built).
struct NavigationWorld {
    std::shared_ptr<NavigationMesh> mesh;
    static NavigationWorld& Of(Engine& engine);
};

class WalkableArea : public Component {
public:
    // A .glb of the assets folder to build from; empty: the meshes under this object.
    std::string modelFile;
    NavigationSettings settings;

    void OnCreate() override { Build(); }
    // Builds and installs the mesh; false, with an error logged, when nothing is walkable.
    bool Build();
    void Rebuild() { Build(); }
};

class PathAgent : public Component {
public:
    void GoTo(Vector3 destination);
    bool IsComputingPath() const { return mComputing; }
    const std::vector<Vector3>& corners() const { return mCorners; }
    const std::optional<Vector3>& destination() const { return mDestination; }
    Vector3 position() const;

    void OnLateUpdate() override;

private:
    std::optional<Vector3> mDestination;
    std::vector<Vector3> mCorners;
    bool mComputing = false;
    bool mWarned = false;
};

}  // namespace zelto

ZELTO_DECLARE_RECORD(zelto::NavigationSettings)
