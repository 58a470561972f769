/*
 * Ties an observer's lifetime to its registration with the AR engine and passes status changes on
 * to listeners. The same file converts observer kinds to and from their names through one table.
 */
#include "trekora/Observer.h"

#include <array>
#include <utility>

#include "trekora/ArEngine.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {
// Both conversions search this table, so a new kind needs a row here and a larger array size.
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
    for (auto& [k, n] : KIND_NAMES)
        if (k == kind) return n;
    return "unknown";
}

bool ParseObserverKind(std::string_view name, ObserverKind& out) {
    for (auto& [k, n] : KIND_NAMES)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

void Observer::ReportStatus(trekora::TargetStatus status) {
    // A repeated status raises nothing. A new one is stored before the event, so a listener
    // reading targetStatus() sees the value it was passed.
    if (status == mTargetStatus) return;
    mTargetStatus = status;
    OnTargetStatusChanged.Invoke(this, status);
}

void Observer::ApplyPose(const zelto::Vector3& position, const zelto::Quaternion& rotation) {
    transform().SetPose(position, rotation);
}

void Observer::OnCreate() {
    ArEngine::Of(engine()).Register(this);
    mRegistered = true;
}

void Observer::OnEnable() {
    if (mRegistered) ArEngine::Of(engine()).ObserverEnabled(this);
}

void Observer::OnDestroy() {
    // ObserverEventHandler answers this by unsubscribing and dropping its reference, which needs
    // the observer's signals still alive.
    OnDestroyed.Invoke(this);
    if (mRegistered) {
        if (auto* ar = ArEngine::Find(engine())) ar->Unregister(this);
        mRegistered = false;
    }
}

}  // namespace trekora

using trekora::Observer;

ZELTO_COMPONENT(Observer, "Observer") { t.Field("TargetName", &Observer::TargetName); }
