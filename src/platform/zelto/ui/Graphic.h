#pragma once
// Graphic: the base of everything drawn on a canvas. Besides its colour it
// keeps the rendered colour multiplier of its canvas renderer: SetRenderedAlpha and
// the cross-fades move that multiplier, not `color`.

#include <memory>

#include "zelto/Component.h"
#include "zelto/Math.h"

namespace zelto {

class Camera;
class Canvas;
class Material;
class RectTransform;

class Graphic : public SwitchableComponent {
public:
    ~Graphic() override;

    Color color = Color::white();
    bool takesHits = true;
    // Null draws with the engine's default UI material.
    std::shared_ptr<Material> material;

    std::shared_ptr<Material> drawMaterial() const;
    // A built-in material of the engine's store, on the plain canvas shader.
    static std::shared_ptr<Material> defaultUiMaterial(Engine& engine);

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above the object.
    Canvas* canvas() const;

    // --- the canvas renderer's colour multiplier ---
    float renderedAlpha() const { return mRendererColor.a; }
    void SetRenderedAlpha(float alpha);
    Color rendererColor() const { return mRendererColor; }
    void SetRendererColor(Color c);
    // Moves the rendered alpha linearly from where it is to `alpha` over `duration`
    // seconds (of unscaled time when asked); a new fade replaces a running one.
    void FadeAlphaTo(float alpha, float duration, bool unscaled);
    void FadeColorTo(Color target, float duration, bool unscaled, bool includeAlpha, bool includeRgb = true);
    bool isFading() const;

    // What a renderer would output: colour x renderer colour, alpha also x the canvas groups'.
    Color renderedColor() const;
    // Place in the drawing order of its canvas from the last walk (-1: not drawn).
    int depth() const { return mDepth; }

    // Whether the graphic takes a hit at this screen point (its rectangle contains it).
    virtual bool Raycast(Vector2 screenPoint, Camera* castCamera) const;
    // The size of the picture or text (0 when it has none).
    virtual Vector2 preferredSize() const { return {0, 0}; }
    virtual void SizeToPicture() {}
    // The text this graphic draws, if it is a text (cheaper than a cast, for per-frame scans).
    virtual const class TextGraphic* asText() const { return nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiWalker;
    Color mRendererColor = Color::white();
    int mDepth = -1;
};

}  // namespace zelto
