#pragma once
// Value widgets: a 3D object's colour from three sliders and a random one on
// click (ChangeColor), a slider's value as a percentage (ShowSliderValue),
// and a UI image's detail texture scrolled over game time (ScrollDetailTexture).

#include <memory>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/physics/ObjectClicks.h"
#include "zelto/render/Material.h"
#include "zelto/ui/Image.h"

class ChangeColor : public zelto::SwitchableComponent, public zelto::ObjectClickReceiver {
public:
    void SetRed(float value) { OnValueChanged(value, 0); }
    void SetGreen(float value) { OnValueChanged(value, 1); }
    void SetBlue(float value) { OnValueChanged(value, 2); }
    // Channel 0 red, 1 green, 2 blue, 3 alpha; any other is ignored.
    void OnValueChanged(float value, int channel);
    void OnObjectClicked() override;
};

class ShowSliderValue : public zelto::SwitchableComponent {
public:
    void UpdateLabel(float value);
};

class ScrollDetailTexture : public zelto::SwitchableComponent {
public:
    static constexpr const char* DETAIL_TEXTURE = "_DetailTex";

    bool uniqueMaterial = false;
    zelto::Vector2 scrollPerSecond = zelto::Vector2::zero();

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    const std::shared_ptr<zelto::Material>& copy() const { return mCopy; }

private:
    std::shared_ptr<zelto::Material> mCopy;
    std::shared_ptr<zelto::Material> mOriginal;
    zelto::Ref<zelto::Image> mSprite;
};
