/*
 * Fills a panel with one button per dataset the scanner lists and colours the buttons by what the
 * loader holds. A rescan destroys the old buttons, reads the list again and copies the template
 * for each dataset. A press has two listeners: the first hands the dataset to the loader, which
 * may load, replace or unload it, and the second recolours from the loader's state afterwards.
 */
#include "experiences/area/DatasetLoaderUI.h"

#include "experiences/area/DirectoryScanner.h"
#include "zelto/Duplicate.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"

void DatasetLoaderUI::ClearOldButtons() {
    for (auto& b : mButtons)
        if (auto* go = b.get()) engine().Destroy(go);
    mButtons.clear();
}

int DatasetLoaderUI::LoadedIndex() const {
    DatasetLoader* loader = Loader.get();
    // The comparison covers name and path, so a dataset that is still loaded but no longer listed
    // gives -1, the same as nothing loaded.
    if (!loader || !loader->loadedDataset()) return -1;
    for (size_t i = 0; i < mDatasets.size(); ++i)
        if (mDatasets[i] == *loader->loadedDataset()) return int(i);
    return -1;
}

void DatasetLoaderUI::Colour(int index, zelto::ColorBytes colour) {
    // An index out of range, -1 included, is ignored, so callers need no check of their own.
    if (index < 0 || size_t(index) >= mButtons.size()) return;
    zelto::SceneObject* go = mButtons[index].get();
    if (!go) return;
    if (auto* image = go->FindComponent<zelto::Image>()) image->color = zelto::Color::From(colour);
}

void DatasetLoaderUI::LoadDataSetsAndCreateButtons() {
    if (!Loader || !DatasetButtonTemplate || !Panel) {
        zelto::Log::Error("DatasetLoaderUI on '" + sceneObject().name() +
                          "' needs its Loader, DatasetButtonTemplate and Panel.");
        return;
    }
    ClearOldButtons();
    mDatasets = DirectoryScanner::GetDataSetsInFolder(engine());
    // Read before the buttons are made, so that the loop can colour the button of a dataset that
    // stayed loaded through the rescan.
    mActiveDataset = LoadedIndex();
    for (size_t i = 0; i < mDatasets.size(); ++i) {
        zelto::SceneObject* copy = zelto::Duplicate(*DatasetButtonTemplate, Panel.get());
        if (!copy) continue;
        copy->SetActive(true);
        if (auto* button = copy->FindComponent<zelto::Button>()) {
            const int index = int(i);
            // The listeners hold a Ref and look it up at press time, so a press after this
            // component is gone does nothing.
            zelto::Ref<DatasetLoaderUI> self(this);
            button->onClick.AddListener([self, index] {
                if (auto* ui = self.get())
                    if (auto* loader = ui->Loader.get()) loader->TriggerAreaTargetLoading(ui->mDatasets[index]);
            });
            button->onClick.AddListener([self, index] {
                if (auto* ui = self.get()) ui->UpdateUI(index);
            });
        }
        if (copy->transform().childCount() > 0)
            if (auto* label = copy->transform().GetChild(0)->sceneObject().FindComponent<zelto::Text>())
                label->SetText(mDatasets[i].Name);
        copy->SetName(mDatasets[i].Name);
        mButtons.push_back(copy);
        if (int(i) == mActiveDataset) Colour(int(i), SELECTED_COLOR);
    }
}

void DatasetLoaderUI::UpdateUI(int index) {
    // The index serves only this early exit; the colours come from LoadedIndex. Pressing button 2
    // while dataset 2 is loaded unloads it, LoadedIndex gives -1 and every button turns
    // unselected.
    if (index == -1 && mActiveDataset == -1) return;
    mActiveDataset = LoadedIndex();
    for (size_t j = 0; j < mButtons.size(); ++j)
        Colour(int(j), int(j) == mActiveDataset ? SELECTED_COLOR : UNSELECTED_COLOR);
}

ZELTO_COMPONENT(DatasetLoaderUI, "DatasetLoaderUI") {
    t.Field("Loader", &DatasetLoaderUI::Loader);
    t.Field("DatasetButtonTemplate", &DatasetLoaderUI::DatasetButtonTemplate);
    t.Field("Panel", &DatasetLoaderUI::Panel);
    t.Operation("LoadDataSetsAndCreateButtons", &DatasetLoaderUI::LoadDataSetsAndCreateButtons);
    t.Operation("UpdateUI", &DatasetLoaderUI::UpdateUI);
}
