#include "zelto/ui/Graphic.h"

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransformUtility.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

Graphic::~Graphic() = default;

std::shared_ptr<Material> Graphic::defaultGraphicMaterial() {
    static auto m = [] {
        auto mat = std::make_shared<Material>(Shader::Find("UI/Default"));
        mat->name = "Default UI Material";
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> Graphic::materialForRendering() const {
    return material ? material : defaultGraphicMaterial();
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Graphic::OnEnable() { UiNodes::At(gameObject()).graphic = this; }

void Graphic::OnDisable() {
    UiNodes::Forget(gameObject(), this);
    mDepth = -1;
}

void Graphic::SetAlpha(float alpha) { mRendererColor.a = alpha; }
void Graphic::SetRendererColor(Color c) { mRendererColor = c; }

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(Color{1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    TweenService& tweens = engine().tweens();
    const uint64_t key = uint64_t(GetInstanceID());
    Color start = mRendererColor;
    Color end{useRGB ? target.r : start.r, useRGB ? target.g : start.g, useRGB ? target.b : start.b,
              useAlpha ? target.a : start.a};
    if (start == end) {
        tweens.StopKey(key);
        return;
    }
    // An inactive object's fade ends at once, as the engine's tween runner does.
    if (!gameObject().activeInHierarchy()) {
        tweens.StopKey(key);
        mRendererColor = end;
        return;
    }
    Ref<Graphic> self(this);
    tweens.Start(key, duration, ignoreTimeScale, [self, start, end](float p) {
        if (Graphic* g = self.get()) g->mRendererColor = Color::LerpUnclamped(start, end, p);
    });
}

bool Graphic::isFading() const { return engine().tweens().IsKeyRunning(uint64_t(GetInstanceID())); }

Color Graphic::renderedColor() const {
    Color c = color * mRendererColor;
    c.a *= CanvasGroup::AlphaAt(gameObject());
    return c;
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
    if (!isActiveAndEnabled() || !raycastTarget) return false;
    if (!CanvasGroup::BlocksRaycastsAt(gameObject())) return false;
    RectTransform* rt = rectTransform();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

ZELTO_COMPONENT(Graphic, "Graphic") {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
    t.Field("material", &Graphic::material);
    t.Operation("SetEnabled", &Graphic::SetEnabled);
}

}  // namespace zelto
