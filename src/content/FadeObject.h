#pragma once
// Fades a set of renderers in and out through the alpha of their material
// colour. Fully visible they are drawn with an opaque setup; while fading and
// while invisible with an alpha-blended one. Each renderer gets its own copy
// of its material, so fading one object never changes another.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/render/Renderer.h"

class FadeObject : public zelto::Component {
public:
    bool IsVisible = false;
    float FadeDuration = 1.0f;
    std::vector<zelto::Ref<zelto::Renderer>> RenderersToFade;

    void OnCreate() override;
    void OnUpdate() override;

    // Sets the opacity at once, without fading.
    void SetInitialOpacity(float opacity);

    float fadeRatio() const { return mFadeRatio; }

private:
    static constexpr const char* SHADER_COLOR_PROPERTY = "_Color";
    static constexpr const char* SHADER_FLAG_SOURCE_BLEND = "_SrcBlend";
    static constexpr const char* SHADER_FLAG_DESTINATION_BLEND = "_DstBlend";
    static constexpr const char* SHADER_FLAG_ZWRITE = "_ZWrite";
    static constexpr const char* SHADER_KEYWORD_ALPHA_TEST = "_ALPHATEST_ON";
    static constexpr const char* SHADER_KEYWORD_ALPHA_BLEND = "_ALPHABLEND_ON";
    static constexpr const char* SHADER_KEYWORD_ALPHA_MULTIPLY = "_ALPHAPREMULTIPLY_ON";

    void SetOpacity(float opacity);
    void SetOpaque();
    void SetTransparent();
    void ApplySetup(int sourceBlend, int destinationBlend, int depthWrite, bool alphaBlend, int queue);

    float mFadeRatio = 0;
    bool mIsInitialOpacitySet = false;
};
