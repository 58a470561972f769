/*
 * Found and lost events drive the augmentations: the marker's ID text is looked up in a map built
 * at start from the scene's list, and a copy of the matching template becomes a child of the
 * marker until it is lost. Engine start and stop raise the image-target limit and put the earlier
 * value back. The static functions serve the panels without a handler instance; they share a
 * texture cache in AppStatics, which each handler empties at its start.
 */
#include "experiences/codetag/CodetagHandler.h"

#include <cstdint>

#include "experiences/codetag/CodetagUtilities.h"
#include "framework/AppStatics.h"
#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/Duplicate.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/Text.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Texture.h"

using trekora::CodetagBehaviour;

ZELTO_RECORD(AugmentationObject, "AugmentationObject") {
    t.Field("CodetagID", &AugmentationObject::CodetagID);
    t.Field("Augmentation", &AugmentationObject::Augmentation);
}

ZELTO_COMPONENT(CodetagHandler, "CodetagHandler") {
    t.Field("AugmentationObjects", &CodetagHandler::AugmentationObjects);
    t.Operation("OnCodetagFound", &CodetagHandler::OnCodetagFound);
    t.Operation("OnCodetagLost", &CodetagHandler::OnCodetagLost);
    t.Operation("OnEngineStarted", &CodetagHandler::OnEngineStarted);
    t.Operation("OnEngineStopped", &CodetagHandler::OnEngineStopped);
}

