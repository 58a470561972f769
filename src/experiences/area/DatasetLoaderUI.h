#pragma once
// The dataset panel: one button per dataset found, and the selection colour.
//
// The colours follow the loader's state, not the presses: after a press the
// loaded dataset's button is selected (none when the load failed), and after
// a rescan the button of the dataset still loaded is selected, or none.

#include <vector>

#include "experiences/area/DatasetLoader.h"
#include "experiences/area/DatasetUnit.h"
#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace zelto {
class SceneObject;
class Transform;
}  // namespace zelto

class DatasetLoaderUI : public zelto::Component {
public:
    static constexpr zelto::ColorBytes SELECTED_COLOR{78, 168, 68, 255};
    static constexpr zelto::ColorBytes UNSELECTED_COLOR{74, 74, 74, 255};

    zelto::Ref<DatasetLoader> Loader;
    zelto::Ref<zelto::SceneObject> DatasetButtonTemplate;
    zelto::Ref<zelto::Transform> Panel;

    void LoadDataSetsAndCreateButtons();
    void UpdateUI(int index);

    // --- read by tests ---
    const std::vector<zelto::Ref<zelto::SceneObject>>& buttons() const { return mButtons; }
    const std::vector<DatasetUnit>& datasets() const { return mDatasets; }
    int activeDataset() const { return mActiveDataset; }

private:
    void ClearOldButtons();
    // The index of the loader's dataset among the listed ones, or -1.
    int LoadedIndex() const;
    void Colour(int index, zelto::ColorBytes colour);

    std::vector<zelto::Ref<zelto::SceneObject>> mButtons;
    std::vector<DatasetUnit> mDatasets;
    int mActiveDataset = -1;
};
