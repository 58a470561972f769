/*
 * Holds a graphic's colour, material and hit test, and fades its renderer colour through the
 * engine's tweens. Enabling registers it in UiNodes. The fades change only mRendererColor;
 * renderedColor combines that with the graphic's own colour and the alpha of the canvas groups
 * above.
 */
#include "zelto/ui/Graphic.h"

#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/ScreenRects.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

Graphic::~Graphic() = default;

namespace {
// Named after its shader; built-in names never clash with material files.
constexpr const char* kDefaultUiMaterial = "Canvas/Plain";

void AddDefaultUiMaterial(AssetStore& store) {
    store.AddBuiltin(kDefaultUiMaterial, std::make_shared<Material>(Shader::Find(store, "Canvas/Plain")));
}
}  // namespace

ZELTO_BUILTIN_ASSETS(Material, AddDefaultUiMaterial);

std::shared_ptr<Material> Graphic::defaultUiMaterial(Engine& engine) {
    return AssetStore::Of(engine).Builtin<Material>(kDefaultUiMaterial);
}

std::shared_ptr<Material> Graphic::drawMaterial() const {
    return material ? material : defaultUiMaterial(engine());
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

// A disabled canvas is passed over and the search goes on upwards; null means no active canvas was
// found.
Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->sceneObject().FindComponent<Canvas>(); c && c->activeAndEnabled()) return c;
    return nullptr;
}

void Graphic::OnEnable() { UiNodes::Of(engine()).At(sceneObject()).graphic = this; }

void Graphic::OnDisable() {
    UiNodes::Of(engine()).Forget(sceneObject(), this);
    // The depth from the last walk no longer holds once the graphic is off.
    mDepth = -1;
}

void Graphic::SetRenderedAlpha(float alpha) { mRendererColor.a = alpha; }
void Graphic::SetRendererColor(Color c) { mRendererColor = c; }

void Graphic::FadeAlphaTo(float alpha, float duration, bool unscaled) {
    FadeColorTo(Color{1, 1, 1, alpha}, duration, unscaled, true, false);
}

void Graphic::FadeColorTo(Color target, float duration, bool unscaled, bool includeAlpha, bool includeRgb) {
    if (!includeRgb && !includeAlpha) return;
    TweenService& tweens = engine().tweens();
    // One key per graphic, so an alpha fade and a colour fade replace each other instead of
    // running side by side.
    const uint64_t key = uint64_t(uniqueId());
    Color start = mRendererColor;
    // Channels left out end where they start: fading only alpha to 0 from (1, 0.5, 0.5, 1) ends at
    // (1, 0.5, 0.5, 0).
    Color end{includeRgb ? target.r : start.r, includeRgb ? target.g : start.g, includeRgb ? target.b : start.b,
              includeAlpha ? target.a : start.a};
    // Even with nothing to change, a running fade must be stopped or it would carry on to its old
    // target.
    if (start == end) {
        tweens.StopKey(key);
        return;
    }
    // An inactive object's fade ends at once: nothing would step it while it is hidden.
    if (!sceneObject().activeInTree()) {
        tweens.StopKey(key);
        mRendererColor = end;
        return;
    }
    Ref<Graphic> self(this);
    // Each step writes all four channels, so a renderer colour set during a fade is overwritten by
    // the next step.
    tweens.Start(key, duration, unscaled, [self, start, end](float p) {
        if (Graphic* g = self.get()) g->mRendererColor = Color::LerpRaw(start, end, p);
    });
}

bool Graphic::isFading() const { return engine().tweens().IsKeyRunning(uint64_t(uniqueId())); }

Color Graphic::renderedColor() const {
    // With alphas of 0.8 here, 0.5 in the renderer colour and 0.5 from the groups, the result is
    // 0.2.
    Color c = color * mRendererColor;
    c.a *= CanvasGroup::AlphaAt(sceneObject());
    return c;
}

// Alpha plays no part, so a graphic faded to 0 still takes hits unless takesHits or a group
// prevents it. Without a RectTransform there is no hit.
bool Graphic::Raycast(Vector2 screenPoint, Camera* castCamera) const {
    if (!activeAndEnabled() || !takesHits) return false;
    if (!CanvasGroup::BlocksInputAt(sceneObject())) return false;
    RectTransform* rt = rectTransform();
    return rt && ScreenRects::IsScreenPointInside(*rt, screenPoint, castCamera);
}

ZELTO_COMPONENT(Graphic, "Graphic") {
    t.Field("color", &Graphic::color);
    t.Field("takesHits", &Graphic::takesHits);
    t.Field("material", &Graphic::material);
    t.Operation("SetEnabled", &Graphic::SetEnabled);
}

}  // namespace zelto
