#pragma once
// A fissure in the ground whose particles change colour while its virtual
// button is pressed.

#include "zelto/Component.h"
#include "zelto/render/Gradient.h"

class Fissure : public zelto::Component {
public:
    zelto::Gradient particleGradientNormal;
    zelto::Gradient particleGradientPressed;

    void HandleVirtualButtonPressed() { SetParticleGradient(particleGradientPressed); }
    void HandleVirtualButtonReleased() { SetParticleGradient(particleGradientNormal); }

private:
    void SetParticleGradient(const zelto::Gradient& gradient);
};
