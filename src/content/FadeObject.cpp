/*
 * Moves mFadeRatio towards 1 or 0 on each frame, as IsVisible asks, and writes it as alpha into
 * the renderers' materials. OnCreate must first give the renderers their own material copies,
 * because the later writes go straight into whatever material sits in the slot. SetOpacity changes
 * the colour alone, while ApplySetup switches blending, depth writes, keywords and draw queue
 * together.
 */
#include "content/FadeObject.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"

ZELTO_COMPONENT(FadeObject, "FadeObject") {
    t.Field("IsVisible", &FadeObject::IsVisible);
    t.Field("FadeDuration", &FadeObject::FadeDuration);
    t.Field("RenderersToFade", &FadeObject::RenderersToFade);
    t.Operation("SetInitialOpacity", &FadeObject::SetInitialOpacity);
}

namespace {
// The blend factors in the engine's numbering.
constexpr int BLEND_ONE = 1;
constexpr int BLEND_ZERO = 0;
constexpr int BLEND_SOURCE_ALPHA = 5;
constexpr int BLEND_ONE_MINUS_SOURCE_ALPHA = 10;
constexpr int QUEUE_OF_SHADER = -1;
constexpr int QUEUE_TRANSPARENT = 3000;
}  // namespace

void FadeObject::OnCreate() {
    for (size_t i = 0; i < RenderersToFade.size(); ++i) {
        zelto::Renderer* r = RenderersToFade[i].get();
        if (!r) {
            zelto::Log::Warning("FadeObject on '" + sceneObject().name() + "': RenderersToFade[" + std::to_string(i) +
                                "] is empty and is skipped.");
            continue;
        }
        if (auto shared = r->slotMaterial()) r->SetMaterial(std::make_shared<zelto::Material>(*shared));
    }
    // An opacity set before this step is kept. Otherwise the ratio starts at the end IsVisible
    // asks for, so no fade runs at the start.
    if (!mIsInitialOpacitySet) SetInitialOpacity(IsVisible ? 1.0f : 0.0f);
}

// Leaves IsVisible alone, so the next update fades on from here: at 0.5 with IsVisible set and a
// duration of 1 s, full opacity follows half a second later.
void FadeObject::SetInitialOpacity(float opacity) {
    mFadeRatio = opacity;
    SetOpacity(opacity);
    if (opacity >= 1)
        SetOpaque();
    else
        SetTransparent();
    mIsInitialOpacitySet = true;
}

void FadeObject::OnUpdate() {
    // A duration of 0 or less fades at once rather than never (or backwards).
    const float d = FadeDuration > 0 ? engine().time().frameTime() / FadeDuration
                                     : std::numeric_limits<float>::infinity();
    if (IsVisible) {
        // A finished fade returns here, so a settled object writes nothing to its materials.
        if (mFadeRatio >= 1) return;
        mFadeRatio += d;
        // At 1 or above, not only above: a duration that frames sum to exactly
        // (1 s at 4, 8 or 16 frames a second) would otherwise stop at 1 in the
        // blended setup, without depth writes, for good.
        if (mFadeRatio >= 1) {
            mFadeRatio = 1;
            SetOpaque();
        }
        SetOpacity(mFadeRatio);
    } else {
        if (mFadeRatio <= 0) return;
        // The infinite step gives minus infinity here, which max raises to 0.
        mFadeRatio = std::max(mFadeRatio - d, 0.0f);
        SetOpacity(mFadeRatio);
        // Needed when a fade-out leaves full opacity, where the opaque setup is still on. A
        // fade-in needs no such call, as any ratio below 1 already has the blended setup.
        SetTransparent();
    }
}

void FadeObject::SetOpacity(float opacity) {
    for (const auto& ref : RenderersToFade) {
        zelto::Renderer* r = ref.get();
        if (!r) continue;
        zelto::Material* m = r->slotMaterial().get();
        // A material without the colour property keeps its look here, though ApplySetup still
        // changes its blending.
        if (!m || !m->HasProperty(SHADER_COLOR_PROPERTY)) continue;
        zelto::Color c = m->GetColor(SHADER_COLOR_PROPERTY);
        c.a = opacity;
        m->SetColor(SHADER_COLOR_PROPERTY, c);
    }
}

void FadeObject::SetOpaque() { ApplySetup(BLEND_ONE, BLEND_ZERO, 1, false, QUEUE_OF_SHADER); }

// At alpha 0.25 the result is a quarter of the object's colour and three quarters of what was
// drawn before it. With depth writes off, it does not hide what is drawn behind it later.
void FadeObject::SetTransparent() {
    ApplySetup(BLEND_SOURCE_ALPHA, BLEND_ONE_MINUS_SOURCE_ALPHA, 0, true, QUEUE_TRANSPARENT);
}

void FadeObject::ApplySetup(int sourceBlend, int destinationBlend, int depthWrite, bool alphaBlend, int queue) {
    for (const auto& ref : RenderersToFade) {
        zelto::Renderer* r = ref.get();
        if (!r) continue;
        zelto::Material* m = r->slotMaterial().get();
        if (!m) continue;
        m->SetInt(SHADER_FLAG_SOURCE_BLEND, sourceBlend);
        m->SetInt(SHADER_FLAG_DESTINATION_BLEND, destinationBlend);
        m->SetInt(SHADER_FLAG_ZWRITE, depthWrite);
        m->RemoveKeyword(SHADER_KEYWORD_ALPHA_TEST);
        if (alphaBlend)
            m->AddKeyword(SHADER_KEYWORD_ALPHA_BLEND);
        else
            m->RemoveKeyword(SHADER_KEYWORD_ALPHA_BLEND);
        m->RemoveKeyword(SHADER_KEYWORD_ALPHA_MULTIPLY);
        m->SetDrawQueue(queue);
    }
}
