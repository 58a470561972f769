/*
 * Connects the astronaut's animator with its drill, particles and rock pile. Drilling is held in
 * two places: the animator's parameter, set by StartDrilling, and the flag on the DrillController,
 * set by the SetAnimationIsDrilling methods. The animator's states reach these methods by the
 * names listed in Methods(). References that are not set are reported through MissingReference and
 * the action that needs them is skipped.
 */
#include "content/Astronaut.h"

#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(Astronaut, "Astronaut") {
    t.Base<Augmentation>();
    t.Field("Drill", &Astronaut::Drill);
    t.Field("DrillEffectSmoke", &Astronaut::DrillEffectSmoke);
    t.Field("DrillEffectRocks", &Astronaut::DrillEffectRocks);
    t.Field("RockPile", &Astronaut::RockPile);
    t.Operation("StartDrilling", &Astronaut::StartDrilling);
    t.Operation("SetAnimationIsDrillingToTrue", &Astronaut::SetAnimationIsDrillingToTrue);
    t.Operation("SetAnimationIsDrillingToFalse", &Astronaut::SetAnimationIsDrillingToFalse);
    t.Operation("SetAnimationDrillEffectOn", &Astronaut::SetAnimationDrillEffectOn);
    t.Operation("SetAnimationDrillEffectOff", &Astronaut::SetAnimationDrillEffectOff);
    t.Operation("SetAnimationWavingOff", &Astronaut::SetAnimationWavingOff);
    t.Operation("HandleVirtualButtonPressed", &Astronaut::HandleVirtualButtonPressed);
    t.Operation("HandleVirtualButtonReleased", &Astronaut::HandleVirtualButtonReleased);
}

const MethodTable& Astronaut::Methods() {
    // Built on the first call and linked to the base table, which is thereby built before it. The
    // strings are what animator states refer to, so a renamed method must keep its string or the
    // states must change too.
    static const MethodTable table(
        "Astronaut", &Augmentation::Methods(),
        {Method<&Astronaut::OnEnter>("OnEnter"), Method<&Astronaut::OnExit>("OnExit"),
         Method<&Astronaut::StartDrilling>("StartDrilling"),
         Method<&Astronaut::SetAnimationIsDrillingToTrue>("SetAnimationIsDrillingToTrue"),
         Method<&Astronaut::SetAnimationIsDrillingToFalse>("SetAnimationIsDrillingToFalse"),
         Method<&Astronaut::SetAnimationDrillEffectOn>("SetAnimationDrillEffectOn"),
         Method<&Astronaut::SetAnimationDrillEffectOff>("SetAnimationDrillEffectOff"),
         Method<&Astronaut::SetAnimationWavingOff>("SetAnimationWavingOff"),
         Method<&Astronaut::HandleVirtualButtonPressed>("HandleVirtualButtonPressed"),
         Method<&Astronaut::HandleVirtualButtonReleased>("HandleVirtualButtonReleased")});
    return table;
}

void Astronaut::OnEnter() { RaiseEnterEvent(); }

// Also reached through Disable and Restore, which call OnExit virtually. The base call comes
// first, so listeners to the exit event run before the drilling and waving flags are cleared.
void Astronaut::OnExit() {
    Augmentation::OnExit();
    DrillController* d = drill();
    if (!d) return;
    d->IsDrilling = false;
    SetIsWaving(false);
}

// Sets the animator parameter and nothing else; the drill's own flag and the particles wait for
// the SetAnimation methods.
void Astronaut::StartDrilling() { SetIsDrilling(true); }

void Astronaut::SetAnimationIsDrillingToTrue() {
    if (DrillController* d = drill()) d->IsDrilling = true;
}

void Astronaut::SetAnimationIsDrillingToFalse() {
    if (DrillController* d = drill()) d->IsDrilling = false;
}

void Astronaut::SetAnimationDrillEffectOn() { SetDrillEffect(true); }

void Astronaut::SetAnimationDrillEffectOff() { SetDrillEffect(false); }

void Astronaut::SetAnimationWavingOff() { SetIsWaving(false); }

// Releasing the button does nothing, so the wave lasts until SetAnimationWavingOff or OnExit
// clears it.
void Astronaut::HandleVirtualButtonPressed() { SetIsWaving(true); }

DrillController* Astronaut::drill() {
    DrillController* d = Drill.get();
    if (!d) MissingReference(MISSING_DRILL, "Drill");
    return d;
}

// Once per field: the drill is asked for on every frame a drilling state runs.
void Astronaut::MissingReference(uint8_t which, const char* field) {
    // Each field has its own bit: with the drill already logged the mask is 1, so a missing smoke
    // emitter (2) is still reported and makes it 3.
    if (mMissingLogged & which) return;
    mMissingLogged |= which;
    zelto::Log::Error(std::string("Astronaut: ") + field + " is not set.");
}

void Astronaut::SetDrillEffect(bool value) {
    zelto::ParticleEmitter* smoke = DrillEffectSmoke.get();
    zelto::ParticleEmitter* rocks = DrillEffectRocks.get();
    RockPileController* pile = RockPile.get();
    // All three parts or none, so smoke never runs without the pile. The first one missing is
    // named; a second shows up once the first has been set.
    if (!smoke || !rocks || !pile) {
        if (!smoke)
            MissingReference(MISSING_SMOKE, "DrillEffectSmoke");
        else if (!rocks)
            MissingReference(MISSING_ROCKS, "DrillEffectRocks");
        else
            MissingReference(MISSING_PILE, "RockPile");
        return;
    }
    smoke->emission.enabled = value;
    rocks->emission.enabled = value;
    if (value) {
        smoke->Play();
        rocks->Play();
        pile->FadeIn();
    } else {
        // Not stopped: with emission off, the particles already out live out their lifetime.
        pile->FadeOut();
    }
}
