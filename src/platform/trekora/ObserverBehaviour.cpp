/*
 * Carries the AR engine's reports and poses to an observer's listeners and transform. OnCreate
 * sets the flag that OnEnable and OnDestroy consult, so neither contacts the engine for an
 * observer that was not registered.
 */
#include "trekora/ObserverBehaviour.h"

#include <array>
#include <utility>

#include "trekora/ArEngine.h"
#include "zelto/GameObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {
constexpr std::array<std::pair<ObserverKind, std::string_view>, 8> KIND_NAMES{{
    {ObserverKind::DevicePose, "device"},
    {ObserverKind::Image, "image"},
    {ObserverKind::Cylinder, "cylinder"},
    {ObserverKind::Multi, "multi"},
    {ObserverKind::Model, "model"},
    {ObserverKind::Area, "area"},
    {ObserverKind::Codetag, "codetag"},
    {ObserverKind::Anchor, "anchor"},
}};
}  // namespace

std::string_view ToString(ObserverKind kind) {
    // A value without a row falls through to "unknown", a name that ParseObserverKind does not
    // accept back.
    for (auto& [k, n] : KIND_NAMES)
        if (k == kind) return n;
    return "unknown";
}

bool ParseObserverKind(std::string_view name, ObserverKind& out) {
    // The match is exact: "image" is found, "Image" is not. Without a match, out keeps the
    // caller's value, so test the result first.
    for (auto& [k, n] : KIND_NAMES)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

void ObserverBehaviour::ReportStatus(trekora::TargetStatus status) {
    // Reports A, A, B raise the event twice when A differs from the stored status.
    if (status == mTargetStatus) return;
    mTargetStatus = status;
    OnTargetStatusChanged.Invoke(this, status);
}

void ObserverBehaviour::ApplyPose(const zelto::Vector3& position, const zelto::Quaternion& rotation) {
    transform().SetPositionAndRotation(position, rotation);
}

void ObserverBehaviour::OnCreate() {
    ArEngine::Of(engine()).Register(this);
    mRegistered = true;
}

void ObserverBehaviour::OnEnable() {
    if (mRegistered) ArEngine::Of(engine()).ObserverEnabled(this);
}

void ObserverBehaviour::OnDestroy() {
    OnBehaviourDestroyed.Invoke(this);
    if (mRegistered) {
        // Find may give null, and then there is no engine to leave. Clearing the flag afterwards
        // keeps a second call from unregistering again.
        if (auto* ar = ArEngine::Find(engine())) ar->Unregister(this);
        mRegistered = false;
    }
}

}  // namespace trekora

using trekora::ObserverBehaviour;

ZELTO_COMPONENT(ObserverBehaviour, "ObserverBehaviour") { t.Field("TargetName", &ObserverBehaviour::TargetName); }
