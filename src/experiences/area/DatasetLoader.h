#pragma once
// Owns the loaded area target and its room model. A dataset button's press
// toggles: the loaded dataset's button unloads it, another's replaces it.
//
// The mesh-set model loader may give no model (a malformed or missing model
// file): then the file is logged, the new target is destroyed and nothing
// counts as loaded.

#include <memory>
#include <optional>
#include <string>

#include "experiences/area/DatasetUnit.h"
#include "trekora/TargetObservers.h"
#include "zelto/Component.h"
#include "zelto/Object.h"

namespace zelto {
class Material;
class SceneObject;
}  // namespace zelto

class DatasetLoader : public zelto::Component {
public:
    static constexpr const char* EXTENSION_FORMAT_XML = "*.xml";
    static constexpr const char* EXTENSION_FORMAT_GLB = "*.glb";

    std::shared_ptr<zelto::Material> RenderingMaterial;
    bool IsColliderOn = false;

    void TriggerAreaTargetLoading(DatasetUnit datasetUnit);
    void UnloadAreaTarget();

    // --- read by the UI and tests ---
    const std::optional<DatasetUnit>& loadedDataset() const { return mLoadedDataset; }
    zelto::SceneObject* model() const { return mModel.get(); }
    trekora::AreaTargetObserver* areaTarget() const { return mAreaTargetBehaviour.get(); }

private:
    void LoadAreaTarget(const DatasetUnit& mDataSetUnit);
    zelto::SceneObject* LoadDatasetModel(trekora::AreaTargetObserver& areaTarget, const std::string& pathToFile);

    bool mIsOcclusionOn = true;
    std::optional<DatasetUnit> mLoadedDataset;
    zelto::Ref<zelto::SceneObject> mModel;
    zelto::Ref<trekora::AreaTargetObserver> mAreaTargetBehaviour;
};
