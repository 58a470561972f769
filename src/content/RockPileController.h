#pragma once
// The pile of rocks the drill throws up, with one loose rock beside it: both
// fade in and out together.

#include "content/FadeObject.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

class RockPileController : public zelto::Component {
public:
    zelto::Ref<zelto::Transform> GrabbableRock;

    void OnCreate() override;

    void FadeIn() { SetVisible(true); }
    void FadeOut() { SetVisible(false); }

private:
    void SetVisible(bool visible);

    zelto::Ref<FadeObject> mFadeController;
};