namespace {

// The ID in the log lines: for an unknown data type the word "Unknown".
std::string LoggedId(const CodetagBehaviour* marker) {
    switch (marker->InstanceId.DataType) {
        case trekora::CodetagDataType::BYTES:
        case trekora::CodetagDataType::STRING:
        case trekora::CodetagDataType::NUMERIC: return CodetagUtilities::GetCodetagId(marker);
    }
    return "Unknown";
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decimal digits with an optional sign, white space around them allowed, in
// the signed 32-bit range; the same in every culture.
bool ParseInt32(const std::string& text, int32_t& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return false;
    // A 64-bit sum has room for one digit beyond the 32-bit range before the test in the loop
    // stops it.
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // The bound is one above INT32_MAX so that the digits of -2147483648 get through; a
        // positive 2147483648 is turned down by the range test after the sign is applied.
        if (value > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

void CodetagHandler::OnStart() {
    auto& ar = trekora::ArEngine::Of(engine());
    // The cache outlives a single handler, so textures kept from an earlier scene are dropped here
    // and made again when asked for.
    AppStatics::Of(engine()).codetagInstanceTextures.clear();
    mCodetagAugmentationObjects.clear();
    // The map is filled before the listeners are added. On a duplicate ID the first entry wins,
    // even when its template is empty.
    for (const AugmentationObject& entry : AugmentationObjects) {
        if (mCodetagAugmentationObjects.count(entry.CodetagID))
            zelto::Log::Warning("CodetagHandler on '" + sceneObject().name() + "': the ID '" + entry.CodetagID +
                                "' has a second augmentation entry; the first one is used.");
        else
            mCodetagAugmentationObjects.emplace(entry.CodetagID, entry.Augmentation);
    }
    zelto::Ref<CodetagHandler> self(this);
    mStartedListener = ar.OnStarted.Subscribe([self] {
        if (CodetagHandler* h = self.get()) h->OnEngineStarted();
    });
    mStoppedListener = ar.OnStopped.Subscribe([self] {
        if (CodetagHandler* h = self.get()) h->OnEngineStopped();
    });
    // A scene that comes while the engine already runs still raises the limit.
    if (ar.IsRunning()) OnEngineStarted();
}

// The stop listener is removed first, so the limit has to be put back by hand if the engine is
// still running.
void CodetagHandler::OnDestroy() {
    auto* ar = trekora::ArEngine::Find(engine());
    if (!ar) return;
    if (mStartedListener) ar->OnStarted.Unsubscribe(mStartedListener);
    if (mStoppedListener) ar->OnStopped.Unsubscribe(mStoppedListener);
    mStartedListener = mStoppedListener = 0;
    if (ar->IsRunning()) OnEngineStopped();
}

void CodetagHandler::OnEngineStarted() {
    auto& world = trekora::ArEngine::Of(engine()).world();
    // Only the first start saves the limit. A second start without a stop between them would
    // otherwise save the raised value of 10 as the one to restore.
    if (!mLimitRaised) mLimitBeforeRaise = world.maxImageTargets();
    mLimitRaised = true;
    world.SetMaxImageTargets(RUNNING_IMAGE_LIMIT);
}

void CodetagHandler::OnEngineStopped() {
    // A stop without a raise changes nothing, so a repeated stop cannot write an outdated limit.
    if (!mLimitRaised) return;
    mLimitRaised = false;
    trekora::ArEngine::Of(engine()).world().SetMaxImageTargets(mLimitBeforeRaise);
}

void CodetagHandler::OnCodetagFound(CodetagBehaviour* marker) {
    if (!marker) return;
    zelto::Log::Info(zelto::Format("<color=cyan>Codetag: {0}, ID:{1} tracked</color>", marker->TargetName,
                                   LoggedId(marker)));
    // Old copies go before the new one is attached. A second found without a lost would otherwise
    // leave two copies, and clearing after attaching would destroy the new one as well.
    DestroyChildAugmentations(marker);
    if (zelto::SceneObject* copy = GetCodetagAugmentation(CodetagUtilities::GetCodetagId(marker)))
        copy->transform().SetParent(&marker->transform(), false);
}

void CodetagHandler::OnCodetagLost(CodetagBehaviour* marker) {
    if (!marker) return;
    zelto::Log::Info(
        zelto::Format("<color=cyan>Codetag: {0}, ID:{1} lost</color>", marker->TargetName, LoggedId(marker)));
    DestroyChildAugmentations(marker);
}

// Gives null both for an ID without an entry and for an entry whose template is empty or gone; the
// found handler then leaves the marker without an augmentation.
zelto::SceneObject* CodetagHandler::GetCodetagAugmentation(const std::string& idText) {
    auto it = mCodetagAugmentationObjects.find(idText);
    if (it == mCodetagAugmentationObjects.end()) return nullptr;
    zelto::SceneObject* original = it->second.get();
    if (!original) return nullptr;
    // A new root at the template's own pose.
    return zelto::Duplicate(*original);
}

// The first two children belong to the marker template and stay; everything from index 2 on counts
// as an augmentation. With 3 children only index 2 is destroyed. A permanent child added to the
// template needs PERSISTENT_NUMBER_OF_CHILDREN raised too, or it is destroyed at the first found.
void CodetagHandler::DestroyChildAugmentations(CodetagBehaviour* marker) {
    if (!marker) return;
    zelto::Transform& t = marker->transform();
    // Destruction waits for the end of the frame, so the count holds here.
    for (int i = PERSISTENT_NUMBER_OF_CHILDREN; i < t.childCount(); ++i)
        engine().Destroy(&t.GetChild(i)->sceneObject());
}

std::string CodetagHandler::DescriptionOfIdText(const std::string& idText) {
    int32_t number = 0;
    if (!ParseInt32(idText, number)) return "";
    // The C++ remainder takes the sign of the number: "7" gives 3 and "Fissure", "-3" gives -3 and
    // "Unknown", while "-4" gives 0 and "Oxygen Tank".
    switch (number % 4) {
        case 0: return "Oxygen Tank";
        case 1: return "Astronaut";
        case 2: return "Drone";
        case 3: return "Fissure";
        default: return "Unknown";
    }
}

// The decision rests on the ID text and not on the data type, so a string marker holding "6" is
// described as "Drone" just like a numeric one.
std::string CodetagHandler::GetNumericCodetagDescription(const CodetagBehaviour* marker) {
    return DescriptionOfIdText(CodetagUtilities::GetCodetagId(marker));
}

std::shared_ptr<zelto::PixelTexture> CodetagHandler::RetrieveStoredTextureForCodetagTarget(CodetagBehaviour* marker) {
    if (!marker) return nullptr;
    auto& cache = AppStatics::Of(marker->engine()).codetagInstanceTextures;
    // The data type is part of the key because a string "5" and a number 5 have the same ID text
    // but different images.
    const auto key = std::make_pair(static_cast<int>(marker->InstanceId.DataType), CodetagUtilities::GetCodetagId(marker));
    auto it = cache.find(key);
    if (it != cache.end() && it->second) return it->second;
    auto texture = CodetagUtilities::GenerateTextureFromCodetagInstanceImage(marker);
    // A failed attempt is not stored, so the next call tries again and can succeed once the marker
    // has its image.
    if (texture) cache[key] = texture;
    return texture;
}
