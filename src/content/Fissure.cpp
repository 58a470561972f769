/*
 * Swaps the colour gradient of the particle emitter on the same object when the button is pressed
 * or released. Until the first of these calls the emitter keeps the colours it came with.
 */
#include "content/Fissure.h"

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/ParticleEmitter.h"

ZELTO_COMPONENT(Fissure, "Fissure") {
    t.Field("particleGradientNormal", &Fissure::particleGradientNormal);
    t.Field("particleGradientPressed", &Fissure::particleGradientPressed);
    t.Operation("HandleVirtualButtonPressed", &Fissure::HandleVirtualButtonPressed);
    t.Operation("HandleVirtualButtonReleased", &Fissure::HandleVirtualButtonReleased);
}

void Fissure::SetParticleGradient(const zelto::Gradient& gradient) {
    // Looked up on each call, so an emitter attached later is found too.
    auto* particles = FindComponent<zelto::ParticleEmitter>();
    if (!particles) {
        zelto::Log::Error("Fissure: no particle system on '" + sceneObject().name() + "'.");
        return;
    }
    particles->colorByAge.color = zelto::ColorOrGradient(gradient);
}
