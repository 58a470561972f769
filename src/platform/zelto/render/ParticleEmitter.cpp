/*
 * Simulates an emitter's particles as a ring of ages, with mHead at the oldest and mCount live
 * ones after it. OnStart sizes the ring and must run before anything can be emitted. OnUpdate then
 * ages the particles, retires the old, advances the clock and emits, in that order, so a new
 * particle still has age 0 when its first frame ends.
 */
#include "zelto/render/ParticleEmitter.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

// On a paused emitter this only resumes; the clock restarts from 0 only if it was not playing.
void ParticleEmitter::Play() {
    if (!mPlaying) mTime = 0;
    mPlaying = true;
    mPaused = false;
}

void ParticleEmitter::Stop(StopMode behavior) {
    mPlaying = false;
    mPaused = false;
    // Drops the unspent fraction, so a later Play does not begin with part of a particle already
    // owed.
    mEmitDebt = 0;
    if (behavior == StopMode::ClearParticles) mCount = 0;
}

void ParticleEmitter::OnStart() {
    // A limit of 1000 gives 1000 slots, -5 gives none and 10000 gives kCapacity. Raising the limit
    // later does not grow the ring.
    mAges.assign(size_t(std::min(std::max(main.particleLimit, 0), kCapacity)), 0.0f);
    if (main.playOnStart) Play();
}

void ParticleEmitter::Emit(int count) {
    int cap = static_cast<int>(mAges.size());
    for (int i = 0; i < count && mCount < std::min(cap, main.particleLimit); ++i) {
        // The slot after the youngest, wrapped: with cap 4, mHead 3 and two live particles in
        // slots 3 and 0, the next goes to (3 + 2) % 4 = 1.
        mAges[(mHead + mCount) % cap] = 0.0f;
        ++mCount;
    }
}

void ParticleEmitter::OnUpdate() {
    if (mPaused) return;
    float dt = engine().time().frameTime();
    int cap = static_cast<int>(mAges.size());
    // Age the live ones; emitted particles live out their lifetime after a stop.
    for (int i = 0; i < mCount; ++i) mAges[(mHead + i) % cap] += dt;
    // All particles age by the same dt and join at the back, so the oldest is at mHead and the
    // loop can end at the first one still young.
    while (mCount > 0 && mAges[mHead] >= main.particleLifetime) {
        mHead = (mHead + 1) % cap;
        --mCount;
    }
    if (!mPlaying) return;
    mTime += dt;
    if (mTime >= main.duration && !main.loop) {
        mPlaying = false;
        return;
    }
    if (mTime >= main.duration) mTime -= main.duration;
    if (emission.enabled) {
        // Carries fractions between frames: at rate 10 and dt 0.25 the debt is 2.5, so two are
        // emitted and 0.5 stays. Particles that do not fit under the limit are dropped, not owed.
        mEmitDebt += emission.ratePerSecond * dt;
        int n = static_cast<int>(mEmitDebt);
        mEmitDebt -= float(n);
        Emit(n);
    }
}

float ParticleEmitter::ParticleAge(int index) const {
    if (index < 0 || index >= mCount) return 0;
    return mAges[(mHead + index) % mAges.size()];
}

Color ParticleEmitter::ParticleColor(int index) const {
    if (index < 0 || index >= mCount) return Color::clear();
    float age = mAges[(mHead + index) % mAges.size()];
    Color c = main.startColor;
    if (colorByAge.enabled)
        c = c * colorByAge.color.Evaluate(main.particleLifetime > 0 ? age / main.particleLifetime : 1.0f);
    return c;
}

ZELTO_ENUM(ColorOrGradient::Mode, "ColorOrGradientMode",
           {{"Color", ColorOrGradient::Mode::Color}, {"Gradient", ColorOrGradient::Mode::Gradient}});

ZELTO_RECORD(ColorOrGradient, "ColorOrGradient") {
    t.Field("mode", &ColorOrGradient::mode);
    t.Field("color", &ColorOrGradient::color);
    t.Field("gradient", &ColorOrGradient::gradient);
}
ZELTO_RECORD(ParticleEmitter::MainSettings, "ParticleEmitter.MainSettings") {
    using M = ParticleEmitter::MainSettings;
    t.Field("duration", &M::duration);
    t.Field("loop", &M::loop);
    t.Field("particleLifetime", &M::particleLifetime);
    t.Field("initialSpeed", &M::initialSpeed);
    t.Field("initialSize", &M::initialSize);
    t.Field("startColor", &M::startColor);
    t.Field("particleLimit", &M::particleLimit);
    t.Field("playOnStart", &M::playOnStart);
}
ZELTO_RECORD(ParticleEmitter::EmissionSettings, "ParticleEmitter.EmissionSettings") {
    t.Field("enabled", &ParticleEmitter::EmissionSettings::enabled);
    t.Field("ratePerSecond", &ParticleEmitter::EmissionSettings::ratePerSecond);
}
ZELTO_RECORD(ParticleEmitter::AgeColorSettings, "ParticleEmitter.AgeColorSettings") {
    t.Field("enabled", &ParticleEmitter::AgeColorSettings::enabled);
    t.Field("color", &ParticleEmitter::AgeColorSettings::color);
}

ZELTO_COMPONENT(ParticleEmitter, "ParticleEmitter") {
    t.Field("main", &ParticleEmitter::main);
    t.Field("emission", &ParticleEmitter::emission);
    t.Field("colorByAge", &ParticleEmitter::colorByAge);
    t.Operation("Play", &ParticleEmitter::Play);
    // The cast picks the overload without arguments, so this operation leaves live particles to
    // age out.
    t.Operation("Stop", static_cast<void (ParticleEmitter::*)()>(&ParticleEmitter::Stop));
}

}  // namespace zelto
