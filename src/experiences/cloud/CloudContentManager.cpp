/*
 * Shows what is known about a recognized cloud target and places its augmentation on the template
 * target. OnStart turns the configured list into a lookup by target name, which
 * HandleTargetFinderResult then uses for each result. That method writes the info text first, then
 * returns the previous augmentation to its old parent before it attaches the new one. The
 * remembered parent and current augmentation carry that swap from one result to the next.
 */
#include "experiences/cloud/CloudContentManager.h"

#include <algorithm>

#include "zelto/Log.h"
#include "zelto/render/LayerSet.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

using Augmentation = CloudContentManager::AugmentationObject;

ZELTO_RECORD(Augmentation, "CloudContentManager.AugmentationObject") {
    t.Field("TargetName", &Augmentation::TargetName);
    t.Field("Augmentation", &Augmentation::Augmentation);
}

ZELTO_COMPONENT(CloudContentManager, "CloudContentManager") {
    t.Field("CloudTarget", &CloudContentManager::CloudTarget);
    t.Field("CloudTargetInfo", &CloudContentManager::CloudTargetInfo);
    t.Field("AugmentationObjects", &CloudContentManager::AugmentationObjects);
    t.Operation("ShowTargetInfo", &CloudContentManager::ShowTargetInfo);
}

const std::array<std::string, 6> CloudContentManager::mStarRatings = {
    "☆☆☆☆☆", "★☆☆☆☆", "★★☆☆☆", "★★★☆☆", "★★★★☆", "★★★★★",
};

namespace {

// Service texts go into rich text as they stand: a '<' cannot open a tag (a
// zero-width space follows it; no tag name starts with one).
std::string EscapeMarkup(const std::string& text) {
    // Text without the character is returned unchanged; otherwise "a<b" gains one invisible
    // character after the '<' and looks the same on screen.
    if (text.find('<') == std::string::npos) return text;
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '<') out += "\u200B";
    }
    return out;
}

}  // namespace

void CloudContentManager::OnStart() {
    mAugmentations.clear();
    for (const AugmentationObject& entry : AugmentationObjects) {
        if (mAugmentations.count(entry.TargetName))
            zelto::Log::Warning("CloudContentManager on '" + sceneObject().name() + "': the target '" +
                                entry.TargetName + "' has a second augmentation entry; the first one is used.");
        else
            mAugmentations.emplace(entry.TargetName, entry.Augmentation);
    }
}

void CloudContentManager::ShowTargetInfo(bool showInfo) {
    // The text reference is optional here: without it, or without a canvas above it, the call does
    // nothing.
    zelto::TextGraphic* info = CloudTargetInfo.get();
    if (!info) return;
    if (auto* canvas = info->FindInAncestors<zelto::Canvas>(true)) canvas->SetEnabled(showInfo);
}

const std::string& CloudContentManager::StarsOf(int rating) {
    // The clamp keeps the index inside the six entries: 3 gives three filled stars, 7 gives five
    // and -1 gives none.
    return mStarRatings[static_cast<size_t>(std::clamp(rating, 0, 5))];
}

std::string CloudContentManager::InfoText(const trekora::CloudSearchResult& result) {
    // Absent and empty metadata both read "No".
    const bool hasMeta = result.MetaData && !result.MetaData->empty();
    return "Name: " + EscapeMarkup(result.TargetName) + "\nRating: " + StarsOf(result.TrackingRating) +
           "\nMetaData: " + (hasMeta ? EscapeMarkup(*result.MetaData) : std::string("No")) +
           "\nTarget Id: " + EscapeMarkup(result.UniqueTargetId);
}

void CloudContentManager::HandleTargetFinderResult(const trekora::CloudSearchResult& result) {
    zelto::Log::Info("<color=blue>HandleTargetFinderResult(): " + result.TargetName + "</color>");
    if (result.TrackingRating > 5)
        zelto::Log::Warning("Target '" + result.TargetName + "' has the tracking rating " +
                            std::to_string(result.TrackingRating) + ", above the best of 5; it shows as 5.");
    zelto::TextGraphic* info = CloudTargetInfo.get();
    zelto::Transform* target = CloudTarget.get();
    // Both references are checked before anything changes, so a half-configured component leaves
    // text and augmentations as they were.
    if (!info || !target) {
        zelto::Log::Error("CloudContentManager on '" + sceneObject().name() +
                          "' needs its CloudTarget and CloudTargetInfo set.");
        return;
    }
    // Set ahead of the lookup, so a target with no augmentation entry still gets its text.
    info->SetText(InfoText(result));

    auto it = mAugmentations.find(result.TargetName);
    if (it == mAugmentations.end() || !it->second) return;
    zelto::Transform& found = it->second->transform();
    // Finding the same target again leaves its augmentation in place instead of sending it out and
    // back.
    if (found.parent() == target) return;

    // An augmentation that something else has since moved off the target is left where it is.
    if (zelto::Transform* current = mCurrentAugmentation.get(); current && current->parent() == target) {
        // This must come before mContentManagerParent is overwritten below, as it still holds the
        // outgoing object's parent.
        current->SetParent(mContentManagerParent.get(), true);
        current->localPosition = zelto::Vector3::zero();
        SetLayerAndShow(*current, "UI");
    }
    // Recorded before SetParent changes it; this is where the object goes when another replaces
    // it.
    mContentManagerParent = found.parent();
    mCurrentAugmentation = &found;
    found.SetParent(target, true);
    found.localPosition = zelto::Vector3::zero();
    SetLayerAndShow(found, "Default");
}

// Sets the layer only on objects that carry a renderer, and enables those renderers on the way out
// as well as on the way in.
void CloudContentManager::SetLayerAndShow(zelto::Transform& root, const char* layerName) {
    const int layer = zelto::LayerSet::LayerByName(layerName);
    for (zelto::Renderer* renderer : root.sceneObject().FindAllInSubtree<zelto::Renderer>(false)) {
        renderer->sceneObject().layer = layer;
        renderer->SetEnabled(true);
    }
}
