#pragma once
// The astronaut of the mission scene: waves when its virtual button is
// pressed, and drills into the ground, throwing up smoke and rocks while a
// pile of rocks fades in. Its animator's states call its methods by name.

#include <cstdint>

#include "content/Augmentation.h"
#include "content/DrillController.h"
#include "content/RockPileController.h"
#include "zelto/Object.h"
#include "zelto/render/ParticleEmitter.h"

class Astronaut : public Augmentation {
public:
    zelto::Ref<DrillController> Drill;
    zelto::Ref<zelto::ParticleEmitter> DrillEffectSmoke;
    zelto::Ref<zelto::ParticleEmitter> DrillEffectRocks;
    zelto::Ref<RockPileController> RockPile;

    void OnEnter() override;
    void OnExit() override;

    void StartDrilling();
    void SetAnimationIsDrillingToTrue();
    void SetAnimationIsDrillingToFalse();
    void SetAnimationDrillEffectOn();
    void SetAnimationDrillEffectOff();
    void SetAnimationWavingOff();
    void HandleVirtualButtonPressed();
    void HandleVirtualButtonReleased() {}

    static const MethodTable& Methods();
    const MethodTable& methods() const override { return Methods(); }

private:
    static constexpr const char* ANIMATION_IS_DRILLING = "IsDrilling";
    static constexpr const char* ANIMATION_IS_WAVING = "IsWaving";

    bool IsDrilling() { return GetAnimatorBool(ANIMATION_IS_DRILLING); }
    void SetIsDrilling(bool value) { SetAnimatorBool(ANIMATION_IS_DRILLING, value); }
    bool IsWaving() { return GetAnimatorBool(ANIMATION_IS_WAVING); }
    void SetIsWaving(bool value) { SetAnimatorBool(ANIMATION_IS_WAVING, value); }

    void SetDrillEffect(bool value);
    // The drill, or an error when the scene does not set it.
    DrillController* drill();
    void MissingReference(uint8_t which, const char* field);

    static constexpr uint8_t MISSING_DRILL = 1, MISSING_SMOKE = 2, MISSING_ROCKS = 4, MISSING_PILE = 8;
    uint8_t mMissingLogged = 0;
};
