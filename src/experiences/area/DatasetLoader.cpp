/*
 * Keeps at most one dataset loaded, as an area target with its room model parented to it.
 * Triggering the loaded dataset again unloads it, and triggering another replaces it.
 * LoadAreaTarget creates the target, finds a model file and loads it, and records the dataset only
 * when both exist, so a failed load leaves nothing for the next trigger to unload.
 */
#include "experiences/area/DatasetLoader.h"

#include <algorithm>
#include <filesystem>

#include "experiences/area/DirectoryScanner.h"
#include "trekora/AreaTargets.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"

void DatasetLoader::TriggerAreaTargetLoading(DatasetUnit datasetUnit) {
    if (mLoadedDataset) {
        // Copied because UnloadAreaTarget resets the record. With A loaded, triggering A ends
        // after the unload, while triggering B goes on to load B. Names alone are compared, not
        // paths.
        const std::string loadedName = mLoadedDataset->Name;
        UnloadAreaTarget();
        if (loadedName == datasetUnit.Name) return;
    }
    LoadAreaTarget(datasetUnit);
}

// With nothing loaded this changes nothing, so it can be called at any time.
void DatasetLoader::UnloadAreaTarget() {
    mLoadedDataset.reset();
    if (auto* target = mAreaTargetBehaviour.get()) {
        target->SetEnabled(false);
        engine().Destroy(&target->sceneObject());
        if (auto* model = mModel.get()) engine().Destroy(model);
    }
    mAreaTargetBehaviour.reset();
    mModel.reset();
}

void DatasetLoader::LoadAreaTarget(const DatasetUnit& mDataSetUnit) {
    const std::string xmlExtension = std::string(EXTENSION_FORMAT_XML).substr(1);
    const std::string xmlPath = (std::filesystem::path(mDataSetUnit.Path) / (mDataSetUnit.Name + xmlExtension)).string();
    trekora::AreaTargetObserver* target = trekora::CreateAreaTarget(engine(), xmlPath, mDataSetUnit.Name, false);
    mAreaTargetBehaviour = target;
    if (!target) {
        zelto::Log::Info("Target hasn't been found!");
        return;
    }
    // A 3dt file is preferred; a glb file is the fallback, and the name stays empty when neither
    // is found.
    std::string modelFile = DirectoryScanner::ScanFor3dtFile(mDataSetUnit.Path, mDataSetUnit.Name);
    if (modelFile.empty())
        modelFile = DirectoryScanner::FindFileWithExtension(mDataSetUnit.Path, DirectoryScanner::EXTENSION_FORMAT_GLB)
                        .value_or("");
    std::string pathToFile = (std::filesystem::path(mDataSetUnit.Path) / modelFile).string();
    std::replace(pathToFile.begin(), pathToFile.end(), '\\', '/');

    // Tests the file name, not the joined path, which still holds the folder when no file was
    // found.
    zelto::SceneObject* model = modelFile.empty() ? nullptr : LoadDatasetModel(*target, pathToFile);
    if (!model) {
        // Without its room the target is of no use: it goes, and nothing counts as loaded.
        zelto::Log::Error("The model of dataset " + mDataSetUnit.Name + " could not be loaded from " + pathToFile);
        engine().Destroy(&target->sceneObject());
        mAreaTargetBehaviour.reset();
        return;
    }
    mModel = model;
    mLoadedDataset = mDataSetUnit;
    model->transform().SetParent(&target->transform(), true);
    // Set after parenting, so these values replace whatever placement SetParent left.
    model->transform().SetPosition(zelto::Vector3::zero());
    model->transform().SetRotation(zelto::Quaternion::identity());
}

zelto::SceneObject* DatasetLoader::LoadDatasetModel(trekora::AreaTargetObserver& areaTarget,
                                                    const std::string& pathToFile) {
    // Attached only when missing, so a target that already has a handler does not get a second.
    if (!areaTarget.sceneObject().FindComponent<trekora::AreaTargetHandler>())
        areaTarget.sceneObject().Attach<trekora::AreaTargetHandler>();
    return trekora::LoadMeshSetModel(engine(), areaTarget.TargetName, pathToFile, &areaTarget.transform(),
                                     trekora::StorageType::ABSOLUTE, IsColliderOn, mIsOcclusionOn, RenderingMaterial);
}

ZELTO_RECORD(DatasetUnit, "DatasetUnit") {
    t.Field("Name", &DatasetUnit::Name);
    t.Field("Path", &DatasetUnit::Path);
}

ZELTO_COMPONENT(DatasetLoader, "DatasetLoader") {
    t.Field("RenderingMaterial", &DatasetLoader::RenderingMaterial);
    t.Field("IsColliderOn", &DatasetLoader::IsColliderOn);
    t.Operation("UnloadAreaTarget", &DatasetLoader::UnloadAreaTarget);
}
