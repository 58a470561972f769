#pragma once
// The splash scene: fades the logo in and out, then loads the next scene.

#include <string>

#include "zelto/Engine.h"
#include "zelto/ui/Image.h"

class Splashcontrol : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::Image> splashImage;
    std::string loadLevel;

    void OnStart() override;

private:
    zelto::Routine Splash();
    void FadeIn();
    void FadeOut();
};
